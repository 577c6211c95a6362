// The voice clock of the voice phrase queue.
#pragma once

#include "sound/voice_queue.h"

inline u32 vcqClock() { return vcqGetClock(); }
