// The fields of an "A01" record, read the same way by both passes.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/fields.h"
#include "engine/numbers.h"
#include "engine/point_table.h"

namespace vastrel {

struct PointRecord {
  int32_t Number;
  std::string_view Name;  // as cut: blanks kept, bytes unchanged
  double X;               // the file's X value: map y
  double Y;               // the file's Y value: map x
  double Height;
  // The number and coordinate fields as cut, for messages that quote them.
  std::string_view NumberField, XField, YField, HeightField;
};

// Reads an "A01" record; `rest` is the line behind its record code, and the
// views point into it. Fields convert from left to right: raises the
// failure of the leftmost field that does not convert, or EConvertError for
// a point number outside 1 to 999,999. Inline: each pass keeps only what it
// uses.
inline PointRecord ReadPointRecord(std::string_view rest, char decimal_separator) {
  PointRecord record;
  record.NumberField = SplitField(rest);
  record.Number = ParseInteger(record.NumberField);
  PointTable::CheckNumber(record.Number);
  record.Name = SplitField(rest);
  record.XField = SplitField(rest);
  record.X = ParseCoordinate(record.XField, decimal_separator);
  record.YField = SplitField(rest);
  record.Y = ParseCoordinate(record.YField, decimal_separator);
  record.HeightField = SplitField(rest);
  record.Height = ParseCoordinate(record.HeightField, decimal_separator);
  return record;
}

}  // namespace vastrel
