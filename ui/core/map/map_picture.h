// What the map draws at a given view, through a painter: closed lots filled
// lightly with their outlines, open lots as lines, points as dots, lots
// marked by a warning outlined on top, the names where they fit, and a
// legend. Points denser than the pixels become one image of their density;
// a lot smaller than a pixel becomes a pixel of that image, and so do the
// vertices of lots too large together to draw in time (kMaxLotAreas); lots
// and points out of view are skipped, and shapes reaching far beyond the
// widget are cut (pixel_clip.h). The picture keeps its buffers from one repaint to
// the next (one object per widget); the layers, marks and painter are only
// used during Paint().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/core/map/label_placement.h"
#include "ui/core/map/map_layers.h"
#include "ui/core/map/map_painter.h"
#include "ui/core/map/map_view.h"
#include "ui/core/map/map_warnings.h"
#include "ui/core/map/pixel_clip.h"

namespace vastrel {

// The points' names for their labels, asked for only for the few points a
// picture may label: code page 932 bytes, blanks and all (the window reads
// them from the written table by record number).
class PointNames {
 public:
  virtual ~PointNames() = default;
  virtual std::string Name(uint32_t point) = 0;
};

class MapPicture {
 public:
  // Points in view beyond one for this many pixels are drawn as density.
  static constexpr int kPixelsPerDot = 16;
  // More names than this in view, and none is drawn.
  static constexpr size_t kMaxLabelCandidates = 3000;
  static constexpr float kDotDiameter = 4;
  // Lots whose boxes in view (each cut to the widget) cover more than this
  // many widgets' area are drawn as their vertices' pixels of the density
  // image: a toolkit's painter fills and strokes such a picture in seconds
  // (thousands of lots across the whole view, each overlapping the others).
  static constexpr double kMaxLotAreas = 64;

  void Paint(const MapLayers& layers, const MapMarks& marks, const MapView& view,
             MapPainter& painter, PointNames& point_names);

 private:
  struct Frame;
  void PaintLots(const Frame& frame, MapPainter& painter);
  void PaintPoints(const Frame& frame, MapPainter& painter);
  void PaintMarks(const Frame& frame, const MapMarks& marks, MapPainter& painter);
  void PaintLabels(const Frame& frame, MapPainter& painter, PointNames& point_names);
  void PaintLegend(bool with_warnings, MapPainter& painter);
  // The lot's shape, cut to a guard about the widget when it reaches far
  // beyond it; an open lot is drawn in the outline's colour.
  void DrawLot(const Frame& frame, size_t lot, Rgba fill, Rgba outline, float width,
               MapPainter& painter);
  bool LotsTooLarge(const Frame& frame) const;
  bool SetImagePixel(const Frame& frame, double px, double py, uint32_t argb);

  std::vector<PixelPoint> pixels_;
  std::vector<DoublePixel> far_pixels_;
  std::vector<uint32_t> counts_, image_;
  bool image_used_ = false;
  std::vector<uint32_t> named_lots_, named_points_;  // in view, for labels (points named or not)
  LabelPlacement labels_;
};

}  // namespace vastrel
