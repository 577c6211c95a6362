#include "gfx3d/fade.h"

namespace { u32 gClear = 0x80000000u; }
void fadeInit() {}
void fadeResetClearColor() { gClear = 0x80000000u; }  // (0, 0, 0, 0x80)
void fadeApplyClearColor() {}
void fadeRequestTask() {}
void fadeOverlayTask() {}
u32 fadeClearColor() { return gClear; }

namespace { int gFadeDirection = -1; }  // -1: no request
int fadeRequest(int direction, int step) {
    (void)step;
    gFadeDirection = direction ? 1 : 0;
    return 1;
}
int fadeIsPictureClear() { return gFadeDirection != 1; }
void fadeResetRequest() { gFadeDirection = -1; }
int fadeRequestIdle() { return 1; }
int fadeInFinished() { return gFadeDirection == 0; }
