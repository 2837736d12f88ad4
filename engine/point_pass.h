// What the first pass does with an "A01" record: the point goes into the
// point table and, once its name is known to read right, to the layer sink.
#pragma once

#include <cstdint>

#include "engine/layer_sink.h"
#include "engine/point_table.h"
#include "engine/sima/line_place.h"
#include "engine/sima/point_record.h"

namespace vastrel {

// Stores the point of `record` in `table`; true when an earlier record
// stored the same number. Inline: it runs for every point.
inline bool StorePoint(const PointRecord& record, PointTable& table) {
  const bool replaced = table.Holds(record.Number);
  table.Store(record.Number, {.MapX = record.Y, .MapY = record.X});
  return replaced;
}

// Hands the point of `record`, read from the line at `place`, to `sink`.
inline void WritePoint(const PointRecord& record, const LinePlace& place, LayerSink& sink) {
  sink.AddPoint({.number = record.Number,
                 .name = record.Name,
                 .x = record.X,
                 .y = record.Y,
                 .z = record.Height,
                 .line_number = place.number,
                 .line_start = place.start,
                 .number_text = record.NumberField,
                 .x_text = record.XText,
                 .y_text = record.YText,
                 .z_text = record.HeightText});
}

}  // namespace vastrel
