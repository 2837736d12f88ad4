/*
 * Sorts point indices into square cells held in one array, with cell_begin_ telling where each
 * cell's run starts. ForEachNear reads a cell's run up to the start of the next.
 */
#include "ui/core/map/point_grid.h"

#include <algorithm>
#include <cmath>

namespace vastrel {
namespace {

// About two points a cell on average, and never more cells than that.
constexpr double kPointsPerCell = 2;
constexpr int kMaxCellsPerSide = 4096;

}  // namespace

void PointGrid::Build(std::span<const float> x, std::span<const float> y) {
  // With no points the column count stays zero, which makes ForEachNear return at once.
  columns_ = rows_ = 0;
  cell_begin_.clear();
  points_.clear();
  if (x.empty()) return;
  const auto [low_x, high_x] = std::minmax_element(x.begin(), x.end());
  const auto [low_y, high_y] = std::minmax_element(y.begin(), y.end());
  min_x_ = *low_x;
  min_y_ = *low_y;
  // The floor keeps the area, and so the cell size, above zero when the points share a coordinate.
  const double width = std::max<double>(*high_x - min_x_, 1e-3);
  const double height = std::max<double>(*high_y - min_y_, 1e-3);
  // For 200 points over 100 x 100 m this asks for 100 cells, giving a cell side of 10 m and 11
  // columns and rows.
  const double cells = std::max(1.0, x.size() / kPointsPerCell);
  cell_size_ = static_cast<float>(std::sqrt(width * height / cells));
  cell_size_ = std::max({cell_size_, static_cast<float>(width / kMaxCellsPerSide),
                         static_cast<float>(height / kMaxCellsPerSide)});
  columns_ = std::clamp(static_cast<int>(width / cell_size_) + 1, 1, kMaxCellsPerSide);
  rows_ = std::clamp(static_cast<int>(height / cell_size_) + 1, 1, kMaxCellsPerSide);
  // A counting sort by cell: counts, their running sums, then the indices.
  cell_begin_.assign(static_cast<size_t>(columns_) * rows_ + 1, 0);
  auto cell_of = [&](size_t i) { return static_cast<size_t>(Row(y[i])) * columns_ + Column(x[i]); };
  // Each count goes one slot ahead, so the running sums leave a cell's start in its own slot and
  // the total in the last.
  for (size_t i = 0; i < x.size(); ++i) ++cell_begin_[cell_of(i) + 1];
  for (size_t cell = 1; cell < cell_begin_.size(); ++cell)
    cell_begin_[cell] += cell_begin_[cell - 1];
  points_.resize(x.size());
  std::vector<uint32_t> next(cell_begin_.begin(), cell_begin_.end() - 1);
  for (size_t i = 0; i < x.size(); ++i) points_[next[cell_of(i)]++] = static_cast<uint32_t>(i);
}

}  // namespace vastrel
