// The two player ranking lists of the career: 6-byte player entries in the
// block A header (player id, club, value B, value A) and two lists of entry
// indices that the career overlay fills sorted by value A and value B.
#pragma once

#include "console/types.h"

inline constexpr u32 kRankEntriesAt = 5316;   // inside the header
inline constexpr u32 kRankListMax = 32;

u8* mdaRankEntry(u32 n);      // null past the 64th entry or while absent
u8* mdaRankListA();           // 32 entry indices
u8* mdaRankListB();
void mdaSetRankCountA(u8 n);
void mdaSetRankCountB(u8 n);
u8 mdaRankInListA(u32 club, u32 player);   // 1-based, level values share; 0 absent
u8 mdaRankInListB(u32 club, u32 player);
u8 mdaValueAtRankA(u32 n);
u8 mdaValueAtRankB(u32 n);
u16 mdaPlayerAtRank(u32 n, u32 which);     // which 1 list A, 0 list B
// The competition's ranking lists as the commentary reads them: the career's
// two lists in game mode 13; the other modes keep none and answer 0.
s32 compRankedValue(u32 list, u32 rank);    // the second list's value at a rank; `list` is not read
s32 compContextValue(u32 key, u32 list);    // list 0 the first, 1 the second
u8 mdaPlayerRoleSlot(u32 side, u32 index); // 4 none
void mdaSetPlayerRoleSlot(u32 side, u32 index, u8 v);
void mdaClearPlayerRoleSlots();
