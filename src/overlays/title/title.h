// Title screen overlay (overlay 30, area 9).
#pragma once

#include "console/types.h"

inline constexpr s32 kTtoOverlay = 30;
inline constexpr s32 kTtoArea = 9;
// The step (counted since the load, over every pass of the title) on which
// an unattended title offers its choice.
inline constexpr u32 kTtoChoiceSteps = 8;

// One pass of the title screen (once per hub pass).
void ttoStep();
// 1 when the title reports the choice `value`: the user asked to go on (START or
// CROSS pressed at the step), or this was the title's kTtoChoiceSteps-th step.
int ttoChoice(int value);
// Leaves the title screen; the next step asks afresh.
void ttoLeave();
