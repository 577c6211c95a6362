// The display core's start-up and frame side: set-up, screen size, resume
// indicator, frame display list, frame end.
#pragma once

#include "console/types.h"
#include "gfx3d/display_core.h"

void gfxInit();
void gfxSetFallbackArea(int area);
int gfxGetFallbackArea();
void gfxSetDisplayParam(int v);  // 0 is stored as 1
int gfxGetDisplayParam();
int gfxGetScreenWidth();
int gfxGetScreenHeight();
void gfxResumeBegin();
void gfxResumeEnd();
int gfxResumeIndicator();
// 1 when the frame display list exists (after gfxInit, while the volatile memory is not released).
int gfxListIsReady();
void gfxListResetFrame();   // task, priority 0
void gfxFrameStartTask();   // task, priority 3
void gfxEmptyTask();        // task, priority 24
// Vblank wait (letting callbacks run) and buffer swap; re-arms the stick buttons.
void gfxEndFrame(int on3d);
u32 gfxEndFrameCount();
