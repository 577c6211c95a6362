// The Vuroduz stages of the ad hoc set-up: the member work, the host's cursor
// lock screen, the alternate deal and the pairing order.
#pragma once

#include "console/types.h"

inline constexpr int kAltCandidates = 58;
inline constexpr u16 kOwnCareerPlayer = 4981;

struct AdhocMemberWork {
    u16 memberTeam[8];   // 0xFFFF none
    s8 ownSlot;
    s8 ownChild;
    u8 pairOrder[8];
    u16 alternate[8][5];
    u8 group[700];
    u8 table176[176], table22[22], table8x22[8][22], table16[16], table128[128], table1408[1408];
    u16 word16;
    s32 word1000;
    // cursor lock screen
    s32 cursorRow, p1Row, p2Row, lockState, built;
    // side sync
    u8 ready[8];
    u8 readyPad;
    u8 readyFlag;
    s32 sideReceived;
    u8 profiles[8][124];
    s32 auctionState;
};

AdhocMemberWork* mod_adhoc_members();
void mod_adhoc_reset_members();
u8* mod_adhoc_member_mac(int i);
u8* mod_adhoc_member_name(int i);
u8 mod_adhoc_pair_order(int i);
s8 mod_adhoc_own_slot();
u16* mod_adhoc_own_alternate();
u8* mod_adhoc_own_table22();
u16 mod_adhoc_member_team(int i);

// The set-up's own random stream (seeded with the time in ms at the start).
void adhocRandSeed(u32 seed);
int adhocRand();

void mod_adhoc_alternate_draw();
int mod_adhoc_alternate_main();
// Deals a permutation of 0..n-1 into the pairing order (n clamped to 1..8).
void mod_adhoc_pair_draw(int n);
bool mod_adhoc_pair_is_permutation(const u8* order, int n);

void mod_adhoc_cursor_lock_build();
int mod_adhoc_cursor_lock_step();   // 0 running, 2 decided
void mod_adhoc_cursor_lock_free();

// A short digest of a table for the log (FNV-1a), so consoles' logs can be
// compared line by line.
u32 adhocDigest(const void* data, u32 size);
// Logs the pairing order of n members.
void adhocLogPairOrder(int n);
void adhocLogAlternate();

// The member clubs of the Vuroduz roads, which have no team screen (set-up
// step 11): every console picks its club, a client sends it to the host
// (AMDT_TEAMID), the host waits for every client's and sends all members'
// clubs back. 11 while running, then 12.
int mod_adhoc_member_team_step();
// A new set-up: no member has a club yet.
void mod_adhoc_member_teams_clear();
// The club pick as the set-up screen shows it: the club under the cursor
// (0xFFFF before the pick starts), and whether this console has decided it.
struct AdhocClubPick {
    u16 club = 0xFFFF;
    bool picking = false, decided = false;
};
AdhocClubPick mod_adhoc_club_pick();
// Logs the member clubs: "adhoc: member clubs 67 74 68".
void adhocLogMemberTeams();

// Steps 13-49 of the flow.
int mod_adhoc_stage_step(int step);
