// The run's warnings on the map: from the lines they name, the lots whose
// lines ([D00 line, D99 line]) hold one and the points whose own line it is;
// and the view that shows the feature of a warning's line. The marks are
// indices into the MapLayers they were made from and live as long as it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ui/core/map/map_layers.h"
#include "ui/core/map/map_view.h"

namespace vastrel {

struct MapMarks {
  std::vector<uint32_t> lots, points;  // ascending
};

// `warning_lines` in any order.
MapMarks MarkWarnings(const MapLayers& layers, std::span<const int64_t> warning_lines);

// The view centred on the point of the line, or on the lot that holds it
// (zoomed out so that the lot fits, never in); none when no feature is there.
std::optional<MapView> ViewOnWarning(const MapLayers& layers, const MapView& view, int64_t line);

}  // namespace vastrel
