#include "engine/point_table.h"

#include <sys/mman.h>

#include <string>

#include "engine/failures.h"
#include "engine/sima/point_record.h"

namespace vastrel {
namespace {

size_t IndexOf(int32_t number) {
  PointTable::CheckNumber(number);
  return static_cast<size_t>(number - 1);
}

}  // namespace

constexpr size_t kEntryBytes = size_t{PointTable::kCapacity} * sizeof(PointEntry);
constexpr size_t kStoredWords = (size_t{PointTable::kCapacity} + 63) / 64;
constexpr size_t kTableBytes = kEntryBytes + kStoredWords * sizeof(uint64_t);
static_assert(kEntryBytes % alignof(uint64_t) == 0);

void PointTable::Release::operator()(PointEntry* block) const { ::munmap(block, kTableBytes); }

PointTable::PointTable() {
  // Fresh anonymous pages are zero and cost no memory until touched. Lots
  // look points up all over the table: large pages save most TLB misses.
  void* block =
      ::mmap(nullptr, kTableBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw EOutOfMemory();
  ::madvise(block, kTableBytes, MADV_HUGEPAGE);
  entries_.reset(static_cast<PointEntry*>(block));
  stored_ = reinterpret_cast<uint64_t*>(static_cast<char*>(block) + kEntryBytes);
}

void PointTable::ThrowOutOfRange(int32_t number) {
  throw EConvertError("点番号 " + std::to_string(number) + " は範囲外です (1 から " +
                      std::to_string(kCapacity) + " まで)");
}

void PointTable::Store(int32_t number, const PointEntry& entry) {
  const size_t index = IndexOf(number);
  entries_[index] = entry;
  stored_[index / 64] |= uint64_t{1} << (index % 64);
}

const PointEntry& PointTable::Lookup(int32_t number) const { return entries_[IndexOf(number)]; }

bool PointTable::Holds(int32_t number) const {
  const size_t index = IndexOf(number);
  return (stored_[index / 64] >> (index % 64) & 1) != 0;
}

StoredPoint StorePoint(std::string_view rest, PointTable& table) {
  const PointRecord record = ReadPointRecord(rest);
  const bool replaced = table.Holds(record.Number);
  table.Store(record.Number, {.MapX = record.Y, .MapY = record.X, .Height = record.Height});
  return {record.Number, replaced};
}

}  // namespace vastrel
