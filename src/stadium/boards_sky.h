// The advertising boards' panels and their scroll, and the sky that follows the camera.
#pragma once

#include "console/types.h"

struct SceneBlock;

void stsSetupBoards(const SceneBlock& table);
void stsBoardTimer();
void stsScrollBoards();
void stsSkyFollow();
// Inspection (tests): the frame timer, the scroll step and offset.
s16 stsBoardTimerValue();
s16 stsBoardScrollStep();
f32 stsBoardScrollOffset();
