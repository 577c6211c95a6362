// The set-up scene overlay's pad codes of this frame: direction 16 up, 32
// down, 64 left, 128 right; button 1 decide, 2 cancel, 8 reset.
#pragma once

#include "console/types.h"

inline constexpr u32 kS1oDecide = 1, kS1oCancel = 2, kS1oReset = 8;
inline constexpr u32 kS1oUp = 16, kS1oDown = 32, kS1oLeft = 64, kS1oRight = 128;

u32 s1oPadCodes(int pad);
