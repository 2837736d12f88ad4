#include "engine/point_table.h"

#include <sys/mman.h>

#include "engine/failures.h"

namespace vastrel {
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

}  // namespace vastrel
