#include "gfx3d/fade.h"

namespace { u32 gClear = 0x80000000u; }
void fadeInit() {}
void fadeResetClearColor() { gClear = 0x80000000u; }  // (0, 0, 0, 0x80)
void fadeApplyClearColor() {}
void fadeRequestTask() {}
void fadeOverlayTask() {}
u32 fadeClearColor() { return gClear; }
