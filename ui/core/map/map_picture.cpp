/*
 * Paints the map back to front: background, lots, points, warning marks, labels, legend. Lots and
 * points share one pixel image for what is too small or too crowded to draw as shapes; PaintPoints
 * puts it out after both have written to it. While drawing, the two also note which features have
 * room for a name, and PaintLabels reads those lists afterwards. The buffers are members that are
 * reused between steps and pictures, so the order of the steps matters.
 */
#include "ui/core/map/map_picture.h"

#include <algorithm>
#include <bit>
#include <string>

#include "engine/text/shift_jis.h"
#include "ui/core/map/map_texts.h"
#include "ui/core/map/pixel_clip.h"

namespace vastrel {

// The layers seen through the view: a layer's float (x, y) is at pixel
// (x * scale + offset_x, offset_y - y * scale).
struct MapPicture::Frame {
  // Held by reference, so a frame must not outlive the layers it was made from.
  const MapLayers& layers;
  int width, height;
  double scale, offset_x, offset_y;

  Frame(const MapLayers& layers, const MapView& view)
      : layers(layers), width(view.Width()), height(view.Height()), scale(view.Scale()) {
    // Only the origin goes through the view; every other coordinate then costs one multiplication
    // and one addition. With scale 2 and the origin at pixel (100, 300), the layer's (10, 20)
    // falls on (120, 260).
    const MapPoint origin = view.ToPixel({layers.origin_x, layers.origin_y});
    offset_x = origin.x;
    offset_y = origin.y;
  }
  double PixelX(float x) const { return x * scale + offset_x; }
  double PixelY(float y) const { return offset_y - y * scale; }
  // The lot's box in pixels: left, top, right, bottom.
  struct PixelBox {
    double left, top, right, bottom;
  };
  PixelBox LotBox(size_t lot) const {
    const FloatBox& box = layers.lot_box[lot];
    // Pixel y runs downwards, so the greatest map y gives the top.
    return {PixelX(box.min_x), PixelY(box.max_y), PixelX(box.max_x), PixelY(box.min_y)};
  }
  bool Outside(const PixelBox& box, double margin) const {
    return box.right < -margin || box.bottom < -margin || box.left > width + margin ||
           box.top > height + margin;
  }
  static bool Tiny(const PixelBox& box) {
    return box.right - box.left < 1.5 && box.bottom - box.top < 1.5;
  }
};

namespace {

constexpr float kOutlineWidth = 1;
constexpr float kWarningWidth = 2.5;
constexpr float kLeastWarningBox = 7;
constexpr float kLabelGap = 3;
// How far beyond the widget a shape's pixels may reach before it is cut.
constexpr double kGuardPixels = 4096;

// Darker for more points: one point a pixel shows faintly, 2^8 fully.
uint32_t DensityColour(uint32_t count) {
  // bit_width grows by one with each doubling: 1 point gives 116, 127 points give 236, and from
  // 128 on the sum is held at 255 so that it fits the byte.
  const int alpha = std::min(255, 96 + 20 * static_cast<int>(std::bit_width(count)));
  return Rgba{MapColours::kPoint.r, MapColours::kPoint.g, MapColours::kPoint.b,
              static_cast<uint8_t>(alpha)}
      .Argb();
}

}  // namespace

void MapPicture::Paint(const MapLayers& layers, const MapMarks& marks, const MapView& view,
                       MapPainter& painter, PointNames& point_names) {
  const Frame frame(layers, view);
  const size_t pixel_count = static_cast<size_t>(frame.width) * frame.height;
  // Zero is fully transparent, so untouched pixels let the shapes drawn below the image show
  // through.
  image_.assign(pixel_count, 0);
  image_used_ = false;
  named_lots_.clear();
  named_points_.clear();
  painter.Rectangle(0, 0, frame.width, frame.height, MapColours::kBackground, MapColours::kNone);
  PaintLots(frame, painter);
  PaintPoints(frame, painter);
  PaintMarks(frame, marks, painter);
  PaintLabels(frame, painter, point_names);
  PaintLegend(!marks.lots.empty() || !marks.points.empty(), painter);
}

bool MapPicture::SetImagePixel(const Frame& frame, double px, double py, uint32_t argb) {
  // Tested before the casts, since turning a negative double into size_t is undefined and a pixel
  // past the right edge would land in the next row.
  if (px < 0 || py < 0 || px >= frame.width || py >= frame.height) return false;
  image_[static_cast<size_t>(py) * frame.width + static_cast<size_t>(px)] = argb;
  image_used_ = true;
  return true;
}

// Draws one lot through either of two paths and overwrites pixels_ in both, so a caller cannot
// keep anything there across the call. Open lots take only the outline colour.
void MapPicture::DrawLot(const Frame& frame, size_t lot, Rgba fill, Rgba outline, float width,
                         MapPainter& painter) {
  const MapLayers& layers = frame.layers;
  const bool closed = layers.lot_shape[lot] == LotShape::kClosedRing;
  const Frame::PixelBox box = frame.LotBox(lot);
  const GuardRect guard{-kGuardPixels, -kGuardPixels, frame.width + kGuardPixels,
                        frame.height + kGuardPixels};
  const uint32_t begin = layers.LotVertexBegin(lot), end = layers.lot_vertex_end[lot];
  // A box wholly within the guard means that every vertex is, so no cutting is needed and the
  // pixels fit a float well.
  if (box.left >= guard.left && box.top >= guard.top && box.right <= guard.right &&
      box.bottom <= guard.bottom) {
    pixels_.clear();
    for (uint32_t i = begin; i < end; ++i) {
      pixels_.push_back({static_cast<float>(frame.PixelX(layers.vertex_x[i])),
                         static_cast<float>(frame.PixelY(layers.vertex_y[i]))});
    }
    if (closed) {
      painter.Polygon(pixels_, fill, outline, width);
    } else {
      painter.Polyline(pixels_, outline, width);
    }
    return;
  }
  // Zoomed in far: the shape cut to the guard, in double precision.
  far_pixels_.clear();
  for (uint32_t i = begin; i < end; ++i) {
    // Far from the widget a float would lose fractions of a pixel, so narrowing waits until the
    // shape has been cut.
    far_pixels_.push_back({frame.PixelX(layers.vertex_x[i]), frame.PixelY(layers.vertex_y[i])});
  }
  if (closed) {
    ClipRing(far_pixels_, guard, pixels_);
    // Nothing may be left of the ring after the cut; then there is nothing to paint.
    if (!pixels_.empty()) painter.Polygon(pixels_, fill, outline, width);
  } else {
    ClipLine(far_pixels_, guard, pixels_,
             [&](std::span<const PixelPoint> piece) { painter.Polyline(piece, outline, width); });
  }
}

// Estimates the cost of filling the lots by the part of their boxes on the widget, counting
// overlaps each time. It leaves out the lots that PaintLots skips or paints as one pixel, and
// stops as soon as the budget is passed.
bool MapPicture::LotsTooLarge(const Frame& frame) const {
  const MapLayers& layers = frame.layers;
  const double budget = kMaxLotAreas * static_cast<double>(frame.width) * frame.height;
  double area = 0;
  for (size_t lot = 0; lot < layers.LotCount(); ++lot) {
    const Frame::PixelBox box = frame.LotBox(lot);
    if (frame.Outside(box, kOutlineWidth) || Frame::Tiny(box)) continue;
    // Only the visible part counts: a box from 790 to 900 on a widget 800 wide adds 10.
    const double width = std::min<double>(box.right, frame.width) - std::max(box.left, 0.0);
    const double height = std::min<double>(box.bottom, frame.height) - std::max(box.top, 0.0);
    // The floor of one pixel makes thin lots count, and keeps a box just off the widget, whose cut
    // width is negative, from lowering the sum.
    area += std::max(width, 1.0) * std::max(height, 1.0);
    if (area > budget) return true;
  }
  return false;
}

// Takes one of two ways for the whole picture. The crowded one returns before named_lots_ is
// filled, which is why no lot gets a label then.
void MapPicture::PaintLots(const Frame& frame, MapPainter& painter) {
  const MapLayers& layers = frame.layers;
  if (LotsTooLarge(frame)) {
    // Their vertices as pixels of the density image, no shapes and no names.
    for (size_t lot = 0; lot < layers.LotCount(); ++lot) {
      if (frame.Outside(frame.LotBox(lot), kOutlineWidth)) continue;
      const uint32_t colour = layers.lot_shape[lot] == LotShape::kClosedRing
                                  ? MapColours::kPolygonOutline.Argb()
                                  : MapColours::kLine.Argb();
      for (uint32_t i = layers.LotVertexBegin(lot); i < layers.lot_vertex_end[lot]; ++i) {
        SetImagePixel(frame, frame.PixelX(layers.vertex_x[i]), frame.PixelY(layers.vertex_y[i]),
                      colour);
      }
    }
    return;
  }
  for (size_t lot = 0; lot < layers.LotCount(); ++lot) {
    const Frame::PixelBox box = frame.LotBox(lot);
    if (frame.Outside(box, kOutlineWidth)) continue;
    const bool closed = layers.lot_shape[lot] == LotShape::kClosedRing;
    if (Frame::Tiny(box)) {
      const Rgba colour = closed ? MapColours::kPolygonOutline : MapColours::kLine;
      // The corner may lie just off the widget; SetImagePixel then drops it.
      SetImagePixel(frame, box.left, box.top, colour.Argb());
      continue;
    }
    DrawLot(frame, lot, MapColours::kPolygonFill,
            closed ? MapColours::kPolygonOutline : MapColours::kLine, kOutlineWidth, painter);
    // With <= the list can grow to one more than the limit. That extra entry is how PaintLabels
    // learns that there are too many, while the list stays bounded.
    if (!layers.LotName(lot).empty() && named_lots_.size() <= kMaxLabelCandidates) {
      named_lots_.push_back(static_cast<uint32_t>(lot));
    }
  }
}

// Gathers dots and per-pixel counts in one pass, because only at its end is it known how many
// points are in view. Up to max_dots they are drawn as dots, beyond that as densities.
void MapPicture::PaintPoints(const Frame& frame, MapPainter& painter) {
  const MapLayers& layers = frame.layers;
  const size_t pixel_count = static_cast<size_t>(frame.width) * frame.height;
  const size_t max_dots = pixel_count / kPixelsPerDot;
  counts_.assign(pixel_count, 0);
  pixels_.clear();
  size_t in_view = 0;
  const double margin = kDotDiameter / 2;
  for (size_t i = 0; i < layers.PointCount(); ++i) {
    const double px = frame.PixelX(layers.point_x[i]), py = frame.PixelY(layers.point_y[i]);
    // A centre up to half a dot outside still shows part of its dot, so it is kept for drawing.
    if (px < -margin || py < -margin || px >= frame.width + margin || py >= frame.height + margin) {
      continue;
    }
    ++in_view;
    // Points in the margin have no pixel of their own and must not be used as an index.
    if (px >= 0 && py >= 0 && px < frame.width && py < frame.height) {
      ++counts_[static_cast<size_t>(py) * frame.width + static_cast<size_t>(px)];
    }
    // Past the limit the dots will not be used, so collecting stops and pixels_ stays bounded.
    if (in_view <= max_dots) {
      pixels_.push_back({static_cast<float>(px), static_cast<float>(py)});
      if (named_points_.size() <= kMaxLabelCandidates) {
        named_points_.push_back(static_cast<uint32_t>(i));
      }
    }
  }
  if (in_view > max_dots) {
    // The list holds only the first points up to the limit, and single names mean nothing over a
    // density.
    named_points_.clear();
    for (size_t pixel = 0; pixel < pixel_count; ++pixel) {
      // Replaces the pixel rather than blending, so a density hides a lot's pixel at the same
      // place.
      if (counts_[pixel] != 0) image_[pixel] = DensityColour(counts_[pixel]);
    }
    image_used_ = true;
  }
  // Needed even without densities, as PaintLots may have left pixels of its own. It comes before
  // the dots so that they lie on top.
  if (image_used_) painter.Image(frame.width, frame.height, image_);
  if (in_view <= max_dots && !pixels_.empty()) {
    painter.Dots(pixels_, kDotDiameter, MapColours::kPoint);
  }
}

void MapPicture::PaintMarks(const Frame& frame, const MapMarks& marks, MapPainter& painter) {
  const MapLayers& layers = frame.layers;
  for (const uint32_t lot : marks.lots) {
    Frame::PixelBox box = frame.LotBox(lot);
    if (frame.Outside(box, kLeastWarningBox)) continue;
    // Both sides must be small: a long, thin lot is still drawn by its own shape.
    if (box.right - box.left < kLeastWarningBox && box.bottom - box.top < kLeastWarningBox) {
      // Too small to be seen: a box about it.
      const double middle_x = (box.left + box.right) / 2, middle_y = (box.top + box.bottom) / 2;
      // The box is centred on the lot: a middle of 100 spans 96.5 to 103.5.
      painter.Rectangle(static_cast<float>(middle_x - kLeastWarningBox / 2),
                        static_cast<float>(middle_y - kLeastWarningBox / 2), kLeastWarningBox,
                        kLeastWarningBox, MapColours::kNone, MapColours::kWarning);
      continue;
    }
    DrawLot(frame, lot, MapColours::kNone, MapColours::kWarning, kWarningWidth, painter);
  }
  // Filled only after the loop over lots, since DrawLot overwrites this buffer.
  pixels_.clear();
  for (const uint32_t point : marks.points) {
    const double px = frame.PixelX(layers.point_x[point]);
    const double py = frame.PixelY(layers.point_y[point]);
    // Warning dots are twice as wide, so their margin is a full kDotDiameter, the radius of such a
    // dot.
    if (px < -kDotDiameter || py < -kDotDiameter || px > frame.width + kDotDiameter ||
        py > frame.height + kDotDiameter) {
      continue;
    }
    pixels_.push_back({static_cast<float>(px), static_cast<float>(py)});
  }
  if (!pixels_.empty()) painter.Dots(pixels_, 2 * kDotDiameter, MapColours::kWarning);
}

void MapPicture::PaintLabels(const Frame& frame, MapPainter& painter, PointNames& point_names) {
  // A list that ran past the limit makes the sum too large by itself. The labels are then left out
  // altogether rather than shown for an arbitrary first part.
  if (named_lots_.size() + named_points_.size() > kMaxLabelCandidates) return;
  const MapLayers& layers = frame.layers;
  labels_.Begin(frame.width, frame.height);
  // Lots go first and so win over point names wherever the two would overlap.
  for (const uint32_t lot : named_lots_) {
    const std::string text = DecodeShiftJis(layers.LotName(lot));
    const TextSize size = painter.MeasureText(text);
    const Frame::PixelBox box = frame.LotBox(lot);
    // A name wider than its lot would cover its neighbours.
    if (size.width > box.right - box.left) continue;
    const auto x = static_cast<float>((box.left + box.right - size.width) / 2);
    const auto y = static_cast<float>((box.top + box.bottom - size.height) / 2);
    if (labels_.TryPlace(x, y, size.width, size.height)) {
      painter.Text(x, y, text, MapColours::kLabel);
    }
  }
  for (const uint32_t point : named_points_) {
    // The string must stay alive here because trimmed is a view into it.
    const std::string name = point_names.Name(point);
    const std::string_view trimmed = NameWithoutBlanks(name);
    if (trimmed.empty()) continue;
    const std::string text = DecodeShiftJis(trimmed);
    const TextSize size = painter.MeasureText(text);
    const auto x = static_cast<float>(frame.PixelX(layers.point_x[point]) + kLabelGap);
    // The name stands to the right of its point, with its middle at the point's height.
    const auto y = static_cast<float>(frame.PixelY(layers.point_y[point]) - size.height / 2);
    if (labels_.TryPlace(x, y, size.width, size.height)) {
      painter.Text(x, y, text, MapColours::kLabel);
    }
  }
}

void MapPicture::PaintLegend(bool with_warnings, MapPainter& painter) {
  struct Entry {
    std::string_view caption;
    Rgba colour;
  };
  // Warnings must stay last, since leaving them out is done by showing only the first three.
  const Entry entries[] = {{map_texts::kPolygons, MapColours::kPolygonOutline},
                           {map_texts::kLines, MapColours::kLine},
                           {map_texts::kPoints, MapColours::kPoint},
                           {map_texts::kWarnings, MapColours::kWarning}};
  const size_t shown = with_warnings ? 4 : 3;
  constexpr float kPadding = 6, kSwatch = 10, kCorner = 8;
  // Starting from the swatch keeps a row at least that high when the text is lower.
  float caption_width = 0, row_height = kSwatch;
  for (size_t i = 0; i < shown; ++i) {
    const TextSize size = painter.MeasureText(entries[i].caption);
    caption_width = std::max(caption_width, size.width);
    row_height = std::max(row_height, size.height);
  }
  // The width holds a padding left of the swatch, between swatch and caption, and right of the
  // caption: a caption of 50 gives 18 + 10 + 50 = 78. Three rows of 12 give a height of 6 + 3 * 18
  // = 60.
  painter.Rectangle(kCorner, kCorner, 3 * kPadding + kSwatch + caption_width,
                    kPadding + shown * (row_height + kPadding), MapColours::kLegendBackground,
                    MapColours::kLegendBorder);
  for (size_t i = 0; i < shown; ++i) {
    // With rows of 12 the tops are at 14, 32 and 50, and each swatch sits 1 pixel lower to be
    // centred in its row.
    const float top = kCorner + kPadding + i * (row_height + kPadding);
    painter.Rectangle(kCorner + kPadding, top + (row_height - kSwatch) / 2, kSwatch, kSwatch,
                      entries[i].colour, MapColours::kNone);
    painter.Text(kCorner + 2 * kPadding + kSwatch, top, entries[i].caption, MapColours::kLabel);
  }
}

}  // namespace vastrel
