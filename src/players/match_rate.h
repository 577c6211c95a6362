// The match frame rate with the values derived from it, the phase start's
// wait, and the records of who holds and touches the ball.
#pragma once

#include "console/types.h"
#include "matchview/frame_rate.h"

struct MatchActor;

struct MatchRateValues {
    s32 fps;             // 60, 50, 30 or 15
    f32 frameFactor;     // 60 / fps
    f32 ticksPerFrame;   // 256 x fps / 60
    f32 dragK;           // the flight constants
    f32 liftL;
    f32 flightC;
};

// Rate type 1 runs at 50 fps, 2 at 30, 3 at 15, any other at 60.
void mchSetFrameRate(int type);
int mchGetFrameRate();               // frames per second
// Type 1 runs at 50 fps, every other type at 30; the type itself is kept.
void mchSetFrameRateType(int type);
int mchGetFrameRateType();
const MatchRateValues* mchRateValues();
f32 mchFrameFactor();

// The four-step wait at the start of a match phase.
void mchClearPhaseCounter();
void mchPhaseStartStep(s32 argument);
int mchGameModeClass();              // 0 for game modes 0, 5, 7 and 8, else 2

// Holder history (newest first) and the ball's touch records.
void mchClearTouchHistory();
void mchSaveHolder();
void mchPushHolder(u8 actor);
void balClearKindHistory();
void balRecordTouch(u32 kind);
int balMayTake(const MatchActor* a);
int pmdIsSpecialMotion(const MatchActor* a);
void balResetAt(f32 x, f32 z);
void mchShiftFlagByte();

// 30340-scale percentages.
s32 mchPercentOf30340(s32 a);
s32 mchFromPercentOf30340(s32 p);
