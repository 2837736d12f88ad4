// Writes the survey points of the second pass to the point layer.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/run_warnings.h"
#include "engine/shapefile/output_layers.h"
#include "engine/shapefile/shape_object.h"

namespace vastrel {

class PointWriter {
 public:
  PointWriter(OutputLayerSet& layers, RunWarnings& warnings);

  // Writes one "A01" record (`rest` is line `line_number` behind its record
  // code) as a 3-D point (x = the file's Y, y = its X, z = height, m = 0)
  // and its row of number, name, X, Y and Z. Every field converts before
  // anything is written; a value cut to fit its column is a warning.
  void WritePoint(std::string_view rest, int64_t line_number);

 private:
  OutputLayerSet& layers_;
  RunWarnings& warnings_;
  // One point object serves every record: only its coordinates change.
  ShapeObjectPtr shape_;
};

}  // namespace vastrel
