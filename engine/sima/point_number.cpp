/*
 * Throws the conversion error for a bad point number, quoting it and the largest allowed.
 */
#include "engine/sima/point_number.h"

#include <string>

#include "engine/failures.h"
#include "engine/messages.h"

namespace vastrel {

void ThrowPointNumberOutOfRange(int32_t number) {
  throw EConvertError(MessageText(Message::kPointNumberOutOfRange, {number, kLargestPointNumber}));
}

}  // namespace vastrel
