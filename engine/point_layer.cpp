#include "engine/point_layer.h"

#include <memory>

#include "engine/dbf_cells.h"
#include "engine/fields.h"
#include "engine/numbers.h"

namespace vastrel {
namespace {

struct ShapeDeleter {
  void operator()(SHPObject* shape) const { SHPDestroyObject(shape); }
};

}  // namespace

void WritePoint(std::string_view rest, OutputLayerSet& layers, char decimal_separator) {
  const int32_t number = ParseInteger(SplitField(rest));
  const std::string_view name = SplitField(rest);
  double file_x = ParseCoordinate(SplitField(rest), decimal_separator);
  double file_y = ParseCoordinate(SplitField(rest), decimal_separator);
  double height = ParseCoordinate(SplitField(rest), decimal_separator);
  double measure = 0.0;

  // Map x is the file's Y value, map y its X value.
  std::unique_ptr<SHPObject, ShapeDeleter> shape(SHPCreateObject(
      SHPT_POINTZ, -1, 0, nullptr, nullptr, 1, &file_y, &file_x, &height, &measure));
  OutputLayer& layer = layers.PointLayer;
  layers.AppendShape(layer, shape.get());

  const int row = layer.RowCount;
  WriteIntegerCell(layer.TableHandle, row, 0, number);
  DBFWriteStringAttribute(layer.TableHandle, row, 1, layers.CellText(name));
  WriteDoubleCell(layer.TableHandle, row, 2, file_x);
  WriteDoubleCell(layer.TableHandle, row, 3, file_y);
  WriteDoubleCell(layer.TableHandle, row, 4, height);
  ++layer.RowCount;
  layers.ThrowIfWriteFailed();
}

}  // namespace vastrel
