// The map's painter over a QPainter (map_painter.h): each shape as QPainter
// draws it, lots' outlines and lines without antialiasing (a map's many short
// edges cost several times as much with it), dots and text with it. The
// QPainter must outlive this painter, and its font is the labels'.
#pragma once

#include <QPainter>
#include <vector>

#include "ui/core/map/map_painter.h"

namespace vastrel {

class QtMapPainter final : public MapPainter {
 public:
  explicit QtMapPainter(QPainter& painter) : painter_(painter) {}

  void Polygon(std::span<const PixelPoint> ring, Rgba fill, Rgba outline,
               float outline_width) override;
  void Polyline(std::span<const PixelPoint> vertices, Rgba colour, float width) override;
  void Dots(std::span<const PixelPoint> centres, float diameter, Rgba colour) override;
  void Image(int width, int height, std::span<const uint32_t> argb) override;
  TextSize MeasureText(std::string_view text) override;
  void Text(float x, float y, std::string_view text, Rgba colour) override;
  void Rectangle(float x, float y, float width, float height, Rgba fill, Rgba outline) override;

 private:
  // The span as Qt's points, in a buffer kept from call to call.
  const QPointF* Points(std::span<const PixelPoint> pixels);

  QPainter& painter_;
  std::vector<QPointF> points_;
};

}  // namespace vastrel
