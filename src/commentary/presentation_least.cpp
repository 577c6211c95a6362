// Least forms of the standings projection, the summary record's shares and
// the competition builders of the presentation lines: nothing is projected
// and the builders set no bit.
#include "commentary/presentation_least.h"

void cmiProjectTable(CommentaryMatchInfo*) {}
s32 cmiStandingPosition(const CommentaryMatchInfo*, u16) { return -1; }
void cmtSummaryShares(u32, u32) {}
void cmtSummaryShareMark(u32, u32) {}
int cmtBitsMatchContext(ConditionBitset*, CommentaryTask*) { return 0; }
int cmtBitsStandings(ConditionBitset*, CommentaryTask*) { return 0; }
int cmtBitsGroup(ConditionBitset*, CommentaryTask*) { return 0; }
int cmtBitsLeague(ConditionBitset*, CommentaryTask*) { return 0; }
int cmtBitsScoreState(ConditionBitset*, CommentaryTask*) { return 0; }
int cmtBitsStage(ConditionBitset*, CommentaryTask*) { return 0; }
int cmtBitsStakes(ConditionBitset*, CommentaryTask*) { return 0; }
int cmtBitsBreakSummary(ConditionBitset*, CommentaryTask*) { return 0; }
