// Entry points the presentation lines need of modules not built yet.
#pragma once

#include "console/types.h"

struct CommentaryMatchInfo;
struct CommentaryTask;
struct ConditionBitset;

// The standings projection: until it is built the table stays incomplete.
void cmiProjectTable(CommentaryMatchInfo* info);
// The table position of a team's row; -1 without a row.
s32 cmiStandingPosition(const CommentaryMatchInfo* info, u16 teamId);
// The summary record's share figures taken at a break.
void cmtSummaryShares(u32 a, u32 b);
void cmtSummaryShareMark(u32 a, u32 b);

int cmtBitsMatchContext(ConditionBitset* set, CommentaryTask* t);
int cmtBitsStandings(ConditionBitset* set, CommentaryTask* t);
int cmtBitsGroup(ConditionBitset* set, CommentaryTask* t);
int cmtBitsLeague(ConditionBitset* set, CommentaryTask* t);
int cmtBitsScoreState(ConditionBitset* set, CommentaryTask* t);
int cmtBitsStage(ConditionBitset* set, CommentaryTask* t);
int cmtBitsStakes(ConditionBitset* set, CommentaryTask* t);
