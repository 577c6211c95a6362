// The display core's volatile-memory state, as the loader and the data install
// see it.
#pragma once

#include "console/types.h"

// 0 released, 1 running on the fallback buffers, 2 volatile memory held.
s8 gfxGetVolatileState();
// 1 while the volatile memory is lent to a system utility.
int gfxIsVolatileLent();
void gfxVolatileRelease(int lent);
void gfxVolatileAcquire();
