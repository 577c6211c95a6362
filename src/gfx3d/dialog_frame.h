// The frame loop of a system dialog that owns the screen.
#pragma once

#include "console/types.h"

void gfxSync();                 // waits until the GE has finished every queued list
void gfxClearScreen(u32 colour);
void gfxWaitVblankSwap();       // vertical blank (callbacks run) and swap
