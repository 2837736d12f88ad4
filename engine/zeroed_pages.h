// Large blocks of memory that start as zeros and cost nothing until a page
// is touched, for tables looked up all over (point_table.h): anonymous
// pages on Linux, given large pages where the kernel has them (they save
// most TLB misses), committed virtual memory on Windows.
#pragma once

#include <cstddef>

namespace vastrel {

// A page-aligned block of `size` bytes; null when the system refuses it.
void* AllocateZeroedPages(size_t size);

// Gives back a block of AllocateZeroedPages(size).
void FreeZeroedPages(void* block, size_t size);

}  // namespace vastrel
