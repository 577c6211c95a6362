/*
 * Relocates a checked file block in place, using a temporary copy that is freed before returning.
 */
#include "gfx2d/file_reloc.h"

#include "runtime/heap.h"

RelocResult relocateCheckedCopy(void* data, u32 size, int (*check)(const void*, u32),
                                void (*relocateFrom)(void*, const void*)) {
    // Offsets are trusted only once the whole file was walked.
    if (!check(data, size)) return RelocResult::damaged;
    void* copy = memAllocAny(size);
    // The block has not been relocated yet, so its offsets are still plain.
    if (!copy) return RelocResult::noMemory;
    memcpy(copy, data, size);
    relocateFrom(data, copy);
    memFree(copy);
    return check(data, size) ? RelocResult::ok : RelocResult::damaged;
}
