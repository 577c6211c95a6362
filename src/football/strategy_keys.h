// Controller configurations: the strategy-key record of each controller.
#pragma once

#include "console/types.h"

inline constexpr int kStrategyKeyRecordSize = 36;

// source 1: the user's saved configuration; 0: the copy taken for the match.
// An index of 8 or more gives the user's record of controller 0.
const u8* mtdStrategyKeyRecord(int controller, int source);
// The record a test or the set-up screens write into.
u8* mtdStrategyKeyRecordMut(int controller, int source);
void mtdStrategyKeysReset();
