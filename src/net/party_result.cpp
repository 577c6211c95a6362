#include "net/party_result.h"

#include "console/log.h"
#include "gfx2d/text_convert.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "net/session_bytes.h"
#include "net/session_data.h"
#include "net/session_points.h"
#include "net/session_records.h"
#include "overlays/game/game_stats.h"
#include "runtime/game_work.h"
#include "screens/setup/side_select.h"
#include "screens/setup/setup_flow.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr u32 kNamesAt = 1, kMacsAt = 257, kStringsAt = 322, kNameSize = 32, kStringSize = 48;
constexpr u32 kMembersMax = 8, kRecordsMax = 4;
// The member strings of eight members would reach into the ladder's stage
// bytes: each is written as at most 31 bytes and a zero.
constexpr u32 kStringWritten = 32;
// A profile block begins with its UCS-2 name.
constexpr u32 kBlockNameChars = 16;

s32 gSideGain[2] = {};   // the points of the last match's two sides

// A split party's knockout, the order and the party it was drawn for, and
// the console's part in the match under way.
PartyPlan gPlan{};
u8 gPlanOrder[kMembersMax] = {};
int gPlanMembers = 0;
PartyRole gRole{};
u32 gBegun = 0;   // the entries being played when the console's last match began
u32 gRound = 0;   // the members that play or watch in the round under way
bool gIdle = false;   // the console has no match in the round under way

// The round's results this console has seen or been handed.
struct EntryResult {
    bool known;
    u8 side, goals[4];
    u16 gain[2];
};
EntryResult gResults[kPartyPlanEntries] = {};

void noteResult(int e, int side, const u8* goals, u32 gain0, u32 gain1) {
    if (e < 0 || e >= kPartyPlanEntries || gResults[e].known) return;
    EntryResult& r = gResults[e];
    r.known = true;
    r.side = u8(side);
    std::memcpy(r.goals, goals, 4);
    r.gain[0] = u16(std::min<u32>(gain0, 0xFFFF));
    r.gain[1] = u16(std::min<u32>(gain1, 0xFFFF));
}

const u8* memberMac(const u8* table, u32 m) { return table + kMacsAt + 6 * m; }

int partyMembers() { return std::min(adhocMatchingGetClientNum() + 1, int(kMembersMax)); }
const u8* groupMac(int m) { return m == 0 ? a4p_groupinfo_host_mac() : a4p_groupinfo_child_mac(m - 1); }

// The console's part in a split party's match under way; null otherwise.
const PartyRole* splitRole() { return partySplits() && gRole.entry >= 0 ? &gRole : nullptr; }

// The side of the match a group slot plays: 0 the left, 1 the right.
u32 sideOfSlot(int slot) {
    if (const PartyRole* r = splitRole()) return slot == am_get_own_index() && r->side == 1 ? 1 : 0;
    return cselSide(slot) > 0 ? 1 : 0;
}

void logMatches(const PartyPlan& p) {
    std::string text;
    for (int e = 0; e < kPartyPlanEntries; ++e) {
        if (!partyPlanPlayable(p, e)) continue;
        if (!text.empty()) text += "; ";
        text += "[" + std::to_string(e) + "] " + std::to_string(p.entry[e][0]) + " v " + std::to_string(p.entry[e][1]);
        int w[kPartyPlanPeers];
        for (int i = 0, n = partyPlanWatchers(p, e, w, kPartyPlanPeers); i < n; ++i) text += " +" + std::to_string(w[i]);
    }
    logf("party: knockout of %d: %s", p.members, text.c_str());
}

// The side that goes through from the goals of sides 0 and 1, then their
// extra goals: the goals, then the extra goals, and on a full tie the member
// running the match, so every console that saw it agrees.
int winnerOf(const u8* g) {
    if (g[0] != g[1]) return g[0] > g[1] ? 0 : 1;
    return g[2] > g[3] ? 0 : g[3] > g[2] ? 1 : 0;
}
// The same from a result record.
int winnerSide(const u8* r) { return winnerOf(r + 4); }

