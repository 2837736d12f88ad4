/*
 * Maps private anonymous memory and unmaps it by size.
 */
#include <sys/mman.h>

#include "engine/zeroed_pages.h"

namespace vastrel {

void* AllocateZeroedPages(size_t size) {
  void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap signals failure with MAP_FAILED, not null.
  if (block == MAP_FAILED) return nullptr;
  ::madvise(block, size, MADV_HUGEPAGE);
  // The block is usable even if madvise failed.
  return block;
}

void FreeZeroedPages(void* block, size_t size) { ::munmap(block, size); }

}  // namespace vastrel
