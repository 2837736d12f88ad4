// The pointer's place as the window shows it: plane coordinates in survey
// order, X (north) then Y (east), in metres to the millimetre, and latitude
// and longitude in degrees when a zone is chosen (the caller converts them;
// none without a zone). The same whatever the locale's decimal separator.
#pragma once

#include <optional>
#include <string>

#include "ui/core/map/map_view.h"

namespace vastrel {

struct LatitudeLongitude {
  double latitude, longitude;  // degrees, north and east positive
};

std::string PointerText(MapPoint map, std::optional<LatitudeLongitude> degrees);

}  // namespace vastrel
