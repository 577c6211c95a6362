// Kit sets, kit designs and kit colours.
#pragma once

#include "console/types.h"
#include "football/database.h"

// Forty 2-byte colours fill bytes 0-79; flag bytes are read at 80 and 84.
inline constexpr u32 kKitColourRecordSize = 88;
// Four colour records (352 bytes) and two 4-byte entries come first.
inline constexpr u32 kKitDesignLinksAt = 360;
// One past the last valid design index, 87, so a lookup with it gives null.
inline constexpr u32 kKitDesignIndexNone = 88;

// Source 1 asks for the default tables, any other value for the current ones. Null for a negative
// n or a part the set lacks.
u8* tkitFindRecord(u32 part, TeamId team, s32 n, u32 source);
u8* tkitColourRecord(TeamId team, s32 kit);
u8* tkitColourRecordDefault(TeamId team, s32 kit);
u8* tkitPart2(TeamId team, s32 n);
u8* tkitDesignLink(TeamId team, s32 kit);
u8* tkitClubExtra(TeamId team, s32 kit);
u8* tkitDesignRecordByIndex(u32 index);
u8* tkitDesignRecord(TeamId team, s32 kit);
void tkitColourToRgba(TeamId team, s32 kit, u32 entry, u8* out);
int tkitUsesDirectColours(TeamId team);
int tkitAnyKitFlag84(TeamId team);
void tkitResetDesignLinks(TeamId team, u32 source);
void tkitResetPart2(TeamId team, u32 source);
u32 tkitModelVariant(u32 kind, u32 flag);
void tkitColourBlockReadCurrent(u32 block, u32 column, u32 row, u8* out);
void tkitColourBlockRead(u32 block, u32 column, u32 row, u8* out);
// Block and column run 0-8 and row 0-3; anything outside is ignored.
void tkitColourBlockWrite(u32 block, u32 column, u32 row, const u8* value);
u8 tkitColourBlockByte(u32 block, u32 b);
u8 tkitColourBlockByteDefault(u32 block, u32 b);
void tkitSetColourBlockByte(u32 block, u32 b, u8 value);
u8* tkitClubKitSet(TeamId team);
u8* tkitClubKitSetDefault(TeamId team);
u8* tkitNationalKitSet(TeamId team);
u8* tkitNationalKitSetDefault(TeamId team);
u8 tkitSpecialKit(u32 side);
void tkitSetSpecialKit(u32 side, u8 value);
// 1 while either side's special value is exactly 1.
u8 tkitSpecialKitFlag();

// The in-memory sets mode code fills: the club-size sets of teams 327-328 and
// the four colour records of teams 329-330.
u8* tkitInMemoryKitSets();       // 2 x 648 bytes
u8* tkitInMemoryColourRecords(); // 2 x 4 x 88 bytes
