// Relocating a 2D resource file in place: its offsets become addresses by
// adding the block's own address. The walk reads every offset and count from
// a source (the block itself or a copy of it) and writes to the block, so a
// word relocated earlier never changes what is walked later.
#pragma once

#include "console/types.h"

#include <cstdint>
#include <cstring>

struct RelocWalk {
    const u8* src;
    u8* dst;
    u32 base;

    RelocWalk(void* data, const void* source)
        : src(static_cast<const u8*>(source)), dst(static_cast<u8*>(data)), base(u32(uintptr_t(data))) {}

    u32 word(u32 o) const {
        u32 v;
        memcpy(&v, src + o, 4);
        return v;
    }
    // A word as a file offset, whether it was relocated already or not.
    u32 off(u32 v) const { return v > base ? v - base : v; }
    // Relocates the word at file offset `o`; zero stays null.
    void put(u32 o) const {
        u32 v = word(o);
        if (v != 0 && v <= base) v += base;
        memcpy(dst + o, &v, 4);
    }
};

enum class RelocResult { ok, damaged, noMemory };

// Checks the file, relocates it walking a copy, and checks it again: tables
// that overlap in a damaged file can neither steer the walk with words it
// already relocated nor slip through reading differently once relocated.
RelocResult relocateCheckedCopy(void* data, u32 size, int (*check)(const void*, u32),
                                void (*relocateFrom)(void*, const void*));
