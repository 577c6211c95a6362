// Result overlay (overlay 32, area 9): the page between periods and at full
// time with both names, the score and each goal's scorer and minute. It goes
// on by itself after a hold, or at once on CROSS.
#pragma once

#include "console/types.h"

inline constexpr s32 kRsoOverlay = 32;
inline constexpr s32 kRsoArea = 9;
inline constexpr u32 kRsoHoldFrames = 240;

int rsoStart();        // non-zero once the page is up
int rsoStep();         // 0 wait, 1 go on, 2 leave
void rsoQuit();
int rsoIsFinished();
void rsoScreenSwitch(int on);
void rsoSideShow(int side, int on);
// Around a side select shown in the page's place: 0 hides the page, 1 hands
// it back; ready is 1 once the page is up again (at once when none was asked).
void rsoSideScreenHook(int when);
int rsoSideScreenReady();
// The page's lines as shown: 0 the title, 1 the score, then one per goal.
const char* rsoLine(u32 i);
u32 rsoLineCount();
