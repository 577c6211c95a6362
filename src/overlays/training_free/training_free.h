// In-match screen overlay (overlay 33, area 9): the pause page of a match.
// Its menu step runs while play is paused: Resume goes back to play, Camera
// settings opens the camera screen.
#pragma once

#include "console/types.h"

inline constexpr s32 kTfoOverlay = 33;
inline constexpr s32 kTfoArea = 9;

int tfoPauseStep(void* work);   // the task's result: 0 goes on
// The page's rows as shown, and the row under the cursor (-1 while closed).
const char* tfoRowText(int row);
s32 tfoCursor();
