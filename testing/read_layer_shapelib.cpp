// ReadLayer() on Linux: through shapelib, which the engine's writer follows
// byte for byte but shares no code with.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <memory>

#include "testing/layer.h"
#include "testing/scratch_files.h"

namespace vastrel::testing {

// A file that cannot be opened or a shape that cannot be read fails the test without throwing, and
// the layer is returned with what it holds so far.
Layer ReadLayer(const std::string& base) {
  Layer layer;
  // shapelib's own close functions are the deleters, so the early returns close both files too;
  // they are not called for a null handle.
  std::unique_ptr<SHPInfo, void (*)(SHPHandle)> shapes(SHPOpen((base + ".shp").c_str(), "rb"),
                                                       SHPClose);
  std::unique_ptr<DBFInfo, void (*)(DBFHandle)> table(DBFOpen((base + ".dbf").c_str(), "rb"),
                                                      DBFClose);
  if (!shapes || !table) {
    ADD_FAILURE() << "cannot open layer " << base;
    return layer;
  }
  int count = 0;
  SHPGetInfo(shapes.get(), &count, &layer.shape_type, nullptr, nullptr);
  for (int i = 0; i < count; ++i) {
    const std::unique_ptr<SHPObject, void (*)(SHPObject*)> object(SHPReadObject(shapes.get(), i),
                                                                  SHPDestroyObject);
    if (!object) {
      ADD_FAILURE() << "cannot read shape " << i << " of " << base;
      return layer;
    }
    // The two pointers bound the range of part starts to copy; a shape without parts gives an
    // empty list.
    Shape shape{.type = object->nSHPType,
                .part_starts = {object->panPartStart, object->panPartStart + object->nParts},
                .vertices = {},
                .x_min = object->dfXMin,
                .y_min = object->dfYMin,
                .x_max = object->dfXMax,
                .y_max = object->dfYMax};
    for (int v = 0; v < object->nVertices; ++v) {
      // Where shapelib gives no z or m array, the values are 0.
      shape.vertices.push_back({object->padfX[v], object->padfY[v],
                                object->padfZ ? object->padfZ[v] : 0.0,
                                object->padfM ? object->padfM[v] : 0.0});
    }
    layer.shapes.push_back(std::move(shape));
  }

  const int fields = DBFGetFieldCount(table.get());
  std::vector<int> widths;
  for (int f = 0; f < fields; ++f) {
    // One byte more than the longest name, for the terminating null.
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    int width = 0;
    DBFGetFieldInfo(table.get(), f, name, &width, nullptr);
    layer.column_names.push_back(name);
    widths.push_back(width);
  }
  for (int row = 0; row < DBFGetRecordCount(table.get()); ++row) {
    // The tuple is the whole record as stored, padding included. It lies in shapelib's own buffer,
    // so the cells are copied out before the next row is read.
    const char* tuple = DBFReadTuple(table.get(), row);
    std::vector<std::string> cells;
    size_t offset = 1;  // the deletion flag
    // Widths of 4 and 10 put the cells at offsets 1 and 5.
    for (int width : widths) {
      cells.emplace_back(tuple + offset, static_cast<size_t>(width));
      offset += static_cast<size_t>(width);
    }
    layer.cells.push_back(std::move(cells));
  }
  // The language driver is byte 29 of the table's header, taken straight from the file; at()
  // throws when the file is shorter than 30 bytes.
  layer.language_driver = static_cast<unsigned char>(ReadBytes(base + ".dbf").at(29));
  return layer;
}

}  // namespace vastrel::testing
