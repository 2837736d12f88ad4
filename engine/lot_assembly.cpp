#include "engine/lot_assembly.h"

#include "engine/failures.h"
#include "engine/shapefile/polygon_ring.h"
#include "engine/sima/fields.h"
#include "engine/sima/numbers.h"

namespace vastrel {
namespace {

constexpr int32_t kClosedLotType = 1;

}  // namespace

VertexBuffer::VertexBuffer()
    : numbers_(kInitialCapacity),
      x_(kInitialCapacity),
      y_(kInitialCapacity),
      z_(kInitialCapacity),
      m_(kInitialCapacity) {}

void VertexBuffer::Grow() {
  const size_t grown = x_.size() * 2;
  numbers_.resize(grown);
  for (std::vector<double>* array : {&x_, &y_, &z_, &m_}) array->resize(grown);
}

void VertexBuffer::AppendPoint(int32_t number) {
  if (count_ == numbers_.size()) Grow();
  numbers_[count_++] = number;
}

void VertexBuffer::Resolve(const PointTable& points) {
  for (; resolved_ < count_; ++resolved_) {
    const PointEntry& point = points.Lookup(numbers_[resolved_]);
    x_[resolved_] = point.MapX;
    y_[resolved_] = point.MapY;
    z_[resolved_] = point.Height;
    m_[resolved_] = 0.0;
  }
}

void VertexBuffer::CloseRing() {
  if (count_ == 0) return;
  const size_t last = count_ - 1;
  if (x_[last] == x_[0] && y_[last] == y_[0]) return;
  if (count_ == numbers_.size()) Grow();
  x_[count_] = x_[0];
  y_[count_] = y_[0];
  z_[count_] = z_[0];
  m_[count_] = m_[0];
  numbers_[count_] = numbers_[0];
  resolved_ = ++count_;
}

LotAssembly::LotAssembly(const PointTable& points, OutputLayerSet& layers, RunWarnings& warnings)
    : points_(points), layers_(layers), warnings_(warnings) {}

void LotAssembly::StartLot(std::string_view rest, int64_t line_number) {
  if (lot_open_) WarnLotNotEnded(/*at_end_of_input=*/false);
  header_.LotNumberField.assign(SplitField(rest));
  header_.LotNumber =
      ReadField("D00 の画地番号", [&] { return ParseInteger(header_.LotNumberField); });
  header_.LotName.assign(SplitField(rest));
  header_.LotTypeField.assign(SplitField(rest));
  header_.LotType =
      ReadField("D00 の画地タイプ", [&] { return ParseInteger(header_.LotTypeField); });
  header_.LineNumber = line_number;
  vertices_.Clear();
  lot_open_ = true;
}

void LotAssembly::AddLotVertex(std::string_view rest, int64_t line_number) {
  if (!lot_open_) warnings_.OutsideLot(line_number, "B01");
  const int32_t number = ReadField("B01 の点番号", [&] {
    const int32_t number = ParseInteger(SplitField(rest));
    PointTable::CheckNumber(number);
    return number;
  });
  if (!points_.Holds(number)) {
    warnings_.UndefinedPoint(line_number, number);
    return;
  }
  vertices_.AppendPoint(number);
}

void LotAssembly::EndInput() {
  if (lot_open_) WarnLotNotEnded(/*at_end_of_input=*/true);
}

void LotAssembly::WarnLotNotEnded(bool at_end_of_input) {
  warnings_.LotNotEnded(header_.LineNumber, header_.LotNumber, header_.LotName, at_end_of_input);
}

void LotAssembly::EndLot(int64_t line_number) {
  if (!lot_open_) warnings_.OutsideLot(line_number, "D99");
  lot_open_ = false;
  const bool closed = header_.LotType == kClosedLotType;
  OutputLayer& layer = closed ? layers_.LotPolygonLayer : layers_.LotLineLayer;
  vertices_.Resolve(points_);
  if (closed) vertices_.CloseRing();

  // A lot without vertices still gets its row; a null shape keeps rows and
  // shapes matched by index.
  const int shape_type = vertices_.Count() == 0 ? SHPT_NULL : (closed ? SHPT_POLYGON : SHPT_ARC);
  ShapeObjectPtr shape(SHPCreateObject(shape_type, -1, 0, nullptr, nullptr, vertices_.Count(),
                                       vertices_.X(), vertices_.Y(), vertices_.Z(), vertices_.M()));
  if (closed) {
    // The shape holds copies: the lot's own vertices keep the file's order
    // for a later "B01" or "D99".
    OrientClockwise(*shape);
    if (!HasThreeDistinctVertices(*shape)) warnings_.FewVertices(line_number, header_.LotNumber);
  }

  TableRow& row = layer.Row;
  row.SetInteger(0, header_.LotNumber);
  row.SetString(1, header_.LotName);
  row.SetInteger(2, header_.LotType);
  if (row.AnyCut()) {
    warnings_.CutCells(header_.LineNumber, row,
                       {header_.LotNumberField, header_.LotName, header_.LotTypeField});
  }
  row.WriteTo(layer.TableHandle, layer.RowCount);
  ++layer.RowCount;
  layers_.AppendShape(layer, shape.get());
  layers_.ThrowIfWriteFailed();
}

}  // namespace vastrel
