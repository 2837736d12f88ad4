// The greedy placement of labels: a label is kept when its box overlaps none
// kept before it, else dropped. The kept boxes are filed in a grid of cells
// over the widget, so that each try looks only at its neighbours and a
// picture's placement stays linear. Reused from picture to picture: Begin()
// clears it and keeps its memory.
#pragma once

#include <cstdint>
#include <vector>

namespace vastrel {

class LabelPlacement {
 public:
  void Begin(int width, int height);
  // True, and the box kept, when it lies on the widget and meets no kept box.
  bool TryPlace(float x, float y, float width, float height);

 private:
  struct Box {
    float min_x, min_y, max_x, max_y;
  };
  template <typename Visit>
  void ForEachCell(const Box& box, Visit visit);

  static constexpr float kCellPixels = 64;
  int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
  std::vector<std::vector<uint32_t>> cells_;  // indices into boxes_
  std::vector<Box> boxes_;
};

}  // namespace vastrel