// The session data's pairing of the console's match: the bracket's ids in
// the table, the own id, the opponent and the own side.
void notePairing(const PartyRole& r, const PartyPlan& plan = gPlan) {
    u8* d = sessDataPtr();
    for (int e = 0; e < kPartyPlanEntries; ++e) {
        d[kSdPairings + kSdPairingSize * u32(e) + 4] = plan.entry[e][0];
        d[kSdPairings + kSdPairingSize * u32(e) + 5] = plan.entry[e][1];
    }
    d[kSdOwnId] = u8(am_get_own_index());
    d[kSdOpponent] = u8(r.opponent);
    d[kSdState] = u8((d[kSdState] & ~1) | (r.side & 1));
}

// A split party's match is over: a member that played it records it in the
// session's pairing table, under the entry the knockout gives it, and the
// winner moves on in the plan.
void recordPairing(const PartyRole& r, int winner) {
    notePairing(r);
    sessRecordPairing();
    partyPlanSetWinner(&gPlan, r.entry, winner);
}

// The host dealt a pairing order for the members (the pairing road).
bool pairingDealt(int n) {
    u8 order[kMembersMax];
    if (n < 0 || n > int(kMembersMax)) return false;
    for (int i = 0; i < n; ++i) order[i] = mod_adhoc_pair_order(i);
    return mod_adhoc_pair_is_permutation(order, n);
}

bool eightMemberParty() { return am_is_eight_members() && gwbGameMode() == GAME_MODE_PARTY; }

// The shared match of a two-member party on the pairing road is its pair's
// match, the final of a knockout of two with the left member on side 0: its
// ids go into the pairing table and `r` is the console's part in it. False
// when the party is no such pair or both members play one side.
bool notePairOfTwo(PartyRole* r) {
    if (!eightMemberParty() || partyMembers() != 2 || !pairingDealt(2)) return false;
    const int own = am_get_own_index();
    const u8 left = sideOfSlot(0) == 0 ? 0 : 1;
    if (own < 0 || own > 1 || sideOfSlot(0) == sideOfSlot(1)) return false;
    const u8 order[2] = {left, u8(1 - left)};
    PartyPlan two;
    partyPlanBuild(&two, order, 2);
    *r = PartyRole{PartyRoleKind::Play, 0, own == left ? 0 : 1, 1 - own, left};
    notePairing(*r, two);
    return true;
}

}  // namespace

int partySplits() {
    if (!eightMemberParty()) return 0;
    const int n = partyMembers();
    // The pairing road plays its members' pairs from three members on; the
    // other roads share one match while the traffic carries every member.
    return n > kPartyOneMatchMost || (n > 2 && pairingDealt(n)) ? 1 : 0;
}

const PartyPlan* partyPlan() {
    if (!partySplits()) return nullptr;
    const int n = partyMembers();
    u8 order[kMembersMax];
    for (int i = 0; i < n; ++i) order[i] = mod_adhoc_pair_order(i);
    // The alternate road deals no pairing order: the members' own order.
    if (!mod_adhoc_pair_is_permutation(order, n))
        for (int i = 0; i < n; ++i) order[i] = u8(i);
    // A new deal, or a knockout played out, draws the bracket again.
    if (n != gPlanMembers || std::memcmp(order, gPlanOrder, size_t(n)) != 0 || partyPlanDone(gPlan)) {
        partyPlanBuild(&gPlan, order, n);
        std::memcpy(gPlanOrder, order, size_t(n));
        gPlanMembers = n;
        gBegun = 0;
    }
    return &gPlan;
}

void partyPlanForget() {
    gPlan = PartyPlan{};
    gPlanMembers = 0;
    gBegun = 0;
    gRound = 0;
    gRole = PartyRole{};
    gIdle = false;
    std::memset(gResults, 0, sizeof gResults);
}

