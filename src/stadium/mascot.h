// The presentation's walking mascot: the sample figure in extra model slot 0
// (character 23), walking the extra motion file's motion 1434.
#pragma once

#include "console/types.h"

inline constexpr u32 kMascotMotion = 1434;

// 1 when the figure stands at the match position (x, z) facing `facing`.
int stsMascotStart(f32 x, f32 z, u16 facing);
void stsMascotStep();   // once a logic frame: the motion loops
void stsMascotStop();
int stsMascotActive();
