// The player block that the mode overlays keep for the teams they serve:
// 40 teams (ids 202-241) of 23 players with ids 6000-6919, each with a
// 124-byte player record whose first 36 bytes are its ability entry.
#pragma once

#include "console/types.h"
#include "football/database.h"   // kPlayerRecordSize

inline constexpr u32 kRosterFirstTeam = 202;
inline constexpr u32 kRosterTeams = 40;
inline constexpr u32 kRosterSquad = 23;
inline constexpr u32 kRosterFirstPlayer = 6000;
inline constexpr u32 kRosterPlayers = kRosterTeams * kRosterSquad;  // 920
inline constexpr u32 kAbilityEntrySize = 36;

struct ModeRoster {
    u8 records[kRosterPlayers][kPlayerRecordSize];
};

// The record of a player id the roster serves, else null.
void* rosterRecord(ModeRoster* r, u32 playerId);
// The player id of a squad slot of a served team, else 0.
u32 rosterPlayerId(u32 team, u32 slot);

// Per-player mode flags (bits 0-4) and values of the served players; values are
// kept plus one so that zeroed memory reads as "none".
struct ModeFlags {
    u8 bits[kRosterPlayers];
    u8 valueA[kRosterPlayers];
    u8 valueB[kRosterPlayers];
    u8 valueC[kRosterPlayers];
};

int modeBit(const ModeFlags* f, u32 playerId, u32 bit);
s32 modeValueA(const ModeFlags* f, u32 playerId);  // -1 none
s32 modeValueB(const ModeFlags* f, u32 playerId);  // -1 none
u32 modeValueC(const ModeFlags* f, u32 playerId);  // 255 none