int partyMatchPeers(u8 (*macs)[6], int cap, int* role) {
    const PartyPlan* p = partyPlan();
    if (!p || !macs || !role) return -1;
    const int own = am_get_own_index();
    *role = 0;
    gIdle = false;
    // The next round needs the last one's results; a console sees only those
    // of the match it played or watched.
    for (int e = 0; e < kPartyPlanEntries; ++e)
        if (gBegun >> e & 1 && partyPlanPlayable(*p, e)) {
            gRole = PartyRole{};
            logf("party: member %d has not seen the result of match [%d]: no next round", own, e);
            return 0;
        }
    gRole = partyPlanRole(*p, own);
    gBegun = 0;
    for (int e = 0; e < kPartyPlanEntries; ++e) gBegun |= u32(partyPlanPlayable(*p, e)) << e;
    gRound = 0;
    for (int m = 0; m < p->members; ++m) {
        const PartyRoleKind k = partyPlanRole(*p, m).kind;
        if (k == PartyRoleKind::Play || k == PartyRoleKind::Watch) gRound |= 1u << m;
    }
    std::memset(gResults, 0, sizeof gResults);
    logMatches(*p);
    int peers = 0;
    auto add = [&](int m) {
        if (peers < cap && m >= 0 && m < int(kMembersMax)) std::memcpy(macs[peers++], groupMac(m), 6);
    };
    if (gRole.kind == PartyRoleKind::Play) notePairing(gRole);
    if (gRole.kind == PartyRoleKind::Play && gRole.side == 0) {
        *role = 1;
        add(gRole.opponent);
        int w[kPartyPlanPeers];
        for (int i = 0, n = partyPlanWatchers(*p, gRole.entry, w, kPartyPlanPeers - 1); i < n; ++i) add(w[i]);
        logf("party: member %d runs match [%d] against member %d, %d watching", own, gRole.entry, gRole.opponent, peers - 1);
    } else if (gRole.kind == PartyRoleKind::Play || gRole.kind == PartyRoleKind::Watch) {
        *role = 2;
        add(gRole.host);
        if (gRole.kind == PartyRoleKind::Play)
            logf("party: member %d plays match [%d] against member %d, who runs it", own, gRole.entry, gRole.opponent);
        else
            logf("party: member %d watches match [%d] run by member %d", own, gRole.entry, gRole.host);
    } else {
        gRole.entry = -1;
        gIdle = gBegun != 0;
        logf("party: member %d has no match to play or watch", own);
    }
    return peers;
}

s8 partyUserSide(int user) {
    if (splitRole()) return s8(user == 0 ? -1 : user == 1 ? 1 : 0);
    return cselSide(user);
}

int partyUserMember(int user) {
    if (const PartyRole* r = splitRole()) {
        if (user != 0 && user != 1) return -1;
        const u8 m = gPlan.entry[r->entry][user];
        return m == kPartyPlanNone ? -1 : m;
    }
    return user >= 0 && user < int(kMembersMax) ? user : -1;
}

namespace {
// The first club picked by a member on a side (0 the left, 1 the right).
u16 sideFirstClub(int side) {
    for (int m = 0; m < partyMembers(); ++m) {
        const s8 at = cselSide(m);
        const u16 club = mod_adhoc_member_team(m);
        if (at != 0 && (at > 0) == (side == 1) && club != 0xFFFF) return club;
    }
    return 0xFFFF;
}
}  // namespace

u16 partyMemberClub(int member) {
    if (member < 0 || member >= partyMembers()) return 0xFFFF;
    if (partySplits()) return mod_adhoc_member_team(member);
    const s8 at = cselSide(member);
    return at == 0 ? 0xFFFF : sideFirstClub(at > 0 ? 1 : 0);
}

void partySideClubs() {
    MatchSetup* s = mstSetup();
    if (const PartyRole* r = splitRole()) {
        for (int side = 0; side < 2; ++side) {
            const u16 club = mod_adhoc_member_team(gPlan.entry[r->entry][side]);
            if (club != 0xFFFF) s->teamId[side] = club;
        }
        return;
    }
    // The side's first member picks its club.
    for (int side = 0; side < 2; ++side)
        if (const u16 club = sideFirstClub(side); club != 0xFFFF) s->teamId[side] = club;
}

namespace {
// Member m's string: its profile name as its block gives it, the own from
// the own profile and another's from the block its exchanged record left in
// the versus records; its nickname while neither is known.
void memberString(const u8* g, u32 m, u8* out) {
    char text[kStringSize] = {};
    const u8* block = nullptr;
    if (int(m) == am_get_own_index()) {
        if (sessProfileFlag()) block = sessGetProfile();
    } else if (const u32 id = sbRd32(g + kGiBlocks + 48 * m)) {
        const s32 e = sessFindVersus(id);
        if (e >= 0 && sessVersusBlockState(u32(e)) == 1) block = sessVersusBlock(u32(e));
    }
    if (block) cnvUcs2ToUtf8N(block, kBlockNameChars, text, kStringWritten);
    if (!text[0]) adhocCopyName(text, kNameSize, g + kGiNames + kNameSize * m);
    std::memcpy(out, text, kStringWritten);
}
}  // namespace

