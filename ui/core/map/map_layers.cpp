/*
 * Collects a run's points and lots into parallel arrays, one item per feature, with vertices and
 * names in shared pools cut by end offsets. The first coordinate to arrive, from a point or a lot,
 * fixes the origin that all later ones are stored against. Finish packs the arrays, builds the
 * point grid, hands the value over and resets the sink.
 */
#include "ui/core/map/map_layers.h"

#include <algorithm>
#include <limits>

namespace vastrel {

std::string_view NameWithoutBlanks(std::string_view name) {
  // 0x20 is never the second byte of a double-byte character.
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

namespace {

// Appends a name to its pool; a pool that would pass 4 GiB takes no more
// names (the map then shows those features without one).
void AddName(std::string& pool, std::vector<uint32_t>& end, std::string_view name) {
  name = NameWithoutBlanks(name);
  if (pool.size() + name.size() <= std::numeric_limits<uint32_t>::max()) pool.append(name);
  // The end is pushed even when the name was left out, giving an empty name; otherwise the names
  // of all later lots would shift.
  end.push_back(static_cast<uint32_t>(pool.size()));
}

}  // namespace

MapBounds MapLayers::Bounds() const {
  // The range starts inside out so that the first coordinate sets all four sides. If it is still
  // inverted at the end, nothing was added and the empty default is returned.
  float min_x = std::numeric_limits<float>::max(), min_y = min_x;
  float max_x = std::numeric_limits<float>::lowest(), max_y = max_x;
  auto add = [&](float x, float y) {
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
  };
  for (size_t i = 0; i < point_x.size(); ++i) add(point_x[i], point_y[i]);
  // A lot's box already spans its vertices, so they need not be walked again.
  for (const FloatBox& box : lot_box) {
    add(box.min_x, box.min_y);
    add(box.max_x, box.max_y);
  }
  if (min_x > max_x) return {};
  return {origin_x + min_x, origin_y + min_y, origin_x + max_x, origin_y + max_y};
}

void MapLayersSink::SetOriginOnce(double x, double y) {
  if (origin_set_) return;
  layers_.origin_x = x;
  layers_.origin_y = y;
  origin_set_ = true;
}

void MapLayersSink::AddPoint(const PointFeature& point) {
  // The file's X is north (map y), its Y east (map x).
  SetOriginOnce(point.y, point.x);
  // The subtraction is done in double before narrowing: a raw coordinate near 3,000,000 held as a
  // float could only move in steps of 0.25.
  layers_.point_x.push_back(static_cast<float>(point.y - layers_.origin_x));
  layers_.point_y.push_back(static_cast<float>(point.x - layers_.origin_y));
  layers_.point_line.push_back(static_cast<uint32_t>(
      std::min<int64_t>(point.line_number, std::numeric_limits<uint32_t>::max())));
}

void MapLayersSink::AddLot(const LotFeature& lot) {
  // The number is taken before lots without a vertex are dropped, so it still matches the layer's
  // table. If the second of three closed lots has no vertex, the held ones carry records 0 and 2.
  uint32_t& records = lot.shape == LotShape::kClosedRing ? polygon_records_ : line_records_;
  const uint32_t record = records++;
  if (lot.vertex_count == 0) return;
  // A lot's x and y are used as they come, without the swap AddPoint makes.
  SetOriginOnce(lot.x[0], lot.y[0]);
  FloatBox box{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
               std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (int i = 0; i < lot.vertex_count; ++i) {
    const float x = static_cast<float>(lot.x[i] - layers_.origin_x);
    const float y = static_cast<float>(lot.y[i] - layers_.origin_y);
    layers_.vertex_x.push_back(x);
    layers_.vertex_y.push_back(y);
    box = {std::min(box.min_x, x), std::min(box.min_y, y), std::max(box.max_x, x),
           std::max(box.max_y, y)};
  }
  // The end is the running vertex total, which is also the next lot's begin: lots of 5 and 4
  // vertices give 5 and 9. From here on each per-lot array must get exactly one item.
  layers_.lot_vertex_end.push_back(static_cast<uint32_t>(layers_.vertex_x.size()));
  layers_.lot_shape.push_back(lot.shape);
  layers_.lot_record.push_back(record);
  layers_.lot_first_line.push_back(lot.line_number);
  layers_.lot_end_line.push_back(lot.end_line_number);
  layers_.lot_box.push_back(box);
  AddName(layers_.lot_names, layers_.lot_name_end, lot.name);
}

MapLayers MapLayersSink::Finish() {
  // The room the vectors grew into goes back, one vector at a time.
  for (auto* coordinates :
       {&layers_.point_x, &layers_.point_y, &layers_.vertex_x, &layers_.vertex_y}) {
    coordinates->shrink_to_fit();
  }
  for (auto* ends :
       {&layers_.point_line, &layers_.lot_vertex_end, &layers_.lot_record, &layers_.lot_name_end}) {
    ends->shrink_to_fit();
  }
  for (auto* lines : {&layers_.lot_first_line, &layers_.lot_end_line}) {
    lines->shrink_to_fit();
  }
  layers_.lot_names.shrink_to_fit();
  layers_.lot_shape.shrink_to_fit();
  layers_.lot_box.shrink_to_fit();
  layers_.point_grid.Build(layers_.point_x, layers_.point_y);
  MapLayers finished = std::move(layers_);
  // A move leaves the origin's numbers behind; a fresh value clears them along with the arrays.
  layers_ = MapLayers();
  origin_set_ = false;
  polygon_records_ = line_records_ = 0;
  return finished;
}

}  // namespace vastrel
