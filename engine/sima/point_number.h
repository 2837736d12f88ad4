// The numbers that name survey points in "A01" and "B01" records.
#pragma once

#include <cstdint>

namespace vastrel {

constexpr int32_t kLargestPointNumber = 999'999;

[[noreturn]] void ThrowPointNumberOutOfRange(int32_t number);

// Raises EConvertError "点番号 N は範囲外です (1 から 999999 まで)" for a
// number outside 1 to 999,999.
inline void CheckPointNumber(int32_t number) {
  if (number < 1 || number > kLargestPointNumber) ThrowPointNumberOutOfRange(number);
}

}  // namespace vastrel
