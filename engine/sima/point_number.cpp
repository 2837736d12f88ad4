/*
 * Formats the out-of-range message out of line, so the inlined check holds no string building.
 */
#include "engine/sima/point_number.h"

#include <string>

#include "engine/failures.h"

namespace vastrel {

void ThrowPointNumberOutOfRange(int32_t number) {
  throw EConvertError("点番号 " + std::to_string(number) + " は範囲外です (1 から " +
                      std::to_string(kLargestPointNumber) + " まで)");
}

}  // namespace vastrel
