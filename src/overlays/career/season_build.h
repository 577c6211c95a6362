// The career overlays' season set-up over block A's competition record:
// round-robin stages for any number of clubs (a free place when the count is
// odd) and quick results for computer matches.
#pragma once

#include "console/types.h"

// Appends a round-robin stage of n clubs (team slots) meeting `cycles` times;
// answers the stage number, or -1 when the record is absent or full.
s32 faoBuildLeagueStage(const u8* slots, u32 n, u32 cycles);
// A quick result for every match of the round that has two real clubs and
// is not decided yet, drawn from the seed; the matches are counted in.
void faoPlayRoundQuick(u32 stage, u32 round, u32 seed);
// Enters one match's goals and marks both teams' round decided.
void faoEnterResult(u32 stage, u32 round, u32 match, u8 homeGoals, u8 awayGoals);
