#include "net/party_plan.h"

#include <cstring>

namespace {

constexpr u8 kNone = kPartyPlanNone;

// The first round's entries of a bracket of 2, 4 or 8, the halves taken in turn.
constexpr int kLeaves2[] = {0}, kLeaves4[] = {1, 2}, kLeaves8[] = {3, 5, 4, 6};

int parentOf(int e) { return (e - 1) / 2; }
int sideIn(int e) { return (e - 1) % 2; }   // the side of its parent that entry e feeds

bool valid(const PartyPlan& p, int e) { return p.members >= 2 && e >= 0 && e < kPartyPlanEntries; }

// The entry member m stands in now (the last one it reached), -1 none.
int entryOf(const PartyPlan& p, int m) {
    for (int e = 0; e < kPartyPlanEntries; ++e)
        if (p.entry[e][0] == m || p.entry[e][1] == m) return e;
    return -1;
}

// The match each member without one of its own follows (-1 none), while the
// match has room among its peers: first the match it has a stake in (the one
// whose winner it meets, or for a member out of the knockout the one its
// winner plays), then in member order the first being played. The champion
// has nothing left to watch.
void watching(const PartyPlan& p, int watch[kPartyPlanMembers]) {
    int peers[kPartyPlanEntries] = {};
    for (int e = 0; e < kPartyPlanEntries; ++e) peers[e] = partyPlanPlayable(p, e);   // the opponent
    auto take = [&](int m, int e) {
        if (e < 0 || e >= kPartyPlanEntries || !partyPlanPlayable(p, e) || peers[e] >= kPartyPlanPeers) return false;
        peers[e]++, watch[m] = e;
        return true;
    };
    bool idle[kPartyPlanMembers] = {};
    for (int m = 0; m < kPartyPlanMembers; ++m) {
        watch[m] = -1;
        const int e = m < p.members ? entryOf(p, m) : -1;
        if (e < 0 || partyPlanPlayable(p, e) || partyPlanDone(p)) continue;
        idle[m] = true;
        const int side = p.entry[e][0] == m ? 0 : 1;
        take(m, p.winner[e] == kNone ? 2 * e + 2 - side : e > 0 ? parentOf(e) : -1);
    }
    for (int m = 0; m < kPartyPlanMembers; ++m)
        for (int f = 0; idle[m] && watch[m] < 0 && f < kPartyPlanEntries; ++f) take(m, f);
}

}  // namespace

bool partyPlanBuild(PartyPlan* plan, const u8* order, int n) {
    if (!plan) return false;
    std::memset(plan->entry, kNone, sizeof plan->entry);
    std::memset(plan->winner, kNone, sizeof plan->winner);
    plan->members = 0;
    if (!order || n < 2 || n > kPartyPlanMembers) return false;
    bool seen[kPartyPlanMembers] = {};
    for (int i = 0; i < n; ++i) {
        if (order[i] >= n || seen[order[i]]) return false;
        seen[order[i]] = true;
    }
    const int size = n <= 2 ? 2 : n <= 4 ? 4 : 8;
    const int* leaves = size == 2 ? kLeaves2 : size == 4 ? kLeaves4 : kLeaves8;
    const int matches = n - size / 2;
    int at = 0;
    for (int i = 0; i < size / 2; ++i) {
        const int e = leaves[i];
        if (i < matches) {
            plan->entry[e][0] = order[at++];
            plan->entry[e][1] = order[at++];
        } else {
            plan->entry[parentOf(e)][sideIn(e)] = order[at++];   // a bye: straight to the next round
        }
    }
    plan->members = n;
    return true;
}

int partyPlanPlayable(const PartyPlan& p, int e) {
    return valid(p, e) && p.entry[e][0] != kNone && p.entry[e][1] != kNone && p.winner[e] == kNone ? 1 : 0;
}

PartyRole partyPlanRole(const PartyPlan& p, int member) {
    PartyRole r;
    const int e = p.members >= 2 && member >= 0 && member < p.members ? entryOf(p, member) : -1;
    if (e < 0) return r;
    const int side = p.entry[e][0] == member ? 0 : 1;
    // A winner stands in the next entry, so a decided entry of its own is a
    // lost one, or the won final.
    const bool out = p.winner[e] != kNone && p.winner[e] != side;
    if (p.winner[e] == side) {
        r.kind = PartyRoleKind::Champion;
        r.entry = e;
        return r;
    }
    if (partyPlanPlayable(p, e)) {
        r.kind = PartyRoleKind::Play;
        r.entry = e;
        r.side = side;
        r.opponent = p.entry[e][1 - side];
        r.host = p.entry[e][0];
        return r;
    }
    int watch[kPartyPlanMembers];
    watching(p, watch);
    if (watch[member] < 0) {
        r.kind = out ? PartyRoleKind::Out : PartyRoleKind::Wait;
        return r;
    }
    r.kind = PartyRoleKind::Watch;
    r.entry = watch[member];
    r.host = p.entry[r.entry][0];
    return r;
}

int partyPlanWatchers(const PartyPlan& p, int e, int* out, int cap) {
    if (!partyPlanPlayable(p, e)) return 0;
    int watch[kPartyPlanMembers];
    watching(p, watch);
    int n = 0;
    for (int m = 0; m < p.members; ++m)
        if (watch[m] == e && n < cap) out[n++] = m;
    return n;
}

bool partyPlanSetWinner(PartyPlan* p, int e, int side) {
    if (!p || !partyPlanPlayable(*p, e) || (side != 0 && side != 1)) return false;
    const u8 w = p->entry[e][side];
    if (e == 0) {
        p->winner[0] = u8(side);
        return true;
    }
    // The winner stands in the next entry from now on, the loser nowhere ahead.
    p->winner[e] = u8(side);
    p->entry[parentOf(e)][sideIn(e)] = w;
    return true;
}

int partyPlanDone(const PartyPlan& p) { return p.members >= 2 && p.winner[0] != kNone ? 1 : 0; }
