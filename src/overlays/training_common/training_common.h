// The common training data overlay (overlay 54, area 16): it holds the
// training sub-modes' data and answers the training hub. While the
// free-training screen (overlay 33) is in area 9 it also draws that screen:
// a title, the block's frame count, and TRIANGLE to end; and it runs the
// session's commentary, whose phrase image needs area 15 meanwhile (the
// reason this overlay lives in area 16, which no training mode uses).
#pragma once

#include "console/types.h"

inline constexpr s32 kTcoOverlay = 54;
inline constexpr s32 kTcoArea = 16;

// 1 once free training has ended; the block is the sub-mode's 44-byte block
// (its first word counts the frames, byte 4 is the end flag).
int tcoFreeTrainingEnded(u8* block);
