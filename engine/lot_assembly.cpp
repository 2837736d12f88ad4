/*
 * Builds each lot from its records and hands it to the sink when it ends. StartLot fills the
 * header and empties the vertex buffer, AddLotVertex appends point numbers, and EndLot turns these
 * into coordinates, closes the ring of a closed lot and calls AddLot. Header and vertices outlast
 * EndLot, so a second "D99" with no record between hands over the same lot again.
 */
#include "engine/lot_assembly.h"

#include "engine/failures.h"
#include "engine/geometry/polygon_ring.h"
#include "engine/sima/numbers.h"

namespace vastrel {
namespace {

constexpr int32_t kClosedLotType = 1;

}  // namespace

VertexBuffer::VertexBuffer()
    : numbers_(kInitialCapacity), x_(kInitialCapacity), y_(kInitialCapacity) {}

void VertexBuffer::Grow() {
  const size_t grown = x_.size() * 2;
  numbers_.resize(grown);
  for (std::vector<double>* array : {&x_, &y_}) array->resize(grown);
}

void VertexBuffer::AppendPoint(int32_t number) {
  // With 16 places, the 17th vertex doubles all three arrays to 32; they stay equally long, so one
  // check serves them.
  if (count_ == numbers_.size()) Grow();
  numbers_[count_++] = number;
}

void VertexBuffer::Resolve(const PointTable& points) {
  for (; resolved_ < count_; ++resolved_) {
    const PointEntry& point = points.Lookup(numbers_[resolved_]);
    x_[resolved_] = point.MapX;
    y_[resolved_] = point.MapY;
  }
}

void VertexBuffer::CloseRing() {
  if (count_ == 0) return;
  const size_t last = count_ - 1;
  // Compared by coordinates, so two point numbers at one place also count as closed. Vertices A,
  // B, C become A, B, C, A, while A, B, C, A stays as it is.
  if (x_[last] == x_[0] && y_[last] == y_[0]) return;
  if (count_ == numbers_.size()) Grow();
  x_[count_] = x_[0];
  y_[count_] = y_[0];
  numbers_[count_] = numbers_[0];
  // Counts the copy as resolved, so that a later Resolve does not look it up again.
  resolved_ = ++count_;
}

LotAssembly::LotAssembly(const PointTable& points, LayerSink& sink, RunWarnings& warnings,
                         int64_t first_line_start)
    : points_(points), sink_(sink), warnings_(warnings), first_line_start_(first_line_start) {
  header_.LineStart = first_line_start;
}

void LotAssembly::StartLot(FieldCursor fields, const LinePlace& place) {
  // Must come before the header is overwritten: the warning quotes the unfinished lot's line,
  // number and name.
  if (lot_open_) WarnLotNotEnded(/*at_end_of_input=*/false);
  header_.LotNumberField.assign(fields.Next());
  header_.LotNumber =
      ReadField(Message::kLotNumberField, [&] { return ParseInteger(header_.LotNumberField); });
  header_.LotName.assign(fields.Next());
  header_.LotTypeField.assign(fields.Next());
  header_.LotType =
      ReadField(Message::kLotTypeField, [&] { return ParseInteger(header_.LotTypeField); });
  header_.LineNumber = place.number;
  header_.LineStart = place.start;
  vertices_.Clear();
  lot_open_ = true;
}

void LotAssembly::EndInput() {
  if (lot_open_) WarnLotNotEnded(/*at_end_of_input=*/true);
}

void LotAssembly::Restart() {
  header_ = {.LineStart = first_line_start_};
  vertices_.Clear();
  lot_open_ = false;
}

void LotAssembly::WarnLotNotEnded(bool at_end_of_input) {
  warnings_.LotNotEnded(header_.LineNumber, header_.LotNumber, header_.LotName, at_end_of_input);
}

void LotAssembly::EndLot(const LinePlace& place) {
  if (!lot_open_) warnings_.OutsideLot(place.number, "D99");
  lot_open_ = false;
  const bool closed = header_.LotType == kClosedLotType;
  vertices_.Resolve(points_);
  if (closed) {
    vertices_.CloseRing();
    if (!HasThreeDistinctVertices(vertices_.X(), vertices_.Y(), vertices_.Count())) {
      warnings_.FewVertices(place.number, header_.LotNumber);
    }
  }
  // The vertex pointers are taken after CloseRing, which may grow the arrays and move them.
  const LotFeature lot = {.number = header_.LotNumber,
                          .name = header_.LotName,
                          .type = header_.LotType,
                          .shape = closed ? LotShape::kClosedRing : LotShape::kPolyline,
                          .x = vertices_.X(),
                          .y = vertices_.Y(),
                          .vertex_count = vertices_.Count(),
                          .line_number = header_.LineNumber,
                          .number_text = header_.LotNumberField,
                          .type_text = header_.LotTypeField,
                          .first_line_start = header_.LineStart,
                          .end_line_start = place.start,
                          .end_line_number = place.number};
  sink_.AddLot(lot);
}

}  // namespace vastrel
