// The two number conversions of SIMA fields, with their exact acceptance
// rules. Neither allocates unless it fails.
#pragma once

#include <cstdint>
#include <string_view>

namespace vastrel {

// The 32-bit integer that `field` denotes: leading spaces, then an optional
// sign and decimal digits, or a hexadecimal prefix ("$", "x", "X", "0x",
// "0X") and at most eight significant hex digits, then nothing. The text is
// read up to its first NUL. Raises EConvertError "'%s' は整数ではありません"
// with the field as cut.
int32_t ParseInteger(std::string_view field);

// The double that `field` denotes after TrimBlanks; 0.0 when that is empty.
// `decimal_separator` is the separator of the user's regional settings.
// Raises EConvertError "'%s' は浮動小数点数ではありません" with the trimmed
// field, or EOverflow when the value is beyond the double range but within
// the 80-bit extended range.
double ParseCoordinate(std::string_view field, char decimal_separator);

// The first byte of the decimal separator of the current LC_NUMERIC locale.
char CurrentDecimalSeparator();

}  // namespace vastrel
