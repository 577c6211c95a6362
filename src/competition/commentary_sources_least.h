// Competition answers the commentary's match information reads that the
// mode data does not give yet: least forms with their "none" values. Block
// B's fixture records and outlook stand until the programme overlay's block
// B gains them; block B keeps no side slots of its own yet.
#pragma once

#include "console/types.h"

u8* compFixtureRecord(u32 teamSlot, u32 index, u32 leg);   // 4 bytes, null none
u8 compOutlook(u32 side);                                  // 0-5
void mdbTeamSlotPair(u8 out[2]);                           // 255 for a side without a slot
