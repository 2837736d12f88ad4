// Whether a run's layers lie in Japan once their zone turns them into
// latitude and longitude: a site in the wrong 系 lands hundreds of
// kilometres off, often outside the country, which the window warns of.
// Japan's rough extent is 122° to 154° east, 20° to 46° north.
#pragma once

#include <optional>
#include <string>

#include "engine/crs/plane_to_geographic.h"

namespace vastrel {

// The bounds of features in a zone's plane, in survey order: X north, Y
// east, in metres.
struct PlaneBounds {
  double x_min, x_max;
  double y_min, y_max;
};

// Nothing when the bounds lie in Japan's extent (their corners and the
// middles of their edges, turned by `zone`); else the warning to show, a
// line that names the bounds' centre in degrees and the zone:
// "警告: 地物の中心 (北緯 26.2 度、東経 154.2 度): 地物が日本の範囲の外に出ています: ...".
[[nodiscard]] std::optional<std::string> OutsideJapanWarning(const PlaneToGeographic& zone,
                                                             const PlaneBounds& bounds);

}  // namespace vastrel
