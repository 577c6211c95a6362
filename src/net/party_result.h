// A party's match in the session's records: the members go into the session
// data's member table when the match begins; when it ends the result is
// counted into the own profile and recorded on the ladder (a pair's match in
// the pairing table), and the points display shows every member's row.
#pragma once

#include "console/types.h"
#include "net/party_plan.h"

// A party of more members than one match carries (the console running it and
// its four peers) splits into the knockout's pair matches; a smaller party
// plays every match together.
inline constexpr int kPartyOneMatchMost = 1 + kPartyPlanPeers;
int partySplits();
// The knockout of a split party, drawn once from the pairing order (the
// members' order when none was dealt) and kept over the session's matches;
// null when the party does not split.
const PartyPlan* partyPlan();
// A new party session: the next match draws the knockout afresh.
void partyPlanForget();
// The console's part in a split party's next match: the traffic's role (1
// runs the match, 2 follows it) and the peers' MACs (the one running it for
// a follower; the opponent and then the watchers for the console running
// it); the peers' count. 0 with role 0 when the console has no match to
// follow, -1 when the party does not split.
int partyMatchPeers(u8 (*macs)[6], int cap, int* role);
// The side of the match's user u, by controller number (-1 left, 1 right, 0
// none): the members' set-up sides, or in a split party's match the member
// running it (user 0) on the left and its opponent (user 1) on the right.
s8 partyUserSide(int user);
// The member that match user u stands for: u itself, or in a split party's
// match the member running it (user 0) and its opponent (user 1); -1 none.
int partyUserMember(int user);
// The club the party's match gives member m's side, as partySideClubs picks
// it: the member's own in a split party, else its side's first member's;
// 0xFFFF when none is known.
u16 partyMemberClub(int member);

// Each side of the party's match plays the club its first member picked
// (menu screen 6's roads), in a split party the club of the member playing
// it; a side whose members picked none keeps its club.
void partySideClubs();
// Copies the group's members (names and MACs, at most eight) into the member
// table, each with its string: its profile name as the own profile or its
// exchanged records give it, else its nickname. A member already there by
// MAC keeps its points.
void partyMembersNote();
// Builds the match result for this console's side, counts it into the
// profile and records it on the ladder, or a pair's match (a split party's,
// or the one match of a two-member party on the pairing road) in the
// pairing table with the ladder left as it is. Needs the match engine's
// result. 0 when there was no result to record.
int partyRecordMatch();
// Records a party match's score (side 0 first) on the ladder and moves it
// on: a win to the stage's next match, the stage's last win to the next
// stage. 0 not won, 1 won, 2 the stage cleared.
int partyLadderRecord(u32 goals0, u32 goals1, u32 extra0, u32 extra1);
// The rows of the points display after a party's match: every member.
void partyPointsRows();

// The pair results of a split party's round, carried on the records'
// exchange channel so every console learns the matches it did not see: per
// entry a known flag, the winning side, the goals and extra goals of sides 0
// and 1 and the two sides' points gained (16-bit, little-endian).
inline constexpr int kPartyResultEntrySize = 10;
inline constexpr int kPartyResultsSize = kPartyPlanEntries * kPartyResultEntrySize;
// The results this console knows of the round under way into `out`: their
// size, or 0 when the party does not split (nothing to carry).
int partyResultsPack(u8* out, int cap);
// Results from another console: entries of the round being played that this
// console has not seen are taken and their winners move on in the knockout.
// 1 taken, 0 dropped (logged).
int partyResultsTake(const u8* data, int size);
// 1 once every match of the round has its result here (or the party does
// not split).
int partyResultsComplete();
// The members that play or watch a match of the round under way: bit m for
// member m; every member when the party does not split.
u32 partyRoundMembers();
// 1 when the console has no match to play or watch in the round under way:
// it waits for the round's results and plays the next round.
int partyWaitsOutRound();
