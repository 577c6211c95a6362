// The edit mode (flow mode 6) and the sequences the edit overlay plays.
#pragma once

#include "console/types.h"

void flowModeEdit();    // one step a frame
s32 mnEditModeStep();   // 0..5
void mnEditModeReset();

// Plays sequence n % 7 (ten files each) through the overlay that holds the
// sequence entry: the edit overlay in the edit mode, else the match engine.
void mnEditStartSequence(s32 n);
// Closes the loading screen when position reaches closeAt, opens it when length is position + 16.
void mnEditSequenceHook(s32, s32 position, s32 closeAt, s32 length);

// The screen transition of the mode code, installed by the program.
using MnTransitionFn = int (*)(int direction, int speed);
void mnEditSetTransition(MnTransitionFn fn);
