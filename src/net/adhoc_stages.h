// The Vuroduz stages of the ad hoc set-up: the member work, the host's cursor
// lock screen, the alternate deal and the pairing order.
#pragma once

#include "console/types.h"

inline constexpr int kAltCandidates = 58;
inline constexpr u16 kOwnCareerPlayer = 4981;

// The auction after the alternate deal: the lots are the line players of the
// members' rows (row r, columns 1-4 as lots 4r..4r+3); every member bids once
// for one lot out of its budget and the host decides.
inline constexpr int kAuctionLotsPerRow = 4, kAuctionLotMax = 8 * kAuctionLotsPerRow;
inline constexpr u32 kAuctionBudget = 1000;
struct AuctionBid {
    s8 lot;   // -1 passes
    u8 in;    // the bid has come
    u16 amount;
};
enum AuctionState : s32 { kAuctionClosed = 0, kAuctionWaiting = 2, kAuctionBidding = 3, kAuctionDecided = 4 };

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
    // the stage screen: 0 not open, 1 open, 2 this console is ready
    s32 stageScreen;
    u32 stageOpened;   // ms
    // side sync
    u8 ready[8];
    u8 readyPad;
    u8 readyFlag;
    s32 sideReceived;
    u8 profiles[8][124];
    s32 auctionState;   // AuctionState
    AuctionBid bids[8];
    u16 auctionWon[8];     // the player each member won, 0xFFFF none
    u16 auctionPrice[8];
    u8 auctionDecided;     // a client: the host's decision is in
    u8 auctionSub;         // the host: 0 collecting, 1 sending the decision
    u32 auctionOpened;     // ms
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

// The party's road of menu screen 6 with menu state 0 and variant 0: the
// members pick their clubs, then the host locks two users to squad players
// (the cursor lock) and the match follows.
bool mod_adhoc_cursor_lock_road();
// The cursor lock's markers: P1 the host's user (member 0), P2 the first
// guest's (member 1). Each marker's rows are the eleven of the club its
// member's side plays in the match (the grid's first when none is known),
// the same on every console; with both on one club they share its record.
inline constexpr int kCursorLockP1 = 0, kCursorLockP2 = 1;
u16 mod_adhoc_cursor_lock_club(int marker);
// The team record a marker's rows name (P1's is block A's); the host builds
// them as the lock loads.
u8* mod_adhoc_cursor_lock_record(int marker);
bool mod_adhoc_cursor_lock_two_clubs();
// The rows the cursor lock offers: 1-10 of the eleven (0, the goalkeeper, is
// never chosen), each the marker's record's player its squad order byte
// names; null for a row outside 0-10 or a byte above 31.
inline constexpr int kCursorLockRows = 11;
const u8* mod_adhoc_cursor_lock_player(int marker, int row);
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
// The records road's own club pick (a side's leader, before its team block
// is built): the same cursor from the run's last pick or the grid's first,
// CROSS or 30 seconds decide. 0 while picking, 1 with the club.
int mod_adhoc_records_club_step(u16* club);
void mod_adhoc_records_club_end();
// Logs the member clubs: "adhoc: member clubs 67 74 68".
void adhocLogMemberTeams();

// The auction. Lots are counted over the members present; a lot outside the
// table or with no player reads 0xFFFF.
int mod_adhoc_auction_lot_count();
u16 mod_adhoc_auction_lot(int lot);
// Gives each lot with a bid above 0 to its highest bidder, the lower member
// number on a tie; the winner pays its bid.
void mod_adhoc_auction_decide(int members);
// This console's bid: the host keeps it, a client sends it (-1 on a failed
// send).
int mod_adhoc_auction_bid(int lot, u32 amount);
// Waits for the others: the host for every member's bid, then sends its
// decision; a client for that decision. 1 when decided, 0 while waiting; a
// wait beyond its limit records code 8.
int mod_adhoc_auction_wait();
// The auction's message (bids to the host, the decision to the members);
// bad values are dropped and logged.
void adhocAuctionMessage(const u8* m);
// "adhoc: auction decided 4607/100 -/0 ...", one entry per member.
void adhocLogAuction(int members);

// The won players join their winners' sides for the match (the auction road
// only, once decided): a side with a won player plays its club as user team
// 371 (left) or 372 (right), each won player in place of its weakest starter
// of his line. memberSide[m] is member m's side: 0 left, 1 right, -1 none.
// The number of players placed.
int mod_adhoc_auction_join_squads(const s8* memberSide, int members);

// The stage screen waits this long for its user before it ends as a time-out.
inline constexpr u32 kStageScreenMs = 60000;

// Steps 13-49 of the flow.
int mod_adhoc_stage_step(int step);
