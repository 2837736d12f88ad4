// The lookups of esri_wkt.h in a build without PROJ, the Windows build's:
// the 57 plane zones are known from the table, any other code fails and
// says how to get its system.
#include <optional>
#include <string>

#include "engine/crs/coordinate_system.h"
#include "engine/crs/esri_wkt.h"
#include "engine/failures.h"
#include "engine/messages.h"

namespace vastrel {
namespace {

[[noreturn]] void FailWithoutProj(int epsg_code) {
  throw Failure(MessageText(Message::kNoProjOnWindows, {EpsgName(epsg_code)}));
}

}  // namespace

std::string EsriWktFromProj(int epsg_code) { FailWithoutProj(epsg_code); }

std::optional<std::string> NonPlaneSystem(int epsg_code) {
  if (PlaneZoneOf(epsg_code)) return std::nullopt;
  FailWithoutProj(epsg_code);
}

}  // namespace vastrel
