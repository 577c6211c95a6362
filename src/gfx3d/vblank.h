// Functions run at every vertical blank, in the interrupt: short, never waiting.
#pragma once

#include "console/types.h"

using VblCallback = void (*)(u32 userData);
inline constexpr int kVblSlots = 9;

void vblInit();
// 0 when placed in the first free slot, 1 when all are taken.
int vblAdd(VblCallback fn, u32 userData);
void vblDispatch();
void vblInstall();
void vblRemove();
int vblGetVcount();
