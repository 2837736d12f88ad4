// What the map draws at a given view, through a painter: closed lots filled
// lightly with their outlines, open lots as lines, points as dots, lots
// marked by a warning outlined on top, the names where they fit, and a
// legend. Points denser than the pixels become one image of their density;
// a lot smaller than a pixel becomes a pixel of that image; lots and points
// out of view are skipped. The picture keeps its buffers from one repaint to
// the next (one object per widget); the layers, marks and painter are only
// used during Paint().
#pragma once

#include <cstdint>
#include <vector>

#include "ui/core/map/label_placement.h"
#include "ui/core/map/map_layers.h"
#include "ui/core/map/map_painter.h"
#include "ui/core/map/map_view.h"
#include "ui/core/map/map_warnings.h"

namespace vastrel {

class MapPicture {
 public:
  // Points in view beyond one for this many pixels are drawn as density.
  static constexpr int kPixelsPerDot = 16;
  // More names than this in view, and none is drawn.
  static constexpr size_t kMaxLabelCandidates = 3000;
  static constexpr float kDotDiameter = 4;

  void Paint(const MapLayers& layers, const MapMarks& marks, const MapView& view,
             MapPainter& painter);

 private:
  struct Frame;
  void PaintLots(const Frame& frame, MapPainter& painter);
  void PaintPoints(const Frame& frame, MapPainter& painter);
  void PaintMarks(const Frame& frame, const MapMarks& marks, MapPainter& painter);
  void PaintLabels(const Frame& frame, MapPainter& painter);
  void PaintLegend(bool with_warnings, MapPainter& painter);
  void LotPixels(const Frame& frame, size_t lot);
  bool SetImagePixel(const Frame& frame, double px, double py, uint32_t argb);

  std::vector<PixelPoint> pixels_;
  std::vector<uint32_t> counts_, image_;
  bool image_used_ = false;
  std::vector<uint32_t> named_lots_, named_points_;  // in view, for labels
  LabelPlacement labels_;
};

}  // namespace vastrel
