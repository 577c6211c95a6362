// Match runtime services: appearance events, the two team flag words, the
// match-frame hook table, frame pacing and the match's elapsed time.
#pragma once

#include "console/types.h"

// ---- appearance events
void mchAppearanceSync(u32 actor, u32 t);
void mchAppearanceSyncNow(u32 actor);
void mchAppearanceSyncAll();
void mchRecordAppearanceEvent(u32 actor, u32 type);
void mchResetAppearance();
void mchResetEventTimes(u32 side, u32 slot);

// ---- flag words (in the game work block)
void mchSetFlagWord(u32 team, u32 value);
void mchSetFlagWordAll(u32 team, int flag);
void mchSetFlagBit(u32 team, u32 bit, int flag);
u32 mchTestFlagBit(u32 team, u32 bit);
int mchActorFlagTest(u32 actor);

// ---- frame hooks: six slots, never null
using MchFrameHook = s32 (*)(u32, u32);
inline constexpr int kMatchFrameHooks = 6;
MchFrameHook* mchGetFrameHooks();
s32 mchHookNone(u32, u32);
s32 mchHookTrue(u32, u32);
s32 mchCallHook5(u32 a, u32 b);

// ---- pacing and elapsed time, on the kernel clock in milliseconds
struct FramePacing {
    f32 frameLag;
    u32 lastFrameMs;
    s32 pacedFrames;
    s32 measuredFps;
    u32 fpsMarkMs;
};
FramePacing* mchFramePacing();
u32 mchClockMs();
// Replaces the clock (tests step it); null goes back to the kernel's.
using MchClock = u32 (*)();
void mchSetClock(MchClock clock);
void mchMeasureFrameLag();
void mchSetStartMark(u32 ms);
u32 mchGetElapsedTime();
void mchUpdateElapsedTime();
int mchNetStampElapsed();
