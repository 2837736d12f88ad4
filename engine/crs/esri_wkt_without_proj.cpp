// The lookups of esri_wkt.h in a build without PROJ, the Windows build's:
// the 57 plane zones are known from the table, any other code fails and
// says how to get its system.
#include <optional>
#include <string>

#include "engine/crs/coordinate_system.h"
#include "engine/crs/esri_wkt.h"
#include "engine/failures.h"

namespace vastrel {
namespace {

[[noreturn]] void FailWithoutProj(int epsg_code) {
  throw Failure(EpsgName(epsg_code) +
                " は Windows 版では使えません: --srs で平面直角座標系のほかの座標系を使うには"
                " Linux 版の PROJ が必要です (平面直角座標系は --zone と --datum で指定できます)");
}

}  // namespace

std::string EsriWktFromProj(int epsg_code) { FailWithoutProj(epsg_code); }

std::optional<std::string> NonPlaneSystem(int epsg_code) {
  if (PlaneZoneOf(epsg_code)) return std::nullopt;
  FailWithoutProj(epsg_code);
}

}  // namespace vastrel
