// The presentation's walking mascot: character 23 of extra model slot 0, a
// character of kind 4 built from the caches in its costume (kit model 264,
// whose suit the home side's number colours tint) with a player's body and
// head, walking the extra motion file's motion 1434.
#pragma once

#include "console/types.h"

inline constexpr u32 kMascotMotion = 1434;
inline constexpr u16 kMascotKitModel = 264;
inline constexpr u32 kMascotSide = 0;

// 1 when the mascot is set up at the match position (x, z) facing `facing`:
// it is built and walks from the step its models have arrived on.
int stsMascotStart(f32 x, f32 z, u16 facing);
void stsMascotStep();   // once a logic frame: the build, then the motion loops
void stsMascotStop();
int stsMascotActive();
int stsMascotBuilt();
