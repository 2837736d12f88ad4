/*
 * Decides which label boxes may be drawn, first come first served. Begin must size the grid before
 * TryPlace is called; TryPlace then walks the cells under a box twice, once to look for overlaps
 * and once to file the accepted box.
 */
#include "ui/core/map/label_placement.h"

#include <algorithm>

namespace vastrel {

void LabelPlacement::Begin(int width, int height) {
  width_ = width;
  height_ = height;
  // The extra column takes the remainder: 800 pixels give 12 + 1 = 13 columns of 64.
  columns_ = static_cast<int>(width / kCellPixels) + 1;
  rows_ = static_cast<int>(height / kCellPixels) + 1;
  cells_.resize(static_cast<size_t>(columns_) * rows_);
  for (std::vector<uint32_t>& cell : cells_) cell.clear();
  boxes_.clear();
}

template <typename Visit>
void LabelPlacement::ForEachCell(const Box& box, Visit visit) {
  // Boxes may hang over the widget's border, so the cell range is cut to the grid.
  const int first_column = std::max(0, static_cast<int>(box.min_x / kCellPixels));
  const int last_column = std::min(columns_ - 1, static_cast<int>(box.max_x / kCellPixels));
  const int first_row = std::max(0, static_cast<int>(box.min_y / kCellPixels));
  const int last_row = std::min(rows_ - 1, static_cast<int>(box.max_y / kCellPixels));
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = first_column; column <= last_column; ++column) {
      visit(cells_[static_cast<size_t>(row) * columns_ + column]);
    }
  }
}

bool LabelPlacement::TryPlace(float x, float y, float width, float height) {
  const Box box{x, y, x + width, y + height};
  if (box.max_x <= 0 || box.max_y <= 0 || box.min_x >= width_ || box.min_y >= height_) {
    return false;
  }
  bool overlaps = false;
  ForEachCell(box, [&](const std::vector<uint32_t>& cell) {
    for (const uint32_t kept : cell) {
      const Box& other = boxes_[kept];
      // Strict comparisons let boxes that merely share an edge both stay.
      if (box.min_x < other.max_x && other.min_x < box.max_x && box.min_y < other.max_y &&
          other.min_y < box.max_y) {
        overlaps = true;
        return;
      }
    }
  });
  if (overlaps) return false;
  const auto index = static_cast<uint32_t>(boxes_.size());
  boxes_.push_back(box);
  // Filed under every cell it touches, so that a later overlapping box meets it in at least one.
  ForEachCell(box, [&](std::vector<uint32_t>& cell) { cell.push_back(index); });
  return true;
}

}  // namespace vastrel
