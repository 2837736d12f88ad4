// The first pass's handler of an "A01" record: the point goes into the
// point table.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/point_table.h"

namespace vastrel {

struct StoredPoint {
  int32_t number;
  bool replaced;  // an earlier record stored the same number
};

// Stores the point of one "A01" record (ReadPointRecord); the entry changes
// only when every field converted.
StoredPoint StorePoint(std::string_view rest, PointTable& table);

}  // namespace vastrel
