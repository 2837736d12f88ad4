/*
 * Reserves and commits each block in one VirtualAlloc call.
 */
#include <windows.h>

#include "engine/zeroed_pages.h"

namespace vastrel {

void* AllocateZeroedPages(size_t size) {
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

// MEM_RELEASE demands size 0 and frees the whole reservation.
void FreeZeroedPages(void* block, size_t) { VirtualFree(block, 0, MEM_RELEASE); }

}  // namespace vastrel
