// The two-legged tie of the match rules record: the least the results need
// until the whole rules record is built.
#pragma once

#include "console/types.h"

void mrlStartTwoLegTie(u8 tieFlag, u8 awayGoalRule, u8 resultFlag, s16 firstLeg0, s16 firstLeg1, u8 secondFlag);
void mrlClearTie();
u32 mrlIsSecondLeg();            // the result flag of a two-legged tie, else 0
s16 mrlFirstLegGoals(u32 side);  // with both tie flags set, else 0
u32 mrlAwayGoalRule();

// Position aptitude: a neutral level until the skill ratings are built.
u32 pabAptitudeLevel(const u8* block, u32 category);
