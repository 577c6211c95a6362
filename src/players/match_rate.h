// The match frame rate with the values derived from it, and the ball's touch
// records.
#pragma once

#include "console/types.h"
#include "matchview/frame_rate.h"

struct MatchRateValues {
    s32 fps;             // 60, 50, 30 or 15
    f32 frameFactor;     // 60 / fps
    f32 ticksPerFrame;   // 256 x fps / 60
    f32 dragK;           // the flight constants
    f32 liftL;
    f32 flightC;
};

const MatchRateValues* mchRateValues();
f32 mchFrameFactor();

// Touch records of the ball, newest first.
void balRecordTouch(u32 kind);
void mchClearTouchHistory();
void balClearKindHistory();

// 3 x 30340-scale percentages.
s32 mchPercentOf30340(s32 a);
s32 mchFromPercentOf30340(s32 p);
