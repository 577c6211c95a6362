// The match engine's option and training entries: the live option words the
// free-training option screens pass on, the match clock and the training step.
#pragma once

#include "console/types.h"

void gmoOptionWordSet(int word, s32 value);   // words 0, 1, 2, 4 and the time (12)
s32 gmoOptionWordGet(int word);
void gmoMatchClockSet(s32 frames);
s32 gmoMatchClock();
int gmoTrainingStep();                        // 1 once the engine's training step has answered
