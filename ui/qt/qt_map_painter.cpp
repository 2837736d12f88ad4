/*
 * Turns the map's drawing calls into QPainter calls. Each shape sets the pen, brush and hint it
 * depends on and leaves them set, so none relies on what an earlier one left behind. Lists of
 * points go through one shared buffer, and for polygons, lines and rectangles a fully transparent
 * colour becomes no pen or no brush.
 */
#include "ui/qt/qt_map_painter.h"

#include <QFontMetricsF>
#include <QImage>

namespace vastrel {
namespace {

QColor ColourOf(Rgba colour) { return QColor(colour.r, colour.g, colour.b, colour.a); }

QPen PenOf(Rgba colour, float width) {
  if (colour.a == 0) return Qt::NoPen;
  QPen pen(ColourOf(colour), width);
  pen.setJoinStyle(Qt::MiterJoin);
  // A cosmetic pen keeps its width in device pixels whatever the painter's transform.
  pen.setCosmetic(true);
  return pen;
}

QBrush BrushOf(Rgba colour) { return colour.a == 0 ? Qt::NoBrush : QBrush(ColourOf(colour)); }

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The result points into points_ and holds only until the next call, so it must be drawn at once.
const QPointF* QtMapPainter::Points(std::span<const PixelPoint> pixels) {
  points_.resize(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) points_[i] = QPointF(pixels[i].x, pixels[i].y);
  return points_.data();
}

void QtMapPainter::Polygon(std::span<const PixelPoint> ring, Rgba fill, Rgba outline,
                           float outline_width) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setPen(PenOf(outline, outline_width));
  painter_.setBrush(BrushOf(fill));
  painter_.drawPolygon(Points(ring), static_cast<int>(ring.size()), Qt::OddEvenFill);
}

void QtMapPainter::Polyline(std::span<const PixelPoint> vertices, Rgba colour, float width) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setPen(PenOf(colour, width));
  painter_.drawPolyline(Points(vertices), static_cast<int>(vertices.size()));
}

void QtMapPainter::Dots(std::span<const PixelPoint> centres, float diameter, Rgba colour) {
  // A round, wide-capped point of the pen's width is a dot, drawn in one call.
  painter_.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(ColourOf(colour), diameter);
  pen.setCapStyle(Qt::RoundCap);
  painter_.setPen(pen);
  painter_.drawPoints(Points(centres), static_cast<int>(centres.size()));
}

// `argb` must hold width * height pixels, row after row without padding: a row of 256 pixels takes
// 1024 bytes.
void QtMapPainter::Image(int width, int height, std::span<const uint32_t> argb) {
  // The pixels are borrowed for the call: QImage does not copy them.
  const QImage image(reinterpret_cast<const uchar*>(argb.data()), width, height,
                     static_cast<qsizetype>(width) * 4, QImage::Format_ARGB32);
  painter_.drawImage(QPointF(0, 0), image);
}

TextSize QtMapPainter::MeasureText(std::string_view text) {
  // Measured with the painter's own font, the one Text() draws with, so that the two agree.
  const QSizeF size = QFontMetricsF(painter_.font()).size(Qt::TextSingleLine, Utf8(text));
  return {static_cast<float>(size.width()), static_cast<float>(size.height())};
}

void QtMapPainter::Text(float x, float y, std::string_view text, Rgba colour) {
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setPen(ColourOf(colour));
  const QFontMetricsF metrics(painter_.font());
  // drawText() takes the baseline while `y` is the text's top: with y 10 and an ascent of 11 the
  // baseline is at 21.
  painter_.drawText(QPointF(x, y + metrics.ascent()), Utf8(text));
}

void QtMapPainter::Rectangle(float x, float y, float width, float height, Rgba fill, Rgba outline) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setPen(PenOf(outline, 1));
  painter_.setBrush(BrushOf(fill));
  // An outlined rectangle's pen runs along its inside edge.
  const float inset = outline.a == 0 ? 0 : 0.5f;
  // With an outline, x 10 and width 100 give a path from 10.5 to 109.5, whose one-pixel pen covers
  // 10 to 110.
  painter_.drawRect(QRectF(x + inset, y + inset, width - 2 * inset, height - 2 * inset));
}

}  // namespace vastrel
