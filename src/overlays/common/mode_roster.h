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

// The mode's own players (ids 0x7000-0x701F) have flags and values too.
inline constexpr u32 kModeOwnFirstPlayer = 0x7000;
inline constexpr u32 kModeOwnPlayers = 32;
inline constexpr u32 kModeFlagPlayers = kRosterPlayers + kModeOwnPlayers;

// Per-player mode flags (bits 0-4) and values of the served players; values are
// kept plus one so that zeroed memory reads as "none".
struct ModeFlags {
    u8 bits[kModeFlagPlayers];
    u8 valueA[kModeFlagPlayers];
    u8 valueB[kModeFlagPlayers];
    u8 valueC[kModeFlagPlayers];
};

int modeBit(const ModeFlags* f, u32 playerId, u32 bit);
s32 modeValueA(const ModeFlags* f, u32 playerId);  // -1 none
s32 modeValueB(const ModeFlags* f, u32 playerId);  // -1 none
u32 modeValueC(const ModeFlags* f, u32 playerId);  // 255 none
// Host control: a served player's bits and values (-1, -1, 255 for none).
void modeSetData(ModeFlags* f, u32 playerId, u8 bits, s32 valueA, s32 valueB, u32 valueC);
