// Save-data screens (overlay 25, area 2).
#pragma once

#include "console/types.h"

inline constexpr s32 kMcoOverlay = 25;
inline constexpr s32 kMcoArea = 2;
// Steps the dialog shows before it ends.
inline constexpr u32 kMcoDialogSteps = 3;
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
