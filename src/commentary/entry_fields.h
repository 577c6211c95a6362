// Fields of a 64-byte event record, read from its type word on.
#pragma once

#include "console/types.h"

#include <cstring>

inline s32 cmtEntryWord(const u8* e, u32 at) {
    s32 v;
    std::memcpy(&v, e + at, 4);
    return v;
}
inline f32 cmtEntryReal(const u8* e, u32 at) {
    f32 v;
    std::memcpy(&v, e + at, 4);
    return v;
}
inline u16 cmtEntryHalf(const u8* e, u32 at) {
    u16 v;
    std::memcpy(&v, e + at, 2);
    return v;
}
