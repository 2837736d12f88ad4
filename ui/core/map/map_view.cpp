/*
 * Holds a view as a centre in metres and a scale in pixels per metre, and changes both for
 * resizes, fits, zooms and drags. Wheel steps and the zoom keys end in ZoomAbout, the arrow keys
 * in Pan and the fit key in Show. New scales go through SetScale, whose clamp keeps them above
 * zero for the divisions in ToMap and Pan.
 */
#include "ui/core/map/map_view.h"

#include <algorithm>
#include <cmath>

namespace vastrel {
namespace {

constexpr double kMarginPixels = 16;
// A fit shows at least this many metres across, about a lone point.
constexpr double kLeastFitExtent = 50;
// From a thousand kilometres to a millimetre a pixel.
constexpr double kMinScale = 1e-6, kMaxScale = 1e3;

}  // namespace

void MapView::Resize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

void MapView::SetScale(double scale) { scale_ = std::clamp(scale, kMinScale, kMaxScale); }

void MapView::Fit(const MapBounds& bounds) { Show(bounds, kMaxScale); }

void MapView::Show(const MapBounds& bounds, double max_scale) {
  if (bounds.Empty()) {
    centre_ = {0, 0};
    SetScale(std::min(1.0, max_scale));
    return;
  }
  centre_ = {(bounds.min_x + bounds.max_x) / 2, (bounds.min_y + bounds.max_y) / 2};
  const double extent_x = std::max(bounds.max_x - bounds.min_x, kLeastFitExtent);
  const double extent_y = std::max(bounds.max_y - bounds.min_y, kLeastFitExtent);
  const double room_x = std::max(width_ - 2 * kMarginPixels, 1.0);
  const double room_y = std::max(height_ - 2 * kMarginPixels, 1.0);
  // The smallest ratio wins, so both extents fit: 100 m by 50 m in 800 x 600 pixels gives min(768
  // / 100, 568 / 50) = 7.68 pixels a metre.
  SetScale(std::min({room_x / extent_x, room_y / extent_y, max_scale}));
}

void MapView::ZoomAbout(double px, double py, double factor) {
  const MapPoint anchor = ToMap({px, py});
  // The clamp may cut the factor short, so the lines below divide by the scale it left, not by the
  // one asked for.
  SetScale(scale_ * factor);
  // Put the anchor back under the pixel.
  centre_.x = anchor.x - (px - width_ / 2.0) / scale_;
  centre_.y = anchor.y + (py - height_ / 2.0) / scale_;
}

void MapView::Wheel(double px, double py, double notches) {
  ZoomAbout(px, py, std::pow(kZoomStep, notches));
}

void MapView::Pan(double dx, double dy) {
  centre_.x -= dx / scale_;
  centre_.y += dy / scale_;
}

// Pan moves the map, so the view goes the other way: the left arrow shifts the map right to show
// what lies west.
void MapView::Press(MapKey key, const MapBounds& bounds) {
  const double step_x = width_ / 10.0, step_y = height_ / 10.0;
  switch (key) {
    case MapKey::kZoomIn:
      return ZoomAbout(width_ / 2.0, height_ / 2.0, kZoomStep);
    case MapKey::kZoomOut:
      return ZoomAbout(width_ / 2.0, height_ / 2.0, 1 / kZoomStep);
    case MapKey::kLeft:
      return Pan(step_x, 0);
    case MapKey::kRight:
      return Pan(-step_x, 0);
    case MapKey::kUp:
      return Pan(0, step_y);
    case MapKey::kDown:
      return Pan(0, -step_y);
    case MapKey::kFit:
      return Fit(bounds);
  }
}

// Pixel y runs down, so the top left corner has the least x but the greatest y.
MapBounds MapView::Visible() const {
  const MapPoint top_left = ToMap({0, 0});
  const MapPoint bottom_right = ToMap({static_cast<double>(width_), static_cast<double>(height_)});
  return {top_left.x, bottom_right.y, bottom_right.x, top_left.y};
}

}  // namespace vastrel
