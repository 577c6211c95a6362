// Least forms of the competition programme's user team records: the four
// control bytes (level, levelFlag, mode, slot) and the strategy keys of the
// competition's two user teams. The programme's own records replace them.
#pragma once

#include "console/types.h"

const u8* lpoTeamRecord(u32 teamSlot);              // null: no record
void lpoTeamRecordSet(u32 teamSlot, const u8* four);
u8* lpoTeamKeyRecord(u32 teamSlot);                 // 36 bytes; null: none
