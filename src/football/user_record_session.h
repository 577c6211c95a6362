// What the network session records read of the user record: the game
// counter, the play time, the completion and the session win counter.
#pragma once

#include "console/types.h"

u32 urecGameCount();
u32 urecPlaySeconds();
u32 urecCompletion();
void urecSetAchieved(u32 n);
s16* urecSessionWinCounter();   // the s16 at offset 558 of the current record
void urecSetGameCountForTest(u32 games);