void partyMembersNote() {
    const u8* g = a4p_groupinfo_get();
    if (!g) return;
    u8* table = sessDataPtr() + kSdMembers;
    u8* records = sessDataPtr() + kSdMemberRecords;
    u8 oldTable[kMacsAt + 6 * kMembersMax];
    u8 oldRecords[kSdMemberRecordSize * kRecordsMax];
    std::memcpy(oldTable, table, sizeof oldTable);
    std::memcpy(oldRecords, records, sizeof oldRecords);
    const u32 oldCount = std::min<u32>((oldTable[0] & 15) + 1u, kRecordsMax);
    const u32 count = std::min<u32>(u32(adhocMatchingGetClientNum()) + 1, kMembersMax);
    std::memset(table, 0, kStringsAt + kStringSize * (kMembersMax - 1) + kStringWritten);
    std::memset(records, 0, sizeof oldRecords);
    table[0] = u8(count - 1);
    for (u32 m = 0; m < count; ++m) {
        std::memcpy(table + kNamesAt + kNameSize * m, g + kGiNames + kNameSize * m, kNameSize - 1);
        std::memcpy(table + kMacsAt + 6 * m, m == 0 ? g + kGiHostMac : g + kGiChildMacs + 6 * (m - 1), 6);
        memberString(g, m, table + kStringsAt + kStringSize * m);
        if (m >= kRecordsMax) continue;
        for (u32 o = 0; o < oldCount; ++o)
            if (std::memcmp(memberMac(oldTable, o), memberMac(table, m), 6) == 0)
                std::memcpy(records + kSdMemberRecordSize * m, oldRecords + kSdMemberRecordSize * o, kSdMemberRecordSize);
    }
}

int partyRecordMatch() {
    if (!gmoMatchResultPtr()) {
        logf("party: no match result to record");
        return 0;
    }
    const PartyRole* split = splitRole();
    if (split && split->kind == PartyRoleKind::Watch) {
        // A watcher records nothing; the match's winner moves on in its plan.
        // Each side's points, for the rows of the members that played it.
        sessBuildResult(1);
        const u32 gain1 = sessMatchPoints();
        sessBuildResult(0);
        const u32 gain0 = sessMatchPoints();
        const u8* r = sessGetResult();
        // Once: a later call finds the match decided.
        if (partyPlanSetWinner(&gPlan, split->entry, winnerSide(r))) {
            noteResult(split->entry, winnerSide(r), r + 4, gain0, gain1);
            logf("party: watched match [%d]: %u-%u", split->entry, r[4], r[5]);
        }
        for (s32& g : gSideGain) g = 0;
        return 1;
    }
    const int own = am_get_own_index();
    const u32 side = sideOfSlot(own);
    // Members play on both sides: each side's points, the own side's last so
    // the result stays the console's own.
    sessBuildResult(1 - side);
    gSideGain[1 - side] = s32(sessMatchPoints());
    sessBuildResult(side);
    gSideGain[side] = s32(sessMatchPoints());
    sessClampResult();
    sessCountProfile();
    const u8* r = sessGetResult();
    sbWr32(sessProfilePtr() + kSpDate, sbRd32(r));
    sessSetDirty(1);
    PartyRole two;
    if (split || notePairOfTwo(&two)) {
        // The pairs' results part the ladder between consoles: a pair's match
        // is the knockout's, recorded in the pairing table.
        const int winner = winnerSide(r);
        if (split) {
            recordPairing(*split, winner);
            noteResult(split->entry, winner, r + 4, u32(gSideGain[0]), u32(gSideGain[1]));
        } else {
            sessRecordPairing();
        }
        const PartyRole& pair = split ? *split : two;
        logf("party: recorded %u-%u for side %u; profile %u-%u-%u; knockout match [%d] %s", r[4 + side], r[5 - side], side,
             sbRd32(sessProfilePtr() + kSpWins), sbRd32(sessProfilePtr() + kSpDraws), sbRd32(sessProfilePtr() + kSpLosses),
             pair.entry, winner == pair.side ? "won" : "lost");
        return 1;
    }
    const u8* course = sessCourseState();
    const u32 stage = sbRd32(course + 4), match = sbRd32(course + 8);
    const int ladder = partyLadderRecord(r[4], r[5], r[6], r[7]);
    logf("party: recorded %u-%u for side %u; profile %u-%u-%u; ladder stage %u match %u %s", r[4 + side], r[5 - side], side,
         sbRd32(sessProfilePtr() + kSpWins), sbRd32(sessProfilePtr() + kSpDraws), sbRd32(sessProfilePtr() + kSpLosses), stage,
         match, ladder == 2 ? "cleared" : ladder == 1 ? "won" : "not won");
    return 1;
}

