// The loading sequence before a match: the match engine, the commentary
// phrases and the loading panels, then the hand-over to the match mode.
#pragma once

#include "console/types.h"

void flowMatchStartStep();
s32 flowMatchStartStepNumber();   // 0 before the first step and after the hand-over
