/*
 * Keeps a tick count that vcqTick advances and vcqClock returns.
 */
#include "sound/voice_clock.h"

namespace { u32 gClock = 0; }
void vcqTick() { ++gClock; }
u32 vcqClock() { return gClock; }
