// Competition common code (overlay 38, area 10): per-player competition data.
#pragma once

#include "console/types.h"

inline constexpr s32 kLcoOverlay = 38;
inline constexpr s32 kLcoArea = 10;

void* lcoPlayerRecord(u32 playerId);  // 36-byte ability entry, null none
u32 lcoCompetitionId();
int lcoModeBit0(u32 playerId);
int lcoModeBit1(u32 playerId, u32 side);
// Only counts the call: both arguments are ignored and the answer of lcoModeBit1 does not change.
void lcoModeBit1Next(u32 playerId, u32 side);
int lcoModeBit2(u32 playerId);
int lcoModeBit3(u32 playerId, u32 side);
void lcoModeBit3Next(u32 playerId, u32 side);
int lcoModeBit4(u32 playerId, u32 side);
void lcoModeBit4Next(u32 playerId, u32 side);
// The slot is ignored.
s32 lcoModeValueA(u32 playerId, u32 slot);  // -1 none
s32 lcoModeValueB(u32 playerId);            // -1 none
u32 lcoModeValueC(u32 playerId);            // 255 none

// Each month counts as 30 days from the first of August: day 0 gives 8, day 150 gives (7 + 5) % 12
// + 1 = 1.
u8 lcoMonthOfDate(u32 date);   // 1-12
u32 lcoMatchSubKind();

void lcoSetCompetitionId(u32 id);
void lcoSetMatchSubKind(u32 kind);
void lcoSetModeData(u32 playerId, u8 bits, s32 valueA, s32 valueB, u32 valueC);
