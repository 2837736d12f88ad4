/*
 * Finds the features that lines of the file belong to by binary search, which relies on the
 * layers' line arrays ascending. MarkWarnings collects them for a list of lines; ViewOnWarning
 * moves a copy of the view to the feature at a single line, trying points before lots.
 */
#include "ui/core/map/map_warnings.h"

#include <algorithm>

namespace vastrel {
namespace {

// Features come in the order of the file, so their lines ascend.
std::optional<uint32_t> PointOfLine(const MapLayers& layers, int64_t line) {
  const auto found = std::lower_bound(layers.point_line.begin(), layers.point_line.end(), line);
  if (found == layers.point_line.end() || *found != line) return std::nullopt;
  return static_cast<uint32_t>(found - layers.point_line.begin());
}

std::optional<uint32_t> LotOfLine(const MapLayers& layers, int64_t line) {
  const auto after =
      std::upper_bound(layers.lot_first_line.begin(), layers.lot_first_line.end(), line);
  if (after == layers.lot_first_line.begin()) return std::nullopt;
  const auto lot = static_cast<uint32_t>(after - layers.lot_first_line.begin() - 1);
  if (line > layers.lot_end_line[lot]) return std::nullopt;
  return lot;
}

void SortUnique(std::vector<uint32_t>& indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
}

}  // namespace

MapMarks MarkWarnings(const MapLayers& layers, std::span<const int64_t> warning_lines) {
  MapMarks marks;
  for (const int64_t line : warning_lines) {
    if (const auto point = PointOfLine(layers, line)) marks.points.push_back(*point);
    if (const auto lot = LotOfLine(layers, line)) marks.lots.push_back(*lot);
  }
  // Several warnings can fall in one lot or name one line, so an index may have been added
  // repeatedly.
  SortUnique(marks.points);
  SortUnique(marks.lots);
  return marks;
}

std::optional<MapView> ViewOnWarning(const MapLayers& layers, const MapView& view, int64_t line) {
  MapView shown = view;
  if (const auto point = PointOfLine(layers, line)) {
    // Points and boxes are stored relative to the layers' origin, which is added back to get the
    // view's coordinates.
    shown.CentreOn(
        {layers.origin_x + layers.point_x[*point], layers.origin_y + layers.point_y[*point]});
    return shown;
  }
  if (const auto lot = LotOfLine(layers, line)) {
    const FloatBox& box = layers.lot_box[*lot];
    shown.Show({layers.origin_x + box.min_x, layers.origin_y + box.min_y,
                layers.origin_x + box.max_x, layers.origin_y + box.max_y},
               view.Scale());
    return shown;
  }
  return std::nullopt;
}

}  // namespace vastrel
