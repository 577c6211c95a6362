/*
 * Keeps one group table of five teams and their head-to-head results in shared state, which
 * lpoSetGroup replaces as a whole and small getters read. Rows are handed in by position, so a
 * team's index and its position from 0 are the same number. Getters that take a stage ignore it,
 * as there is one table.
 */
#include "overlays/league_prog/league_standings.h"


#include <cstring>

namespace {
LpoStandingRow gRows[kLpoGroupTeams];
// Indexed [leg][a][b] and seen from a, so each match is stored twice: the sample's win at
// [0][0][1] is 1 and its mirror at [0][1][0] is 3.
u8 gResults[2][kLpoGroupTeams][kLpoGroupTeams];
u32 gLegs = 1;
bool gGroup = false;   // a group has been set: the stage has its five teams

const LpoStandingRow* row(u32 i) { return i < kLpoGroupTeams ? &gRows[i] : nullptr; }
}  // namespace

u32 lpoStageTeamIndexAt(u32, u32 position) { return position < kLpoGroupTeams ? position : 255; }
// Does not look at gGroup: with no group set, the zeroed rows give id 0 here, where
// lpoTeamIdOfIndex gives 0xffff.
u32 lpoStageTeamIdAt(u32, u32 position) { return position < kLpoGroupTeams ? gRows[position].teamId : 0xffff; }
s32 lpoStandingWins(u32 i) { return row(i) ? row(i)->wins : 0; }
s32 lpoStandingDraws(u32 i) { return row(i) ? row(i)->draws : 0; }
s32 lpoStandingLosses(u32 i) { return row(i) ? row(i)->losses : 0; }
s32 lpoStandingGoalsFor(u32 i) { return row(i) ? row(i)->goalsFor : 0; }
s32 lpoStandingGoalsAgainst(u32 i) { return row(i) ? row(i)->goalsAgainst : 0; }
s32 lpoStandingPoints(u32 i) { return row(i) ? row(i)->points : 0; }
s32 lpoStandingLastResult(u32 i) { return row(i) ? row(i)->position : 0; }
u32 lpoHeadToHead(u32 a, u32 b, u32 leg) {
    return a < kLpoGroupTeams && b < kLpoGroupTeams && leg < 2 ? gResults[leg][a][b] : 0;
}
u32 lpoStageLegs() { return gLegs; }

// The commentary's view of the same table: no teams until a group is set.
u32 lpoStageTeams(u32) { return gGroup ? kLpoGroupTeams : 0; }
u32 lpoStageTeamIndexAt(u32 position) { return gGroup && position < kLpoGroupTeams ? position : 255; }
u32 lpoTeamIdOfIndex(u32 i) { return gGroup && i < kLpoGroupTeams ? gRows[i].teamId : 0xffff; }
s32 lpoStandingPosition(u32 i) { return gGroup && row(i) ? row(i)->position : 0; }

// Rows must hold five entries, and results one 5 by 5 table, or two when legs is 2 or more. Null
// rows leave a zeroed table and no group; null results leave every pair at 0.
void lpoSetGroup(const LpoStandingRow* rows, const u8 (*results)[kLpoGroupTeams][kLpoGroupTeams], u32 legs) {
    std::memset(gRows, 0, sizeof gRows);
    std::memset(gResults, 0, sizeof gResults);
    if (rows) std::memcpy(gRows, rows, sizeof gRows);
    gGroup = rows != nullptr;
    if (results) std::memcpy(gResults, results, sizeof(u8) * kLpoGroupTeams * kLpoGroupTeams * (legs >= 2 ? 2 : 1));
    gLegs = legs;
}

void lpoSampleGroup(u32 firstTeam) {
    u32 teams[kLpoGroupTeams];
    for (u32 i = 0; i < kLpoGroupTeams; ++i) teams[i] = firstTeam + i;
    lpoSampleGroupOf(teams, 1);
}

void lpoSampleGroupOf(const u32* teams, u32 legs) {
    // Four rounds played: every pair has met once.
    static const u8 kFirstLeg[kLpoGroupTeams][kLpoGroupTeams] = {
        {0, 1, 1, 2, 1}, {3, 0, 1, 2, 1}, {3, 3, 0, 1, 2}, {2, 2, 3, 0, 1}, {3, 3, 2, 3, 0}};
    LpoStandingRow rows[kLpoGroupTeams] = {{0, 3, 1, 0, 9, 3, 10, 1},
                                           {0, 2, 1, 1, 7, 5, 7, 2},
                                           {0, 1, 1, 2, 5, 6, 4, 3},
                                           {0, 1, 1, 2, 4, 7, 4, 4},
                                           {0, 0, 2, 2, 3, 7, 2, 5}};
    for (u32 i = 0; i < kLpoGroupTeams; ++i) rows[i].teamId = teams[i];
    const u8 results[2][kLpoGroupTeams][kLpoGroupTeams] = {};
    lpoSetGroup(rows, results, legs >= 2 ? 2 : 1);
    // Has to follow lpoSetGroup, which clears gResults. The second leg stays 0 even when two legs
    // are asked for.
    std::memcpy(gResults[0], kFirstLeg, sizeof kFirstLeg);
}
