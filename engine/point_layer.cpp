#include "engine/point_layer.h"

#include "engine/sima/fields.h"
#include "engine/sima/point_record.h"

namespace vastrel {

PointWriter::PointWriter(OutputLayerSet& layers, RunWarnings& warnings)
    : layers_(layers), warnings_(warnings) {
  double zero = 0.0;
  shape_.reset(
      SHPCreateObject(SHPT_POINTZ, -1, 0, nullptr, nullptr, 1, &zero, &zero, &zero, &zero));
}

void PointWriter::WritePoint(std::string_view rest, int64_t line_number) {
  const PointRecord point = ReadPointRecord(rest);

  shape_->padfX[0] = point.Y;
  shape_->padfY[0] = point.X;
  shape_->padfZ[0] = point.Height;
  shape_->padfM[0] = 0.0;
  SHPComputeExtents(shape_.get());
  OutputLayer& layer = layers_.PointLayer;
  layers_.AppendShape(layer, shape_.get());

  TableRow& row = layer.Row;
  row.SetInteger(0, point.Number);
  row.SetString(1, point.Name);
  row.SetDouble(2, point.X);
  row.SetDouble(3, point.Y);
  row.SetDouble(4, point.Height);
  if (row.AnyCut()) {
    warnings_.CutCells(line_number, row,
                       {point.NumberField, point.Name, TrimBlanks(point.XField),
                        TrimBlanks(point.YField), TrimBlanks(point.HeightField)});
  }
  row.WriteTo(layer.TableHandle, layer.RowCount);
  ++layer.RowCount;
  layers_.ThrowIfWriteFailed();
}

}  // namespace vastrel
