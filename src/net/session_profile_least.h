// Least form of the session records the ad hoc set-up reads: the own 124-byte
// profile block and its flag, the extra-stage bank and the extra-team draw.
// The session work replaces it.
#pragma once

#include "console/types.h"

inline constexpr int kSessProfileBlock = 124, kSessStageBank = 176;

int sessProfileFlag();
u8* sessGetProfile();       // 124 bytes
u8* sessExtraStageBank();   // 176 bytes
void sessDrawExtraTeams();
