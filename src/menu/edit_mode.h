// The edit mode (flow mode 6) and the sequences the edit overlay plays.
#pragma once

#include "console/types.h"
#include "overlays/edit/edit.h"

void flowModeEdit();    // one step a frame
s32 mnEditModeStep();   // 0..5
void mnEditModeReset();

// Plays sequence n % 7 (ten files each) through the overlay that holds the
// sequence entry: the edit overlay in the edit mode, else the match engine.
void mnEditStartSequence(s32 n);
// Presentation list n % 7: ten files of category 1, indices 9058 + 10 x list onwards.
const EdoSequence* mnPresentationList(s32 n);
// The attract demonstration's playback of list (count % 7) by the match engine.
void mnDemoPlaybackStart(u32 list);
// Closes the loading screen when position reaches closeAt, opens it when length is position + 16.
void mnEditSequenceHook(s32, s32 position, s32 closeAt, s32 length);

// The edit mode's further entries: one goes straight on to the edit
// overlay's name step (its answer is the step's), two do nothing.
int mnEditJumpNameStep();
void mnEditNopA();
void mnEditNopB();

// The screen transition of the mode code, installed by the program.
using MnTransitionFn = int (*)(int direction, int speed);
void mnEditSetTransition(MnTransitionFn fn);
