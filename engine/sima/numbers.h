// The two number conversions of SIMA fields, with their exact acceptance
// rules. Neither allocates for an ordinary field.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/text/decimal_text.h"

namespace vastrel {

// The 32-bit integer that `field` denotes: leading spaces, then an optional
// sign and decimal digits, or a hexadecimal prefix ("$", "x", "X", "0x",
// "0X") and at most eight significant hex digits, then nothing. The text is
// read up to its first NUL. Raises EConvertError "'%s' は整数ではありません"
// with the field as cut (up to a NUL).
int32_t ParseInteger(std::string_view field);

// The double that `field` denotes after TrimBlanks; 0.0 when that is empty.
// The decimal separator is '.', whatever the locale.
// Raises EConvertError "'%s' は浮動小数点数ではありません" with the trimmed
// field, or EOverflow when the value is beyond the double range but within
// the 80-bit extended range.
double ParseCoordinate(std::string_view field);

// The same, also giving the trimmed field as `text`, with its digits' places
// when it is a plain decimal whose digits, read as one integer, are within
// 2^53 (at most 16 of them).
double ParseCoordinate(std::string_view field, DecimalText& text);

}  // namespace vastrel
