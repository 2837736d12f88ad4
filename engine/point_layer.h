// Writes the survey points of the second pass to the point layer.
#pragma once

#include <string_view>

#include "engine/output_layers.h"

namespace vastrel {

// Writes one "A01" record (`rest` is the line behind its record code) as a
// 3-D point and its row of number, name, X, Y and Z. Every field converts
// before anything is written.
void WritePoint(std::string_view rest, OutputLayerSet& layers, char decimal_separator);

}  // namespace vastrel
