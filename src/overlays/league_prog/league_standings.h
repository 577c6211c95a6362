// The programme's group standings as the loading panels read them: the five
// positions of the current stage, each team's record and their results
// against each other by leg, and the commentary's answers over the same
// table. A sample group stands in until the programme keeps its own tables.
#pragma once

#include "console/types.h"

inline constexpr u32 kLpoGroupTeams = 5;

struct LpoStandingRow {
    u32 teamId;
    s32 wins, draws, losses, goalsFor, goalsAgainst, points, position;
};

u32 lpoStageTeamIndexAt(u32 stage, u32 position);   // 255 past the group
u32 lpoStageTeamIdAt(u32 stage, u32 position);      // 0xffff past the group
s32 lpoStandingWins(u32 teamIndex);
s32 lpoStandingDraws(u32 teamIndex);
s32 lpoStandingLosses(u32 teamIndex);
s32 lpoStandingGoalsFor(u32 teamIndex);
s32 lpoStandingGoalsAgainst(u32 teamIndex);
s32 lpoStandingPoints(u32 teamIndex);
s32 lpoStandingLastResult(u32 teamIndex);            // the position the table shows
u32 lpoHeadToHead(u32 teamIndexA, u32 teamIndexB, u32 leg);   // 0 none, 1 win, 2 draw, 3 loss
u32 lpoStageLegs();                                  // 1 or 2

// The commentary's view of the current stage: no teams until a group is set.
u32 lpoStageTeams(u32 stage);          // team count of a stage
u32 lpoStageTeamIndexAt(u32 pos);      // competition team index at a current-stage position; 255 past the end
u32 lpoTeamIdOfIndex(u32 index);       // 0xffff none
s32 lpoStandingPosition(u32 index);    // 0 none

// Host control: the group's rows in position order and the result codes [leg][a][b].
void lpoSetGroup(const LpoStandingRow* rows, const u8 (*results)[kLpoGroupTeams][kLpoGroupTeams], u32 legs);
void lpoSampleGroup(u32 firstTeam);                  // five clubs from firstTeam on, with a played first leg
void lpoSampleGroupOf(const u32* teams, u32 legs);   // the same numbers for five given clubs
