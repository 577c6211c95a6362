// Player records and abilities, reached by PlayerId.
#pragma once

#include "console/types.h"
#include "football/database.h"

struct PlayerAbilities {   // 72 bytes, read through the decoders
    u8 bytes[72];
};
struct PlayerRecord {      // stored, little-endian
    u8 name[32];           // 16-bit characters, zero-terminated
    char shirtName[16];    // 8-bit
    u8 nameCall[2];        // u16, 0xffff none
    u8 flags;              // bits 0-2
    u8 aliasKey;           // 1: the other alias variant
    PlayerAbilities abilities;
};
static_assert(sizeof(PlayerRecord) == kPlayerRecordSize);
static_assert(offsetof(PlayerRecord, shirtName) == 32);
static_assert(offsetof(PlayerRecord, nameCall) == 48);
static_assert(offsetof(PlayerRecord, flags) == 50);
static_assert(offsetof(PlayerRecord, aliasKey) == 51);
static_assert(offsetof(PlayerRecord, abilities) == 52);

inline constexpr u32 kPlayerNameChars = 16;
inline constexpr u32 kNameTextSize = 60;

// The static empty record and parts that callers get when a player has none.
const PlayerRecord* dbEmptyPlayerRecord();

PlayerRecord* dbPlayerRecord(u32 id, u32 source);
PlayerRecord* dbPlayerRecordOrEmpty(u32 id, u32 source);
PlayerRecord* dbEditedPlayerRecord(u32 index);
// Parts of a record: 0 the name (16-bit), 1 the shirt name, 2 the name-call number, 3 the flag byte.
const u8* dbPlayerPart(u32 id, u32 part, u32 category, u32 source);
const u8* dbPlayerNameRecord(u32 id, u32 category);
const char* dbPlayerNameText(u32 id, u32 category);
const char* dbPlayerNameVariantText(u32 id, u32 category);
const char* dbPlayerNameTextForTeam(u32 id, TeamId team);
const char* dbSquadPlayerNameText(TeamId team, u32 slot, u32 source);
const char* dbPlayerNameTextSrc1(u32 id, u32 category);
int dbSetPlayerName(u32 id, const char* utf8);
const char* dbPlayerShirtNameCat(u32 id, u32 category);
const char* dbPlayerShirtNameForTeam(u32 id, TeamId team);
const char* dbPlayerShirtNameSrc1(u32 id, u32 category);
int dbSetPlayerShirtName(u32 id, const char* text);
u16 dbPlayerNameCall(u32 id, u32 category);
u16 dbPlayerNameCallCat(u32 id, u32 category);
u16 dbPlayerNameCallForTeam(u32 id, TeamId team);
u16 dbSquadPlayerNameCall(TeamId team, u32 slot, u32 source);
const u8* dbPlayerNameCallPart(u32 id, u32 category);
u8 dbPlayerFlags(u32 id);
int dbPlayerFlagBit(u32 id, u32 flag);
int dbSquadPlayerFlagBit(TeamId team, u32 slot, u32 source, u32 flag);
void dbSetPlayerFlagBit(u32 id, u32 value, u32 flag);
u8 dbPlayerAliasKey(u32 id);
int dbPlayerIsEmpty(u32 id);
PlayerAbilities* dbPlayerAbilities(u32 id);
PlayerAbilities* dbPlayerAbilitiesSrc1(u32 id);
u32 dbPlayerAbility9(u32 id);
int dbPlayerBitField(const PlayerAbilities* a, u32 field);
u32 dbPlayerBitField2(const PlayerAbilities* a, u32 field);
u32 dbUserTeamPlayerSourceId(u32 id);
