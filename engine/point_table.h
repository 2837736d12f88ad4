// The coordinates of every survey point of one run, found by point number.
//
// The first pass stores each "A01" record; lots look their vertices up in
// the second pass. Numbers index the table directly: 1 to 999,999.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace vastrel {

struct PointEntry {
  double MapX;  // the file's Y value
  double MapY;  // the file's X value
  double Height;
};

class PointTable {
 public:
  static constexpr int32_t kCapacity = 999'999;

  // Reserves the whole table in one zero-filled block, so a point that no
  // record stored reads as 0, 0, 0. Raises EOutOfMemory.
  PointTable();

  // Each raises EConvertError for a number outside 1 to 999,999.
  static void CheckNumber(int32_t number) {
    if (number < 1 || number > kCapacity) ThrowOutOfRange(number);
  }
  void Store(int32_t number, const PointEntry& entry);
  const PointEntry& Lookup(int32_t number) const;
  // True when a record stored the point.
  bool Holds(int32_t number) const;

 private:
  [[noreturn]] static void ThrowOutOfRange(int32_t number);

  struct Release {
    void operator()(PointEntry* block) const;
  };
  std::unique_ptr<PointEntry[], Release> entries_;
  uint64_t* stored_;  // one bit a point, in the same block after the entries
};

struct StoredPoint {
  int32_t number;
  bool replaced;  // an earlier record stored the same number
};

// Stores the point of one "A01" record (ReadPointRecord); the entry changes
// only when every field converted.
StoredPoint StorePoint(std::string_view rest, PointTable& table);

}  // namespace vastrel
