#include "gfx2d/char_flags.h"

namespace { u32 gRanges = 0; }
void cflgSet(int, u32 first, u32 last, u32) {
    if (first <= last) gRanges++;
}
u32 cflgRangeCount() { return gRanges; }
