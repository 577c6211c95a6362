// Title screen overlay (overlay 30, area 9).
#pragma once

#include "console/types.h"

inline constexpr s32 kTtoOverlay = 30;
inline constexpr s32 kTtoArea = 9;
// Steps after which the title offers its choice unattended.
inline constexpr u32 kTtoChoiceSteps = 60;

// One pass of the title screen (once per hub pass).
void ttoStep();
// 1 when the title reports the choice `value`: the user asked to go on (START or
// CROSS pressed), or the title has waited kTtoChoiceSteps steps.
int ttoChoice(int value);
// Leaves the title screen; the next step starts a fresh wait.
void ttoLeave();
