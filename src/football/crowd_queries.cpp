#include "football/crowd_queries.h"

int urecNoPendingNotice() { return 1; }
int cndIsCold() { return 0; }
int cndStadiumClass(u32) { return 5; }
// A single match: the side with more goals wins it.
int mrlTieWinner(int, int, s32 goalsFor, s32 goalsAgainst) { return goalsFor > goalsAgainst ? 1 : 0; }
int attractIsKind0() { return 0; }
int attractIsKind1() { return 0; }
