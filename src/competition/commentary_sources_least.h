// Competition answers the commentary's match information reads that the
// mode data does not give yet: least forms with their "none" values.
#pragma once

#include "console/types.h"

u8* compFixtureRecord(u32 teamSlot, u32 index, u32 leg);   // 4 bytes, null none
u8 compOutlook(u32 side);                                  // 0-5
s32 compRankedValue(u32 list, u32 rank);
s32 compContextValue(u32 key, u32 list);
u8 compTeamPosition(u32 round, u32 competition, u32 teamSlot);   // 0 none
u8 compRoundResult(u32 teamSlot, u32 round);              // 1 win, 2 defeat, 3 draw
void mdaTeamSlotPair(u8 out[2]);                           // 255 for a side without a slot
void mdbTeamSlotPair(u8 out[2]);
int mdbSpecialCompetition();
