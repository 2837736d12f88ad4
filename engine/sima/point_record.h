// The fields of an "A01" record, read the same way by both passes.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/failures.h"
#include "engine/sima/fields.h"
#include "engine/sima/numbers.h"
#include "engine/sima/point_number.h"
#include "engine/text/decimal_text.h"

namespace vastrel {

struct PointRecord {
  int32_t Number;
  std::string_view Name;  // as cut: blanks kept, bytes unchanged
  double X;               // the file's X value: map y
  double Y;               // the file's Y value: map x
  double Height;
  // The number and coordinate fields as cut, for messages that quote them.
  std::string_view NumberField, XField, YField, HeightField;
  // The coordinates' texts as read, for cells made from them.
  DecimalText XText, YText, HeightText;
  std::string_view AfterHeight;  // the line behind the height field
};

// Reads an "A01" record; `fields` are those behind its record code, and the
// views point into its line. Fields convert from left to right: raises the
// failure of the leftmost field that does not convert, or EConvertError for
// a point number outside 1 to 999,999, named after the field ("A01 の X").
// Inline: each pass keeps only what it uses.
inline PointRecord ReadPointRecord(FieldCursor fields) {
  PointRecord record;
  record.NumberField = fields.Next();
  record.Number = ReadField(Message::kPointNumberField, [&] {
    const int32_t number = ParseInteger(record.NumberField);
    CheckPointNumber(number);
    return number;
  });
  record.Name = fields.Next();
  record.XField = fields.Next();
  record.X = ReadField(Message::kPointXField,
                       [&] { return ParseCoordinate(record.XField, record.XText); });
  record.YField = fields.Next();
  record.Y = ReadField(Message::kPointYField,
                       [&] { return ParseCoordinate(record.YField, record.YText); });
  record.HeightField = fields.Next();
  record.Height = ReadField(Message::kPointHeightField,
                            [&] { return ParseCoordinate(record.HeightField, record.HeightText); });
  record.AfterHeight = fields.Rest();
  return record;
}

}  // namespace vastrel
