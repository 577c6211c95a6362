// The frame cycle of the display core: GU start-up, the 3D frame start, the
// end of frame with its vblank wait, swap and clear, and the screen size.
#pragma once

#include "console/types.h"
#include "gfx3d/busy_indicator.h"
#include "gfx3d/display_core.h"

// EDRAM layout, offsets from the EDRAM base; every buffer 512 pixels wide, 16-bit pixels.
inline constexpr u32 kGfxFrameBufferA = 0x00000;
inline constexpr u32 kGfxFrameBufferB = 0x44000;
inline constexpr u32 kGfxDepthBuffer = 0x88000;
inline constexpr u32 kGfxVramPool = 0xcc000;

void gfxInit();
void gfxFrameStartTask();   // task, priority 3
void gfxEmptyTask();        // task, priority 24
// End of frame: indicators, vblank wait (two for a frame with a simulation step), swap, clear.
void gfxEndFrame(int is3dOn);
void gfxSwapBuffers();
void gfxWaitVblankSwap();
void gfxClearScreen(u32 colour);
void gfxSync();
void gfxSetClearAlpha(u32 r, u32 g, u32 b, u32 a);
void gfxSetEndFrameHook(void (*fn)());
void gfxRequestTwoVblankFrame();
// A match step begins: the step flag is set and the stick state starts afresh.
void gfxStepBegin();
u32 gfxStepFlag();

int gfxGetScreenWidth();
int gfxGetScreenHeight();
void gfxSetDisplayParam(int v);  // 0 is stored as 1
int gfxGetDisplayParam();
void gfxEmptyHook(int v);
void gfxEmptyHook2(int v);
int gfxStubZero1();
int gfxStubZero2();
int gfxStubZero3();

// The fog colour word of this frame (r | g << 8 | b << 16) the renderer sends.
u32 gfxFrameFogColour();
u32 gfxClearWord();
// Console addresses of the frame buffer shown and the one drawn into.
u32 gfxDisplayBufferAddr();
u32 gfxDrawBufferAddr();

// Host side: frames ended, and the swap and clear lists sent since gfxInit.
u32 gfxEndFrameCount();
struct GfxFrameCounts {
    u32 swapLists;
    u32 clearLists;
};
GfxFrameCounts gfxFrameCounts();
