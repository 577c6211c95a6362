// The loading sequence before a match: the match engine, the commentary
// phrases and the loading panels, then the hand-over to the match mode.
#pragma once

#include "console/types.h"

void flowMatchStartStep();
s32 flowMatchStartStepNumber();
// Its last phase without the hand-over: the commentary and the crowd start,
// the engine's flow from 0, match flag 2 (an online session's load runs it).
void flowMatchStartEnd();   // 0 before the first step and after the hand-over
