// Team and profile exchange of the ad hoc set-up: the two team blocks, the
// bulk step machines, the user teams 371 and 372 and the profile table.
#pragma once

#include "console/types.h"

inline constexpr int kNetTeamHeader = 256, kNetTeamRecord = 4504, kNetTeamBlock = 4760;
inline constexpr int kProfileTable = 4 * 124;

u8* adhocTeamBlocks();      // blocks A and B, 9,520 bytes
u8* adhocTeamRecPeer();     // the team record inside block A
u8* adhocTeamRecOwn();      // the team record inside block B
u8* adhocSetupTeamHeader(); // the set-up's 256-byte team header
u8* adhocProfileTable();    // 496 bytes

// A received team record is kept only when its club is a known club, its
// source players are known players, its squad ids are network squad ids and
// its squad order bytes index the record's 32 players (0xFF none). The fault
// is null for a sound record, else what is wrong with it; the pointer word is
// never taken from the wire.
const char* adhocTeamRecordFault(const u8* record);
bool adhocTeamRecordSane(const u8* record);
void adhocTeamRecordForWire(u8* record);
// Fills a team record from a club (built through user team 371), ready for
// the wire; false when the club has no team to build.
bool adhocTeamRecordFromClub(u8* record, u16 club);

// A player joins a team record: he replaces the weakest of the record's
// eleven (squad order bytes 0-10) whose line is his, or else the weakest of
// his line on the bench (bytes 11-17), skipping the slots in `taken` (and
// adding his own). The slot replaced, or -1 when the player is unknown,
// already in the squad or finds no player of his line to replace.
int adhocTeamRecordTakePlayer(u8* record, u16 player, u32* taken);
// Whether player record `slot` is in the record's eleven.
inline constexpr int kTeamRecordStarters = 11;
bool adhocTeamRecordStarts(const u8* record, int slot);

// Each machine: 1 finished, 0 running, -1 a failed send.
int mod_adhoc_bulk_send(s32* sub, const void* data, int size);
int mod_adhoc_bulk_recv(s32* sub, void* buffer, int size);
int mod_adhoc_bulk_gather();
int mod_adhoc_profile_gather();
void mod_adhoc_build_user_teams(int ownSideRight);
void mod_adhoc_teams_reset();

// Steps 50-63 and 65-66 of the flow.
int mod_adhoc_teamdata_step(int step);
