// A coarse grid over the points, built once after a run, so that a hover
// looks at the few points near the pointer rather than at all of them. It
// holds the points' indices (4 bytes each) sorted by cell; it owns them and
// refers to nothing else.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vastrel {

class PointGrid {
 public:
  // `x` and `y` are the points' coordinates, of equal length.
  void Build(std::span<const float> x, std::span<const float> y);
  // Calls `visit(index)` for every point in a cell that meets the rectangle
  // (a superset of the points within it).
  size_t Bytes() const { return (cell_begin_.capacity() + points_.capacity()) * sizeof(uint32_t); }
  template <typename Visit>
  void ForEachNear(float min_x, float min_y, float max_x, float max_y, Visit visit) const {
    if (columns_ == 0 || max_x < min_x_ || max_y < min_y_) return;
    const int first_column = Column(min_x), last_column = Column(max_x);
    const int first_row = Row(min_y), last_row = Row(max_y);
    for (int row = first_row; row <= last_row; ++row) {
      for (int column = first_column; column <= last_column; ++column) {
        const size_t cell = static_cast<size_t>(row) * columns_ + column;
        for (uint32_t i = cell_begin_[cell]; i < cell_begin_[cell + 1]; ++i) visit(points_[i]);
      }
    }
  }

 private:
  int Column(float x) const { return Clamp((x - min_x_) / cell_size_, columns_); }
  int Row(float y) const { return Clamp((y - min_y_) / cell_size_, rows_); }
  static int Clamp(float cell, int count) {
    return cell <= 0 ? 0 : cell >= count - 1 ? count - 1 : static_cast<int>(cell);
  }

  float min_x_ = 0, min_y_ = 0, cell_size_ = 1;
  int columns_ = 0, rows_ = 0;
  std::vector<uint32_t> cell_begin_;  // columns_ * rows_ + 1 entries
  std::vector<uint32_t> points_;
};

}  // namespace vastrel