int partyLadderRecord(u32 goals0, u32 goals1, u32 extra0, u32 extra1) {
    // The ladder is the party's, the same on every console: it counts from
    // the left side, the host's, whose club the history keeps as the home club.
    sessSetLastScore(goals0, goals1, extra0, extra1);
    sessLadderRecordMatch();
    if (goals0 + extra0 <= goals1 + extra1) return 0;
    // A win moves on to the stage's next match, the last one to the next stage.
    u8* course = sessCourseState();
    const u32 stage = sbRd32(course + 4), match = sbRd32(course + 8);
    if (!sessGetClearedFlag()) {
        sbWr32(course + 8, std::min<u32>(match + 1, std::max<u32>(sessCurrentStageTeamCount(), 1) - 1));
        return 1;
    }
    if (stage + 1 < u32(kSessMainStages)) {
        sbWr32(course + 4, stage + 1);
        sbWr32(course + 8, 0);
    }
    return 2;
}

void partyPointsRows() {
    s32 gains[kMembersMax] = {};
    if (splitRole()) {
        // Each member gains what its side of its match did, as the round's
        // results tell; a member that only watched gains nothing.
        for (int e = 0; e < kPartyPlanEntries; ++e) {
            if (!(gBegun >> e & 1) || !gResults[e].known) continue;
            for (int side = 0; side < 2; ++side)
                if (gPlan.entry[e][side] < kMembersMax) gains[gPlan.entry[e][side]] = gResults[e].gain[side];
        }
    } else {
        for (u32 m = 0; m < kMembersMax; ++m) gains[m] = gSideGain[sideOfSlot(int(m))];
    }
    lpdSetMemberGains(gains, int(kMembersMax));
    lpdSetRows(3);
}

int partyResultsPack(u8* out, int cap) {
    if (!out || cap < kPartyResultsSize || !partySplits() || !gBegun) return 0;
    std::memset(out, 0, size_t(kPartyResultsSize));
    for (int e = 0; e < kPartyPlanEntries; ++e) {
        const EntryResult& r = gResults[e];
        if (!(gBegun >> e & 1) || !r.known) continue;
        u8* q = out + kPartyResultEntrySize * e;
        q[0] = 1;
        q[1] = r.side;
        std::memcpy(q + 2, r.goals, 4);
        sbWr16(q + 6, r.gain[0]);
        sbWr16(q + 8, r.gain[1]);
    }
    return kPartyResultsSize;
}

int partyResultsTake(const u8* d, int size) {
    if (!d || size != kPartyResultsSize || !partySplits()) {
        logf("party: dropped %d bytes of results: not this party's", size);
        return 0;
    }
    // The whole message is checked before any of it is taken.
    for (int e = 0; e < kPartyPlanEntries; ++e) {
        const u8* q = d + kPartyResultEntrySize * e;
        if (q[0] == 0) continue;
        if (q[0] != 1 || q[1] > 1 || q[2] > 99 || q[3] > 99 || int(q[1]) != winnerOf(q + 2)) {
            logf("party: dropped results: entry %d is no result", e);
            return 0;
        }
    }
    for (int e = 0; e < kPartyPlanEntries; ++e) {
        const u8* q = d + kPartyResultEntrySize * e;
        if (q[0] == 0 || !(gBegun >> e & 1) || gResults[e].known || !partyPlanPlayable(gPlan, e)) continue;
        partyPlanSetWinner(&gPlan, e, q[1]);
        noteResult(e, q[1], q + 2, sbRd16(q + 6), sbRd16(q + 8));
        logf("party: result of match [%d] received: %u-%u", e, q[2], q[3]);
    }
    return 1;
}

int partyResultsComplete() {
    if (!partySplits() || !gBegun) return 1;
    for (int e = 0; e < kPartyPlanEntries; ++e)
        if (gBegun >> e & 1 && gPlan.winner[e] == kPartyPlanNone) return 0;
    return 1;
}

u32 partyRoundMembers() { return partySplits() && gBegun ? gRound : 0xFFu; }

int partyWaitsOutRound() { return gIdle && partySplits() && gBegun ? 1 : 0; }
