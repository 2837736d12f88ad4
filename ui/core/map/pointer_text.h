// The pointer's place as the window shows it: plane coordinates in survey
// order, X (north) then Y (east), in metres to the millimetre, and latitude
// and longitude in degrees when a zone is chosen (the caller converts them;
// none without a zone). The same whatever the locale's decimal separator.
#pragma once

#include <optional>
#include <string>

#include "engine/crs/plane_to_geographic.h"
#include "ui/core/map/map_view.h"

namespace vastrel {

std::string PointerText(MapPoint map, std::optional<Geographic> degrees);

}  // namespace vastrel
