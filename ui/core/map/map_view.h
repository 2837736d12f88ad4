// The transform between map coordinates (metres, x east, y north) and the
// pixels of a widget W x H (x right, y down: north is up on screen), and the
// moves the window makes with it: fit the data, zoom about a pixel, pan by a
// drag, the keys. A plain value; it refers to nothing.
#pragma once

#include "ui/core/map/map_layers.h"

namespace vastrel {

struct MapPoint {
  double x, y;
};

enum class MapKey { kZoomIn, kZoomOut, kLeft, kRight, kUp, kDown, kFit };

class MapView {
 public:
  // The zoom of one wheel notch (120 units of a wheel's angle) and of + / -.
  static constexpr double kZoomStep = 1.25;

  MapView(int width, int height) { Resize(width, height); }

  // Keeps the centre and the scale.
  void Resize(int width, int height);
  // The bounds with a margin all round; a dataset of one point or of no
  // extent shows some tens of metres about it, an empty one the origin.
  void Fit(const MapBounds& bounds);
  // The map point under pixel (px, py) stays under it.
  void ZoomAbout(double px, double py, double factor);
  // `notches` of a wheel (its angle / 120), up zooming in.
  void Wheel(double px, double py, double notches);
  // A drag by (dx, dy) pixels: the map moves with the pointer.
  void Pan(double dx, double dy);
  // Arrows move the view a tenth of its size that way; Home is Fit(bounds).
  void Press(MapKey key, const MapBounds& bounds);
  void CentreOn(MapPoint centre) { centre_ = centre; }
  // Fits the rectangle as Fit does, but never zooms in beyond `max_scale`.
  void Show(const MapBounds& bounds, double max_scale);

  MapPoint ToPixel(MapPoint map) const {
    return {width_ / 2.0 + (map.x - centre_.x) * scale_,
            height_ / 2.0 - (map.y - centre_.y) * scale_};
  }
  MapPoint ToMap(MapPoint pixel) const {
    return {centre_.x + (pixel.x - width_ / 2.0) / scale_,
            centre_.y - (pixel.y - height_ / 2.0) / scale_};
  }
  // What the widget shows, in map coordinates.
  MapBounds Visible() const;
  MapPoint Centre() const { return centre_; }
  double Scale() const { return scale_; }  // pixels per metre
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  void SetScale(double scale);

  int width_ = 1, height_ = 1;
  MapPoint centre_{0, 0};
  double scale_ = 1;
};

}  // namespace vastrel
