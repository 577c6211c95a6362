// Match squad management: a side read into and written from line-up data, the
// current formation copied into the actors, and the team ratings. The squad
// selection proper is not built yet: what stands here is the least that the
// team data and the kick-off need.
#pragma once

#include "console/types.h"

// Reads the running side into a 358-byte line-up data record.
void sqaReadFormationSlots(int side, u8* lineupData);
// Writes line-up data into the side (mode 0: takers and formations only;
// other modes also the squad order).
void sqaApplyFormationData(int side, const u8* lineupData, int mode);
// The current formation's per-position bytes into the side's eleven actors.
void sqaApplyFormationToActors(int side);
// The five team ratings of a side from its starters.
void sqaComputeTeamRatings(int side, u8* out5);
// The automatic line-up of a side.
void sqaAutoLineup(int side);
