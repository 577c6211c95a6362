// Block A's fixed tables and the career's own players: region teams and
// their groups, the slot of a region team, the career player's squad
// position, and the 37 career player records in the football database's
// player record form.
#pragma once

#include "console/types.h"

inline constexpr u32 kCareerPlayersOffset = 779024;
inline constexpr u32 kCareerPlayerBytes = 128;
inline constexpr u32 kCareerPlayers = 37;

u16 mdaRegionTeam(u8 region, u8 index);              // 0xffff outside the table
u16 mdaGroupTeam(u8 region, u8 format, u8 index);    // 0xffff outside the table
u8 mdaGroupSize(u8 region, u8 format);               // 0 for another region or format
u8 mdaSlotOfRegionTeam(u16 x);                       // 255 none
u16 mdaRegionField8(u16 teamId);
u32 mdaCareerPlayerIfActive(u32 value);
u8 mdaCareerSquadPosSide1();
u8 mdaCareerSquadPosSide2();
u8* mdaCareerPlayerPtr(u8 n);
u8 mdaCareerPlayerIndex(u32 playerId);
u8* mdaCareerPlayerById(u32 playerId);
void* mdaCareerPlayerRecord(u32 playerId);           // a 124-byte player record, null none
