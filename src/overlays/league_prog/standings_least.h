// The competition programme's standings answers for the current stage.
#pragma once

#include "console/types.h"

u32 lpoStageTeams(u32 stage);          // team count of a stage
u32 lpoStageTeamIndexAt(u32 pos);      // competition team index at a current-stage position; 255 past the end
u32 lpoTeamIdOfIndex(u32 index);       // 0xffff none
s32 lpoStandingPoints(u32 index);
s32 lpoStandingGoalsFor(u32 index);
s32 lpoStandingGoalsAgainst(u32 index);
s32 lpoStandingPosition(u32 index);    // 0 none
