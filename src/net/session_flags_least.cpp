/*
 * Holds two flag bytes in static memory, zero until first set.
 */
#include "net/session_flags_least.h"

namespace {
u8 gFlags[2] = {};
}  // namespace

const u8* sessDataFlags() { return gFlags; }

void sessSetDataFlags(u8 first, u8 second) {
    gFlags[0] = first;
    gFlags[1] = second;
}
