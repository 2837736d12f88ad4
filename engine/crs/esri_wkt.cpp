#include "engine/crs/esri_wkt.h"

#include <algorithm>
#include <iterator>

namespace vastrel {
namespace {

struct ZoneProjection {
  int epsg_code;
  const char* wkt;
};

#include "engine/crs/zone_projections.inc"

// The .prj text of a plane zone's system from the table, or null for any
// other code.
const char* ZoneProjectionText(int epsg_code) {
  const auto found =
      std::lower_bound(std::begin(kZoneProjections), std::end(kZoneProjections), epsg_code,
                       [](const ZoneProjection& zone, int code) { return zone.epsg_code < code; });
  return found != std::end(kZoneProjections) && found->epsg_code == epsg_code ? found->wkt
                                                                              : nullptr;
}

}  // namespace

std::string EsriWktForEpsg(int epsg_code) {
  if (const char* zone = ZoneProjectionText(epsg_code)) return zone;
  return EsriWktFromProj(epsg_code);
}

}  // namespace vastrel
