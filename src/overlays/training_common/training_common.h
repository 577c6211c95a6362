// The common training data overlay (overlay 54, area 7): it holds the
// training sub-modes' data and answers the training hub. While the
// free-training screen (overlay 33) is in area 9 it also draws that screen:
// a title, the block's frame count, and TRIANGLE to end; and it runs the
// session's commentary, whose phrase image needs area 15 meanwhile (the
// reason this overlay lives in area 7, which no training mode uses and no
// heap covers; area 16 lies under heap 5).
#pragma once

#include "console/types.h"

inline constexpr s32 kTcoOverlay = 54;
inline constexpr s32 kTcoArea = 7;

// 1 once free training has ended; the block is the sub-mode's 44-byte block
// (its first word counts the frames, byte 4 is the end flag).
int tcoFreeTrainingEnded(u8* block);
