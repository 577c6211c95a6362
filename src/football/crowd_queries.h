// What the match sound asks of the football data: the unlock notice, the
// climate and stadium classes and the tie rule.
#pragma once

#include "console/types.h"

int urecNoPendingNotice();          // 0 while an unlock notice waits
int cndIsCold();
int cndStadiumClass(u32 stadium);   // 0-4 a stream block, 5 none
int mrlTieWinner(int side, int leg, s32 goalsFor, s32 goalsAgainst);
int attractIsKind0();
int attractIsKind1();
