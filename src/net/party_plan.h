// The matches of a party too large for one match: a knockout drawn from the
// host's pairing order. The bracket has seven entries in heap order (0 the
// final, 1-2 the semi-finals, 3-6 the quarter-finals; entry e is fed by
// 2e + 1 on side 0 and 2e + 2 on side 1), as the session data's pairing
// table keeps them. The order is read two by two: the first pairs play the
// first round, the members left over enter the next round directly, spread
// over the bracket's halves. Every entry whose two members are known and
// that has no winner yet is played at the same time, each by its two
// members; the side-0 member runs it and its opponent follows it. A member
// with no match of its own watches one, up to the traffic's peers (the
// match it waits the winner of first), or else waits.
#pragma once

#include "console/types.h"

inline constexpr int kPartyPlanEntries = 7;
inline constexpr int kPartyPlanMembers = 8;
inline constexpr u8 kPartyPlanNone = 255;
// A match carries its traffic to this many peers besides the console that runs it.
inline constexpr int kPartyPlanPeers = 4;

struct PartyPlan {
    int members = 0;   // 2..8; 0 when no plan
    u8 entry[kPartyPlanEntries][2];   // the member on each side, kPartyPlanNone unknown
    u8 winner[kPartyPlanEntries];     // the winning side (0, 1), kPartyPlanNone not played
};

// The bracket of n members (2..8) from their pairing order (a permutation of
// 0..n-1). False, with the plan cleared, for any other input.
bool partyPlanBuild(PartyPlan* plan, const u8* order, int n);

enum class PartyRoleKind { Play, Watch, Wait, Out, Champion };
struct PartyRole {
    PartyRoleKind kind = PartyRoleKind::Wait;
    int entry = -1;     // the entry played or watched
    int side = -1;      // Play: 0 runs the match, 1 follows it
    int opponent = -1;  // Play: the other member
    int host = -1;      // Play and Watch: the member that runs the match
};
// What member m does in the plan's current matches.
PartyRole partyPlanRole(const PartyPlan& plan, int member);
// 1 when entry e is played now: both members known, no winner yet.
int partyPlanPlayable(const PartyPlan& plan, int e);
// The members that follow the match of entry e besides its side-1 member
// (watchers), at most `cap`, in member order; their count.
int partyPlanWatchers(const PartyPlan& plan, int e, int* out, int cap);
// Entry e (playable) was won by that side: the winner moves on to the next
// entry. False for an entry not being played or a side other than 0 and 1.
bool partyPlanSetWinner(PartyPlan* plan, int e, int side);
// Every entry decided: 1 once the final has a winner.
int partyPlanDone(const PartyPlan& plan);
