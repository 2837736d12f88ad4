// Turns the lot records of the second pass into shapes.
//
// "D00" starts a lot (number, name, type), each "B01" adds the vertex of a
// point from the point table, "D99" writes the lot: type 1 as a polygon with
// its ring closed, any other type as a polyline; both keep the vertices in
// the order listed (the sink turns a ring as its format takes it). Nothing resets after "D99": the
// state stays until the next "D00". A vertex naming a point that no record stored is left out, and
// warned; so are a polygon of fewer than three distinct vertices, a value
// cut to fit its column, a "B01" or "D99" outside a lot (before the first
// "D00" or after a "D99") and a lot that no "D99" ends, which is not
// written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/failures.h"
#include "engine/layer_sink.h"
#include "engine/point_table.h"
#include "engine/run_warnings.h"
#include "engine/sima/fields.h"
#include "engine/sima/line_place.h"
#include "engine/sima/numbers.h"
#include "engine/sima/point_number.h"

namespace vastrel {

struct LotHeader {
  int32_t LotNumber = 0;
  std::string LotName;
  int32_t LotType = 0;
  // Where the values came from, for warnings: the "D00" line and its number
  // and type fields as cut; where that line starts.
  int64_t LineNumber = 0;
  int64_t LineStart = 0;
  std::string LotNumberField, LotTypeField;
};

// The vertices of the lot being assembled. It starts with room for 8,000 and
// grows when a lot needs more.
//
// A vertex is first held as its point number; Resolve fetches the
// coordinates of all pending ones at once, so that the table's cache misses
// overlap instead of coming one per line. The table does not change during
// the pass, so the coordinates are those the point had when it was named.
class VertexBuffer {
 public:
  // Most lots have a few vertices; a large one doubles the room.
  static constexpr size_t kInitialCapacity = 16;

  VertexBuffer();

  void Clear() { count_ = resolved_ = 0; }
  // Adds the vertex of a point number that the table holds.
  void AppendPoint(int32_t number);
  // Fetches the coordinates of the vertices added since the last call.
  void Resolve(const PointTable& points);
  // Appends a copy of vertex 0 when the last vertex differs from it in x or
  // y. Needs every vertex resolved.
  void CloseRing();

  int Count() const { return static_cast<int>(count_); }
  double* X() { return x_.data(); }
  double* Y() { return y_.data(); }

 private:
  void Grow();

  std::vector<int32_t> numbers_;
  std::vector<double> x_, y_;
  size_t count_ = 0;
  size_t resolved_ = 0;
};

class LotAssembly {
 public:
  // Hands every lot to `sink`. All three must outlive the assembly.
  // `first_line_start` is where the input's first line starts: the first
  // line of a lot before any "D00".
  LotAssembly(const PointTable& points, LayerSink& sink, RunWarnings& warnings,
              int64_t first_line_start);

  // Each takes the fields behind its record code and the line's place.
  void StartLot(FieldCursor fields, const LinePlace& place);  // "D00"
  // "B01". Inline: it runs for every vertex, and the fields stay where the
  // caller cut the record code.
  void AddLotVertex(FieldCursor fields, int64_t line_number) {
    if (!lot_open_) warnings_.OutsideLot(line_number, "B01");
    const int32_t number = ReadField(Message::kVertexPointField, [&] {
      const int32_t number = ParseInteger(fields.Next());
      CheckPointNumber(number);
      return number;
    });
    if (!points_.Holds(number)) {
      warnings_.UndefinedPoint(line_number, number);
      return;
    }
    points_.Prefetch(number);
    vertices_.AppendPoint(number);
  }
  void EndLot(const LinePlace& place);  // "D99"
  // After the last line: warns of a lot still open.
  void EndInput();
  // Forgets the lot being assembled, as before the first line, for a reader
  // that assembles lots again one by one from their lines.
  void Restart();

 private:
  void WarnLotNotEnded(bool at_end_of_input);

  const PointTable& points_;
  LayerSink& sink_;
  RunWarnings& warnings_;
  const int64_t first_line_start_;
  LotHeader header_;
  VertexBuffer vertices_;
  bool lot_open_ = false;  // a "D00" came, and no "D99" since
};

}  // namespace vastrel
