// Equality of the 48-byte player keys: 12 bytes, then two UCS-2 names that
// share the remaining 36 bytes, compared as text.
#pragma once

#include "console/types.h"

inline constexpr u32 kDbKeySize = 48;
int dbKeyEquals(const u8* a, const u8* b);
