// Controller configurations: the strategy-key record of each controller.
#pragma once

#include "console/types.h"

inline constexpr int kStrategyKeyRecordSize = 36;

// source non-zero: the user's saved configuration (the user data's controller
// record); 0: the copy taken for the match. A controller of 8 or more gives the
// user's record of controller 0. In online play the network library's record
// of the controller during a session, else the user's record of controller 0.
const u8* mtdStrategyKeyRecord(int controller, int source);
// The record a test or the set-up screens write into.
u8* mtdStrategyKeyRecordMut(int controller, int source);
// Match copies and the stand-in user records (used while no user data is
// installed) back to the default record.
void mtdStrategyKeysReset();
// A strategy-key record (36 bytes) set to the default: option bytes 1, 0, 0,
// 0, 1 and every pad bit mapped onto itself.
void stgRecordInit(u8* record);
// The match copies taken from the user's records.
void mtdStrategyKeysCopyForMatch();
