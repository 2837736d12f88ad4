/*
 * Turns one "A01" record into a point for the layer sink.
 */
#include "engine/point_layer.h"

#include "engine/sima/fields.h"
#include "engine/sima/point_record.h"

namespace vastrel {

void PointWriter::WritePoint(std::string_view rest, int64_t line_number) {
  const PointRecord point = ReadPointRecord(rest);
  // Here x stays the file's X; the swap to map axes belongs to the point table. `name` and
  // `number_text` are views into `rest`, whose buffer must live through the call.
  sink_.AddPoint({.number = point.Number,
                  .name = point.Name,
                  .x = point.X,
                  .y = point.Y,
                  .z = point.Height,
                  .line_number = line_number,
                  .number_text = point.NumberField,
                  .x_text = TrimBlanks(point.XField),
                  .y_text = TrimBlanks(point.YField),
                  .z_text = TrimBlanks(point.HeightField)});
}

}  // namespace vastrel
