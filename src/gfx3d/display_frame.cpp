#include "gfx3d/display_frame.h"

#include "console/display.h"
#include "runtime/platform.h"

namespace {
int gInitDone = 0;
int gFallbackArea = 0;
int gDisplayParam = 1;
int gResume = 0;
u32 gEndFrames = 0;
}  // namespace

void gfxInit() {
    gInitDone = 1;
    if (gfxGetVolatileState() != 2) gfxVolatileAcquire();
}
void gfxSetFallbackArea(int area) { gFallbackArea = area; }
int gfxGetFallbackArea() { return gFallbackArea; }
void gfxSetDisplayParam(int v) { gDisplayParam = v ? v : 1; }
int gfxGetDisplayParam() { return gDisplayParam; }
int gfxGetScreenWidth() { return 480; }
int gfxGetScreenHeight() { return 272; }
void gfxResumeBegin() { gResume = 1; }
void gfxResumeEnd() { gResume = 0; }
int gfxResumeIndicator() { return gResume; }
int gfxListIsReady() { return gInitDone && gfxGetVolatileState() != 0 ? 1 : 0; }
void gfxListResetFrame() {}
void gfxFrameStartTask() {}
void gfxEmptyTask() {}

void gfxEndFrame(int) {
    sceDisplayWaitVblankStartCB();
    ++gEndFrames;
    pltPadStickArm();
}
u32 gfxEndFrameCount() { return gEndFrames; }
