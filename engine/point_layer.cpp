#include "engine/point_layer.h"

#include "engine/fields.h"
#include "engine/numbers.h"

namespace vastrel {

PointWriter::PointWriter(OutputLayerSet& layers) : layers_(layers) {
  double zero = 0.0;
  shape_.reset(
      SHPCreateObject(SHPT_POINTZ, -1, 0, nullptr, nullptr, 1, &zero, &zero, &zero, &zero));
}

void PointWriter::WritePoint(std::string_view rest, char decimal_separator) {
  const int32_t number = ParseInteger(SplitField(rest));
  const std::string_view name = SplitField(rest);
  const double file_x = ParseCoordinate(SplitField(rest), decimal_separator);
  const double file_y = ParseCoordinate(SplitField(rest), decimal_separator);
  const double height = ParseCoordinate(SplitField(rest), decimal_separator);

  shape_->padfX[0] = file_y;
  shape_->padfY[0] = file_x;
  shape_->padfZ[0] = height;
  shape_->padfM[0] = 0.0;
  SHPComputeExtents(shape_.get());
  OutputLayer& layer = layers_.PointLayer;
  layers_.AppendShape(layer, shape_.get());

  layer.Row.SetInteger(0, number);
  layer.Row.SetString(1, name);
  layer.Row.SetDouble(2, file_x);
  layer.Row.SetDouble(3, file_y);
  layer.Row.SetDouble(4, height);
  layer.Row.WriteTo(layer.TableHandle, layer.RowCount);
  ++layer.RowCount;
  layers_.ThrowIfWriteFailed();
}

}  // namespace vastrel
