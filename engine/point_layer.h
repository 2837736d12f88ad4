// Writes the survey points of the second pass to the layer sink.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/layer_sink.h"

namespace vastrel {

class PointWriter {
 public:
  // `sink` must outlive the writer.
  explicit PointWriter(LayerSink& sink) : sink_(sink) {}

  // Hands one "A01" record (`rest` is line `line_number` behind its record
  // code) to the sink as a point. Every field converts before anything is
  // handed over.
  void WritePoint(std::string_view rest, int64_t line_number);

 private:
  LayerSink& sink_;
};

}  // namespace vastrel
