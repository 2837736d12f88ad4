// The coordinates of every survey point of one run, found by point number.
//
// The first pass stores each point (point_pass.h); lots look their
// vertices up in the second pass. Numbers index the table directly: 1 to
// 999,999 (point_number.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/sima/point_number.h"

namespace vastrel {

// Where a point lies on the map. Its height goes only to the points'
// layer, in the first pass; lots are flat shapes.
struct PointEntry {
  double MapX;  // the file's Y value
  double MapY;  // the file's X value
};

class PointTable {
 public:
  static constexpr int32_t kCapacity = kLargestPointNumber;

  // Reserves the whole table in one zero-filled block, so a point that no
  // record stored reads as 0, 0. Raises EOutOfMemory.
  PointTable();

  // Each raises EConvertError for a number outside 1 to 999,999. Inline:
  // each pass calls them for every point or vertex.
  void Store(int32_t number, const PointEntry& entry) {
    const size_t index = IndexOf(number);
    entries_[index] = entry;
    stored_[index / 64] |= uint64_t{1} << (index % 64);
  }
  const PointEntry& Lookup(int32_t number) const { return entries_[IndexOf(number)]; }
  // Starts fetching the entry of a checked `number` into the cache.
  void Prefetch(int32_t number) const { __builtin_prefetch(&entries_[IndexOf(number)]); }
  // True when a record stored the point.
  bool Holds(int32_t number) const {
    const size_t index = IndexOf(number);
    return (stored_[index / 64] >> (index % 64) & 1) != 0;
  }

 private:
  static size_t IndexOf(int32_t number) {
    CheckPointNumber(number);
    return static_cast<size_t>(number - 1);
  }

  struct Release {
    void operator()(PointEntry* block) const;
  };
  std::unique_ptr<PointEntry[], Release> entries_;
  uint64_t* stored_;  // one bit a point, in the same block after the entries
};

}  // namespace vastrel
