// A text asked of the user on the text-input overlay, one step a frame.
#pragma once

#include "console/types.h"

// 0 while the input runs, 1 confirmed (the text is in buffer, at most
// maxLength characters), 2 cancelled; the next call after 1 or 2 opens a new input.
int mnTextInputStep(s32 a, s32 b, s32 c, s32 d, s32 maxLength, s32 f, char* buffer, s32 h);
int mnTextInputState();   // 0 idle, 1 opened, 2 running
void mnTextInputReset();
