// The coordinates of every survey point of one run, found by point number.
//
// The first pass stores each point (point_store.h); lots look their
// vertices up in the second pass. Numbers index the table directly: 1 to
// 999,999 (point_number.h).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/sima/point_number.h"

namespace vastrel {

struct PointEntry {
  double MapX;  // the file's Y value
  double MapY;  // the file's X value
  double Height;
};

class PointTable {
 public:
  static constexpr int32_t kCapacity = kLargestPointNumber;

  // Reserves the whole table in one zero-filled block, so a point that no
  // record stored reads as 0, 0, 0. Raises EOutOfMemory.
  PointTable();

  // Each raises EConvertError for a number outside 1 to 999,999.
  void Store(int32_t number, const PointEntry& entry);
  const PointEntry& Lookup(int32_t number) const;
  // True when a record stored the point.
  bool Holds(int32_t number) const;

 private:
  struct Release {
    void operator()(PointEntry* block) const;
  };
  std::unique_ptr<PointEntry[], Release> entries_;
  uint64_t* stored_;  // one bit a point, in the same block after the entries
};

}  // namespace vastrel
