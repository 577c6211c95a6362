// Little-endian words in offset-addressed records.
#pragma once

#include <cstring>

#include "console/types.h"

// The memcpy reads at any alignment but keeps the host's byte order, so the little-endian layout
// relies on a little-endian host.
inline u32 sbRd32(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void sbWr32(u8* p, u32 v) { std::memcpy(p, &v, 4); }
inline u16 sbRd16(const u8* p) { return u16(p[0] | p[1] << 8); }
inline void sbWr16(u8* p, u32 v) {
    p[0] = u8(v);
    p[1] = u8(v >> 8);
}
inline s32 sbRdS32(const u8* p) { return s32(sbRd32(p)); }
