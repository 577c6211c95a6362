// Block A's players and small mode records: ability readers, the player and
// pair values, the players' status entries, the mode flag record and the
// block's clear.
#pragma once

#include "console/types.h"

inline constexpr u32 kModePlayerEntriesOffset = 659264;   // 4,990 entries of 24 bytes
inline constexpr u32 kModePlayerEntryBytes = 24;
inline constexpr u32 kModeBasePlayers = 4990;
inline constexpr u32 kModeRecordOffset = 376268;
inline constexpr u32 kModeRecordSize = 624;
inline constexpr u32 kModeMapEntries = 131;

// Readers of a 72-byte ability block; 0 for an index outside their range.
u8 mdaAbilityFlagA(const u8* block, u32 i);   // i 0-12
u8 mdaAbilityFlagB(const u8* block, u32 i);   // i 0-22
u8 mdaAbilityValue(const u8* block, u32 i);   // i 0-28
u16 mdaPlayerValueOf(const u8* block);        // 1-5000, 1 without a block
u16 mdaPlayerValue(u32 playerId);
u8 mdaPlayerPairValue(u32 id1, u32 id2);

// Status entries of any player id, null when none applies.
u8* mdaPlayerStatus(u32 playerId);
u8 mdaPlayerStatusByte14(u32 playerId);
u16 mdaPlayerStatusBits4(u32 playerId);
u16 mdaPlayerStatusBits2(u32 playerId);
u16 mdaPlayerStatusBits10(u32 playerId);
u8 mdaPlayerStatusByte15(u32 playerId);
void mdaSetPlayerStatusByte15(u32 playerId, u8 v);
u16 mdaPlayerStatusBits4Of(u32 unused, u32 playerId);
u16 mdaPlayerStatusBits2Of(u32 unused, u32 playerId);
u16 mdaPlayerStatusBits10Of(u32 unused, u32 playerId);
u8 mdaPlayerCondition(u32 playerId);

// The mode flag record.
u8* mdaModeRecord();
u8* mdaModeRecordAt8();
u16 mdaModeWord();
void mdaSetModeWord(u16 v);
int mdaModeWordIs(u16 v);
u32 mdaModeValue();   // 5 while absent
void mdaSetModeValue(u32 v);
u8 mdaModeByte69();
void mdaSetModeByte69(u8 v);
int mdaModeFlag16(u32 n);
void mdaSetModeFlag16(u32 n);
int mdaModeFlagA(u32 n);
void mdaSetModeFlagA(u32 n);
int mdaModeFlagB(u32 n);
void mdaSetModeFlagB(u32 n);
void mdaModeMapSet(u16 key, u8 v);
u8 mdaModeMapGet(u16 key);

// Zero-fills block A at its fixed place, keeping the career player flag.
void mdaClearModeData();
