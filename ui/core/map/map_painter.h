// What the map asks of a toolkit's painter (QPainter, GDI): a few shapes in
// pixels of the widget, x right and y down. The spans live only for the call;
// text is UTF-8. The map's colours are said once here, as straight
// (not premultiplied) RGBA.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vastrel {

struct Rgba {
  uint8_t r, g, b, a;
  // As 0xAARRGGBB, the order of the density image's pixels.
  uint32_t Argb() const { return uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | b; }
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct MapColours {
  static constexpr Rgba kBackground{255, 255, 255, 255};
  static constexpr Rgba kPolygonFill{60, 160, 60, 48};
  static constexpr Rgba kPolygonOutline{30, 110, 30, 255};
  static constexpr Rgba kLine{30, 80, 200, 255};
  static constexpr Rgba kPoint{200, 60, 20, 255};
  static constexpr Rgba kWarning{230, 0, 160, 255};
  static constexpr Rgba kLabel{20, 20, 20, 255};
  static constexpr Rgba kLegendBackground{255, 255, 255, 220};
  static constexpr Rgba kLegendBorder{120, 120, 120, 255};
  static constexpr Rgba kNone{0, 0, 0, 0};
};

struct PixelPoint {
  float x, y;
};

struct TextSize {
  float width, height;
};

class MapPainter {
 public:
  virtual ~MapPainter() = default;
  // The ring's inside filled (even-odd), then its outline; either colour
  // may be kNone.
  virtual void Polygon(std::span<const PixelPoint> ring, Rgba fill, Rgba outline,
                       float outline_width) = 0;
  virtual void Polyline(std::span<const PixelPoint> vertices, Rgba colour, float width) = 0;
  // Round dots of one diameter, centred on the points.
  virtual void Dots(std::span<const PixelPoint> centres, float diameter, Rgba colour) = 0;
  // An image over the whole widget, `width` x `height` pixels of 0xAARRGGBB
  // (straight alpha), row by row from the top.
  virtual void Image(int width, int height, std::span<const uint32_t> argb) = 0;
  virtual TextSize MeasureText(std::string_view text) = 0;
  // The text with its box's top left corner at (x, y).
  virtual void Text(float x, float y, std::string_view text, Rgba colour) = 0;
  virtual void Rectangle(float x, float y, float width, float height, Rgba fill, Rgba outline) = 0;
};

}  // namespace vastrel
