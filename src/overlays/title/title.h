// Title screen overlay (overlay 30, area 9).
#pragma once

#include "console/types.h"

inline constexpr s32 kTtoOverlay = 30;
inline constexpr s32 kTtoArea = 9;
// The step (counted since the load, over every pass of the title) on which
// an unattended title offers its choice.
inline constexpr u32 kTtoChoiceSteps = 8;

// One pass of the title screen (once per hub pass).
void ttoStep();
// 1 when the title reports the choice `value`: the user asked to go on (START or
// CROSS pressed at the step), or this was the title's kTtoChoiceSteps-th step.
int ttoChoice(int value);
// Leaves the title screen; the next step asks afresh.
void ttoLeave();

// The intro's screens. ttoPrepare plays the logo movie (it blocks: the movie's
// frames are frames of the program); ttoReady answers 1 once the screen has
// run its length; ttoAnswer 1 when the user went on (a press during the movie
// or its screen, or the unattended title's choice).
void ttoPrepare();
int ttoReady();
int ttoAnswer();
// The boot's logo over the logo texture: faded in, held, faded out.
void ttoStart();
int ttoIsDone();
void ttoEnd();
// The program's frame count while a movie plays (see movSetFrameHook).
void ttoSetProgramFrame(int (*frame)());
// Forgets what a run before showed (tests that start the program again).
void ttoResetForTest();
