// Where a run hands over what it makes: one call for each point and each
// lot, with its shape and its row together. The points and lot assembly
// write through nothing else. The shapefile layer set is one sink
// (shapefile/output_layers.h); a sink of another format takes the same
// values.
//
// The points come in the order of the file, and so do the lots; the k-th
// call of a kind is feature k of its layer (from 0), whatever a sink makes
// of it. The points mostly come in the first pass, ahead of every lot; after
// the last one, EndPoints() comes once. The views in a feature live only for
// the call. A sink raises a Failure when it cannot take the feature; the run
// then ends.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/text/decimal_text.h"

namespace vastrel {

// A survey point of an "A01" record.
struct PointFeature {
  int32_t number;         // 1 to 999,999
  std::string_view name;  // the file's bytes (code page 932), blanks kept
  double x;               // the file's X value: north, map y
  double y;               // the file's Y value: east, map x
  double z;               // the height
  // Where it comes from, for warnings: the line, and the number as the file
  // gives it (as cut, blanks kept); the coordinates' texts without blanks,
  // as read. `line_start` is the line's byte offset (line_place.h).
  int64_t line_number;
  int64_t line_start;
  std::string_view number_text;
  DecimalText x_text, y_text, z_text;
};

// A closed lot is a ring (a polygon), any other a polyline.
enum class LotShape { kClosedRing, kPolyline };

// A lot from its "D00" to its "D99".
struct LotFeature {
  int32_t number;
  std::string_view name;  // the file's bytes (code page 932), blanks kept
  int32_t type;
  LotShape shape;
  // The vertices in map coordinates (x east, y north), in the order the
  // file lists them; a ring ends where it starts, and a sink turns it the
  // way its format takes an outer ring (geometry/polygon_ring.h). A lot of
  // no vertex has a null shape, and its row all the same.
  const double* x;
  const double* y;
  int vertex_count;
  // Where it comes from, for warnings: the "D00" line, and the number and
  // the type as the file gives them.
  int64_t line_number;
  std::string_view number_text, type_text;
  // The byte offsets (line_place.h) of its first line, the "D00" (for a lot
  // before any "D00", the input's first line), and of the "D99" that ends
  // it; the lines between hold its vertices. `end_line_number` is the
  // number of the "D99" line.
  int64_t first_line_start, end_line_start;
  int64_t end_line_number;
};

class LayerSink {
 public:
  virtual ~LayerSink() = default;
  virtual void AddPoint(const PointFeature& point) = 0;
  virtual void AddLot(const LotFeature& lot) = 0;
  // No point follows: a sink may finish the points' layer.
  virtual void EndPoints() = 0;
};

// Told of each value that a sink had to cut to fit its column.
class CutValueReport {
 public:
  virtual ~CutValueReport() = default;
  // `column_name` is the column's name in code page 932; `as_read` the
  // value as the file gives it.
  virtual void ValueCut(int64_t line_number, std::string_view column_name, int width,
                        std::string_view as_read) = 0;
};

}  // namespace vastrel
