#include "engine/point_table.h"

#include <sys/mman.h>

#include <string>

#include "engine/failures.h"
#include "engine/fields.h"
#include "engine/numbers.h"

namespace vastrel {
namespace {

[[noreturn]] void ThrowOutOfRange(int32_t number) {
  throw EConvertError("点番号 " + std::to_string(number) + " は範囲外です (1 から " +
                      std::to_string(PointTable::kCapacity) + " まで)");
}

size_t IndexOf(int32_t number) {
  if (number < 1 || number > PointTable::kCapacity) ThrowOutOfRange(number);
  return static_cast<size_t>(number - 1);
}

}  // namespace

constexpr size_t kTableBytes = size_t{PointTable::kCapacity} * sizeof(PointEntry);

void PointTable::Release::operator()(PointEntry* block) const { ::munmap(block, kTableBytes); }

PointTable::PointTable() {
  // Fresh anonymous pages are zero and cost no memory until touched. Lots
  // look points up all over the table: large pages save most TLB misses.
  void* block =
      ::mmap(nullptr, kTableBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw EOutOfMemory();
  ::madvise(block, kTableBytes, MADV_HUGEPAGE);
  entries_.reset(static_cast<PointEntry*>(block));
}

void PointTable::CheckNumber(int32_t number) { IndexOf(number); }

void PointTable::Store(int32_t number, const PointEntry& entry) {
  entries_[IndexOf(number)] = entry;
}

const PointEntry& PointTable::Lookup(int32_t number) const { return entries_[IndexOf(number)]; }

void StorePoint(std::string_view rest, PointTable& table, char decimal_separator) {
  const int32_t number = ParseInteger(SplitField(rest));
  SplitField(rest);  // the point name is not kept
  PointEntry entry;
  entry.MapY = ParseCoordinate(SplitField(rest), decimal_separator);
  entry.MapX = ParseCoordinate(SplitField(rest), decimal_separator);
  entry.Height = ParseCoordinate(SplitField(rest), decimal_separator);
  table.Store(number, entry);
}

}  // namespace vastrel
