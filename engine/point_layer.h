// Writes the survey points of the second pass to the point layer.
#pragma once

#include <string_view>

#include "engine/output_layers.h"
#include "engine/shape_object.h"

namespace vastrel {

class PointWriter {
 public:
  explicit PointWriter(OutputLayerSet& layers);

  // Writes one "A01" record (`rest` is the line behind its record code) as
  // a 3-D point (x = the file's Y, y = its X, z = height, m = 0) and its row
  // of number, name, X, Y and Z. Every field converts before anything is
  // written.
  void WritePoint(std::string_view rest, char decimal_separator);

 private:
  OutputLayerSet& layers_;
  // One point object serves every record: only its coordinates change.
  ShapeObjectPtr shape_;
};

}  // namespace vastrel
