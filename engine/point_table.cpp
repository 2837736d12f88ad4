#include "engine/point_table.h"

#include "engine/failures.h"
#include "engine/zeroed_pages.h"

namespace vastrel {
constexpr size_t kEntryBytes = size_t{PointTable::kCapacity} * sizeof(PointEntry);
constexpr size_t kStoredWords = (size_t{PointTable::kCapacity} + 63) / 64;
constexpr size_t kTableBytes = kEntryBytes + kStoredWords * sizeof(uint64_t);
static_assert(kEntryBytes % alignof(uint64_t) == 0);

void PointTable::Release::operator()(PointEntry* block) const {
  FreeZeroedPages(block, kTableBytes);
}

PointTable::PointTable() {
  // Fresh pages are zero and cost no memory until touched; lots look points
  // up all over the table.
  void* block = AllocateZeroedPages(kTableBytes);
  if (block == nullptr) throw EOutOfMemory();
  entries_.reset(static_cast<PointEntry*>(block));
  stored_ = reinterpret_cast<uint64_t*>(static_cast<char*>(block) + kEntryBytes);
}

}  // namespace vastrel
