// The debug-LED word: a few states mirrored on the general-purpose output port.
// Bits: 0 failed allocation, 1 failed cleared allocation, 2 failed aligned
// allocation, 5 packed file being expanded, 7 inside the game-flow step.
#pragma once

#include "console/types.h"

void dbgSetLed(u32 bits);  // stores the word and sends its low 8 bits to the port
u32 dbgGetLed();
u8 dbgLedPort();            // what the port shows
