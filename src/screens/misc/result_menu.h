// The resident driver of the result screen between periods and at the end of
// a match: play frozen, the Now-Loading picture, the result overlay's pages,
// then the next period or the way out of the match.
#pragma once

#include "console/types.h"

inline constexpr s32 kResultOverlay = 32;
inline constexpr s32 kInMatchScreenOverlay = 33;
// After this many frames of a network request the result goes on without it.
inline constexpr u32 kResultNetWaitFrames = 600;

s8& resultPhase();
// The driver's steps others watch: the page is up, play is being given back,
// the match is being left.
inline constexpr s16 kResultPageUp = 4;
inline constexpr s16 kResultBackToPlay = 6;
inline constexpr s16 kResultLeaving = 8;
s16 resultStep();
u32 resultJob();   // the network library's result job while the result runs, 0 none
u8 resultOnlineAtStart();

void Resultsetup();
int ResultMain(void* work);
void ResultTerm();
int ResultIsFinal();
void ResultNextPeriod();
void ResultNop();

// The program's screen transition and match-step reset, installed at start-up.
struct ResultProgramHooks {
    int (*transition)(int direction, int speed);
    void (*resetMatchStep)();
};
void resultSetProgramHooks(const ResultProgramHooks& hooks);
int resultTransition(int direction, int speed);   // 1 without a hook

// Tests: a fresh driver; a driver standing at a step.
void resultResetForTest();
void resultStepSetForTest(s16 step);
