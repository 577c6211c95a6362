// What the fuzz targets share of the console: its memory mapped once per
// process, the input copied to a fixed address, a bump pool that stands in
// for the heap, and the relocate-twice walk of self-relocating files.
#pragma once

#include "console/memory.h"
#include "runtime/heap.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz {

inline void mapMemory() {
    static bool mapped = (mem::init(), true);
    (void)mapped;
}

// The real heap table with heap 1 over [base, end) as the current heap.
inline void bootHeap(u32 base, u32 end) {
    mem::init();
    memInit();
    memCreateHeap(1, base, end);
    memSetCurrentHeap(1);
}

// The input at a fixed address of console memory; the caller bounds `size`.
inline u8* placeInput(u32 at, const uint8_t* data, size_t size) {
    u8* block = mem::ptr<u8>(at);
    std::memcpy(block, data, size);
    return block;
}

// Hands out aligned blocks of [base, end) until reset; never frees.
struct BumpPool {
    u32 base, end, top;
    constexpr BumpPool(u32 b, u32 e) : base(b), end(e), top(b) {}
    void reset() { top = base; }
    void* take(u32 size, u32 align = 16) {
        const u32 at = (top + align - 1) & ~(align - 1);
        if (at < top || at > end || size > end - at) return nullptr;
        top = at + size;
        return mem::ptr<void>(at);
    }
    void* takeZeroed(u64 count, u64 size, u32 align = 16) {
        const u64 n = count * size;
        if (size && n / size != count) return nullptr;
        void* p = n > 0xFFFFFFFFu ? nullptr : take(u32(n), align);
        if (p) std::memset(p, 0, size_t(n));
        return p;
    }
};

// A file that passes `check` is relocated from the input, checked, relocated
// again from a copy of the first result and checked again: overlapping tables
// may read differently after each walk.
inline bool relocatesTwice(u8* block, const uint8_t* data, size_t size, int (*check)(const void*, u32),
                           void (*relocateFrom)(void*, const void*)) {
    if (!check(block, u32(size))) return false;
    relocateFrom(block, data);
    if (!check(block, u32(size))) return false;
    const std::vector<u8> once(block, block + size);
    relocateFrom(block, once.data());
    return check(block, u32(size));
}

}  // namespace fuzz
