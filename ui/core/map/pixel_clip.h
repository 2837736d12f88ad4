// Shapes in pixels cut to a guard rectangle well beyond the widget before a
// painter sees them, so that a view zoomed in far hands it no coordinates
// of millions of pixels (which a float holds coarsely and a painter may
// mishandle). Within the guard a shape is unchanged: what the widget shows
// is the same. Vertices come in double precision, the clipped ones go out
// as the painter's floats.
#pragma once

#include <span>
#include <vector>

#include "ui/core/map/map_painter.h"

namespace vastrel {

struct GuardRect {
  double left, top, right, bottom;
};

struct DoublePixel {
  double x, y;
};

// A closed ring cut by the rectangle (Sutherland–Hodgman): the ring's part
// inside it, its edges along the rectangle where it was cut. Empty when
// nothing is inside.
void ClipRing(std::span<const DoublePixel> ring, const GuardRect& guard,
              std::vector<PixelPoint>& out);

// An open line cut by the rectangle: its pieces inside, each a polyline of
// two vertices or more, handed to `piece` in order.
template <typename Piece>
void ClipLine(std::span<const DoublePixel> line, const GuardRect& guard,
              std::vector<PixelPoint>& buffer, Piece piece);

// One segment cut to the rectangle (Liang–Barsky): false when none of it is
// inside; else its ends within it.
bool ClipSegment(DoublePixel& a, DoublePixel& b, const GuardRect& guard);

template <typename Piece>
void ClipLine(std::span<const DoublePixel> line, const GuardRect& guard,
              std::vector<PixelPoint>& buffer, Piece piece) {
  const auto flush = [&] {
    if (buffer.size() >= 2) piece(std::span<const PixelPoint>(buffer));
    buffer.clear();
  };
  buffer.clear();
  for (size_t i = 1; i < line.size(); ++i) {
    DoublePixel a = line[i - 1], b = line[i];
    if (!ClipSegment(a, b, guard)) {
      flush();
      continue;
    }
    // A segment cut at its start begins a piece.
    if (a.x != line[i - 1].x || a.y != line[i - 1].y) flush();
    if (buffer.empty()) buffer.push_back({static_cast<float>(a.x), static_cast<float>(a.y)});
    buffer.push_back({static_cast<float>(b.x), static_cast<float>(b.y)});
    // One cut at its end ends it.
    if (b.x != line[i].x || b.y != line[i].y) flush();
  }
  flush();
}

}  // namespace vastrel
