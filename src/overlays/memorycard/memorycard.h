// Save-data screens (overlay 25, area 2).
#pragma once

#include "console/types.h"

inline constexpr s32 kMcoOverlay = 25;
inline constexpr s32 kMcoArea = 2;
// Steps the dialog shows before it carries out its request (and at most
// those its window may take to open), steps a window then keeps the outcome
// up to be read, and the most steps a dialog shows.
inline constexpr u32 kMcoActSteps = 3;
inline constexpr u32 kMcoOpenSteps = 30;
inline constexpr u32 kMcoOutcomeSteps = 60;
inline constexpr u32 kMcoDialogSteps = kMcoActSteps + kMcoOpenSteps + kMcoOutcomeSteps;
// The side select's settings load and the result a load that went through leaves.
inline constexpr u32 kMcoKindSideSettings = 68;
inline constexpr u32 kMcoResultLoaded = 5;

int mcoFlagA();  // read before the dialog; also the heap-7 layout flag
int mcoFlagB();
void mcoBegin();
void mcoOpen();
// One frame of the dialog; 1 when the dialog has ended on this or an earlier step.
int mcoStep();
void mcoEnd();
void mcoHook();  // called while the save job waits
