// The map's data: what a run wrote, held compactly for drawing and hit
// tests. Coordinates are floats relative to `origin` (the first coordinate
// the run gave), x east and y north, in metres: a float keeps a centimetre
// over hundreds of kilometres from the origin, plenty for pixels. Names are
// the file's code page 932 bytes without their blanks, in a pool, for lots
// only: a point's name, wanted only for the labels of a view zoomed in, is
// read back from the written table then (map_picture.h's PointNames), which
// spares the map 16 MiB for a million points.
// Lots without a vertex are not held: nothing of them can be drawn. Each
// point and lot keeps its record number in its layer (the .dbf record), so
// that the window can read its row from the written table.
//
// MapLayersSink fills a value beside the run's writer; the value is handed
// over only once the run has succeeded, so that a failed run leaves the shown
// map as it was. The value owns everything; views into it live as long as it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layer_sink.h"
#include "ui/core/map/point_grid.h"

namespace vastrel {

// A rectangle in map coordinates; empty when nothing was added.
struct MapBounds {
  double min_x = 1, min_y = 1, max_x = 0, max_y = 0;
  bool Empty() const { return min_x > max_x; }
};

// A lot's rectangle, relative to the layers' origin.
struct FloatBox {
  float min_x, min_y, max_x, max_y;
};

enum class MapLayer { kPoints, kPolygons, kLines };

// A name of the file (code page 932) without the blanks about it, as the
// map holds and draws it.
std::string_view NameWithoutBlanks(std::string_view name);

struct MapLayers {
  double origin_x = 0, origin_y = 0;

  // The points, in the order of the file; point k is record k of the points'
  // layer.
  std::vector<float> point_x, point_y;
  // Each point's input line, 32 bits (4 MiB for a million points): a line
  // beyond them is held as the largest, which no warning finds.
  std::vector<uint32_t> point_line;
  PointGrid point_grid;

  // The lots with a vertex, in the order of the file, closed and open ones
  // together; `lot_record` is the record in the lot's own layer.
  std::vector<float> vertex_x, vertex_y;
  std::vector<uint32_t> lot_vertex_end;  // vertices of lot k: [end(k-1), end(k))
  std::vector<LotShape> lot_shape;
  std::vector<uint32_t> lot_record;
  std::vector<int64_t> lot_first_line, lot_end_line;  // its D00 and D99 lines
  std::vector<FloatBox> lot_box;
  std::vector<uint32_t> lot_name_end;
  std::string lot_names;

  size_t PointCount() const { return point_x.size(); }
  size_t LotCount() const { return lot_shape.size(); }
  std::string_view LotName(size_t k) const { return Slice(lot_names, lot_name_end, k); }
  uint32_t LotVertexBegin(size_t k) const { return k == 0 ? 0 : lot_vertex_end[k - 1]; }
  MapLayer LotLayer(size_t k) const {
    return lot_shape[k] == LotShape::kClosedRing ? MapLayer::kPolygons : MapLayer::kLines;
  }
  // Every point and vertex, in map coordinates.
  MapBounds Bounds() const;

 private:
  static std::string_view Slice(const std::string& pool, const std::vector<uint32_t>& end,
                                size_t k) {
    const uint32_t begin = k == 0 ? 0 : end[k - 1];
    return std::string_view(pool).substr(begin, end[k] - begin);
  }
};

// Collects the map's layers from a run's features. Finish() hands them over
// once the run has succeeded; a sink whose run failed is dropped unseen.
class MapLayersSink : public LayerSink {
 public:
  void AddPoint(const PointFeature& point) override;
  void AddLot(const LotFeature& lot) override;
  void EndPoints() override {}
  // The layers, with the points' grid built; the sink is empty after.
  MapLayers Finish();

 private:
  void SetOriginOnce(double x, double y);

  MapLayers layers_;
  bool origin_set_ = false;
  uint32_t polygon_records_ = 0, line_records_ = 0;
};

}  // namespace vastrel
