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

// A received team record is kept only when its squad order bytes index the
// record's 32 players; its pointer word is never taken from the wire.
bool adhocTeamRecordSane(const u8* record);
void adhocTeamRecordForWire(u8* record);

// Each machine: 1 finished, 0 running, -1 a failed send.
int mod_adhoc_bulk_send(s32* sub, const void* data, int size);
int mod_adhoc_bulk_recv(s32* sub, void* buffer, int size);
int mod_adhoc_bulk_gather();
int mod_adhoc_profile_gather();
void mod_adhoc_build_user_teams(int ownSideRight);
void mod_adhoc_teams_reset();

// Steps 50-63 and 65-66 of the flow.
int mod_adhoc_teamdata_step(int step);
