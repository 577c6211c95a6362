// The texture code's neighbours, for the fuzz targets that load textures:
// the heap is a bump pool over console memory, the cache write-back and the
// GU's texture state do nothing. One target includes this once.
#pragma once

#include "runtime/heap.h"
#include "fuzz_console.h"

namespace fuzz {
inline BumpPool gPool{0x09000000, 0x09F00000};
inline void* bump(u32 size) { return gPool.take(size); }
}  // namespace fuzz

void* memCalloc(HeapId, u32 count, u32 size) { return fuzz::gPool.takeZeroed(count, size); }
void* memAllocAny(u32 size) { return fuzz::bump(size); }
s32 memFree(void*) { return 0; }
HeapId memGetCurrentHeap() { return 1; }
void sceKernelDcacheWritebackAll() {}
void sceGuTexMode(int, int, int, int) {}
void sceGuTexImage(int, int, int, int, const void*) {}
void sceGuClutMode(unsigned int, unsigned int, unsigned int, unsigned int) {}
void sceGuClutLoad(int, const void*) {}
