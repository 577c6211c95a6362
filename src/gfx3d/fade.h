// Screen fades: the overlay that covers the whole frame with a colour, the
// polled fade requests of the game modes, and the clear colour of the frame end.
#pragma once

#include "console/types.h"

struct FadeOverlay {
    u32 state;      // 0 covered, 1 fading in, 2 clear, 3 fading out, 4 fixed level, 5 hold clear, 6 hold covered
    f32 level;      // 0 covered .. 128 fully visible
    u32 frames;
    u32 count;
    u32 colour[3];  // r, g, b 0..255
    u16 auxValue;
};

struct FadeRequest {
    s32 direction;  // 1 fade the picture out, 0 in
    u32 state;      // 0 idle, 1 running, 2 finished
    s16 amount;     // 0 visible .. 255 covered
    u8 step;
};

void fadeStartIn(u32 frames);
void fadeStartOut(u32 frames, int ignored, u32 r, u32 g, u32 b);
void fadeSetLevel(f32 x);
int fadeIsSettled();
int fadeIsClearState();
void fadeSetAux(u16 v);
void fadeStep();
void fadeDrawOverlay();
void fadeOverlayTask();   // task, priority 27
FadeOverlay& fadeOverlay();

// Polled: 1 once the fade in that direction has finished.
int fadeRequest(int direction, int step);
void fadeRequestTask();   // task, priority 23
void fadeResetRequest();
int fadeRequestIdle();
int fadeInFinished();
int fadeIsPictureClear();
void fadeInit();
const FadeRequest& fadeRequestState();

void fadeSetClearColor(u32 r, u32 g, u32 b, u32 a);
void fadeResetClearColor();
void fadeApplyClearColor();
