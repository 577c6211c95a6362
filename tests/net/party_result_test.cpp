// A party's members in the session data: the group's names and MACs, and
// points that follow their member when the group's order changes.
#include "match/match_rig.h"
#include "console/log.h"
#include "net/adhoc_group.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_stages.h"
#include "net/party_result.h"
#include "net/session_bytes.h"
#include "net/session_data.h"
#include "net/session_points.h"
#include "net/session_records.h"
#include "overlays/game/game_stats.h"
#include "runtime/game_work.h"
#include "screens/setup/side_select.h"
#include "screens/setup/setup_flow.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct PartyMembers : ::testing::Test {
    void SetUp() override {
        rig::bootConsole(0x09000000, 0x09800000);
        am_info_clear();
        sessDataReset();
    }
    void TearDown() override {
        am_info_clear();
        rig::haltConsole();
    }
    // The group: the host and the children in order, member k named "Mk" with MAC 02:..:k.
    static void group(std::initializer_list<int> children) {
        u8* g = a4p_groupinfo_get();
        std::memset(g, 0, kGroupInfoSize);
        g[0] = u8(children.size());
        auto put = [&](int slot, int member) {
            char name[8];
            std::snprintf(name, sizeof name, "M%d", member);
            std::memcpy(g + kGiNames + 32 * slot, name, std::strlen(name));
            u8* mac = slot == 0 ? g + kGiHostMac : g + kGiChildMacs + 6 * (slot - 1);
            const u8 m[6] = {2, 0, 0, 0, 0, u8(member)};
            std::memcpy(mac, m, 6);
        };
        put(0, 1);
        int slot = 1;
        for (int c : children) put(slot++, c);
    }
    static u8* record(int m) { return sessDataPtr() + kSdMemberRecords + kSdMemberRecordSize * u32(m); }
    static const char* name(int m) { return reinterpret_cast<const char*>(sessDataPtr() + kSdMembers + 1 + 32 * m); }
};

TEST_F(PartyMembers, PointsFollowTheirMemberWhenTheOrderChanges) {
    group({2, 3});
    partyMembersNote();
    EXPECT_EQ(sessDataPtr()[kSdMembers] & 15, 2);
    EXPECT_STREQ(name(0), "M1");
    EXPECT_STREQ(name(2), "M3");
    sbWr32(record(1) + 4, 50);   // M2
    sbWr32(record(2) + 4, 70);   // M3
    sessDataPtr()[kSdMainStage] = 5;
    group({3, 4, 2, 5, 6, 7, 8});   // eight members: the most the table holds
    partyMembersNote();
    EXPECT_EQ(sessDataPtr()[kSdMembers] & 15, 7);
    EXPECT_STREQ(name(7), "M8");
    EXPECT_STREQ(name(1), "M3");
    EXPECT_EQ(sbRd32(record(1) + 4), 70u);
    EXPECT_EQ(sbRd32(record(2) + 4), 0u);    // M4 is new
    EXPECT_EQ(sbRd32(record(3) + 4), 50u);
    EXPECT_EQ(sessDataPtr()[kSdMainStage], 5);   // the ladder after the table is left alone

    // Members past the fourth record keep their points with the saved
    // records, by MAC: M6 comes with 30 from an earlier party.
    const u8 m6[6] = {2, 0, 0, 0, 0, 6}, m8[6] = {2, 0, 0, 0, 0, 8};
    sessMemberPointsSet(m6, 30);
    const s32 gains[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    lpdSetMemberGains(gains, 8);
    lpdSetRows(3);
    const PointsDisplay* d = lpdState();
    ASSERT_EQ(d->rowCount, 8);
    int row = 0;
    while (row < 8 && std::strcmp(d->rows[row].name, "M6") != 0) ++row;
    ASSERT_LT(row, 8);
    EXPECT_EQ(d->rows[row].points, 30);
    EXPECT_EQ(d->rows[row].gain, 6);
    EXPECT_EQ(sessMemberPoints(m6), 36);
    EXPECT_EQ(sessMemberPoints(m8), 8);
}

// Each member's string is its profile name: the own from the own profile,
// another's from the block its exchanged record left in the versus records,
// and a member not met yet goes by its nickname, cut to whole characters.
// The points rows and the ladder's history carry them; eight members' long
// names stay clear of the ladder's bytes after the table.
TEST_F(PartyMembers, EveryMemberIsNamedByItsProfileOrItsNickname) {
    auto ucs2 = [](u8* out, const char16_t* text) {
        for (int i = 0; text[i]; ++i) sbWr16(out + 2 * i, u16(text[i]));
    };
    auto string = [](int m) { return reinterpret_cast<const char*>(sessDataPtr() + kSdMembers + 322 + 48 * m); };
    sessInitProfile(nullptr);
    u8 own[124] = {};
    ucs2(own, u"H\u00f4te");
    sessSetProfileBlock(1, own);
    u8 rec[kSessExchangeSize] = {};
    rec[kSxFlags] = 2;   // a block comes with it
    sbWr32(rec + kSxId, 0x2222);
    ucs2(rec + kSxBlock, u"Zweite");
    ASSERT_EQ(sessUpdateVersus(rec), 1);
    sbWr32(rec + kSxId, 0x4444);
    rec[kSxFlags] = 0;   // met, but no block
    ASSERT_EQ(sessUpdateVersus(rec), 1);

    group({2, 3, 4});
    u8* g = a4p_groupinfo_get();
    sbWr32(g + kGiBlocks + 48 * 1, 0x2222);
    sbWr32(g + kGiBlocks + 48 * 3, 0x4444);
    // Thirty letters and a two-byte character that the 31 bytes kept cut in half.
    std::memset(g + kGiNames + 32 * 2, 'a', 30);
    g[kGiNames + 32 * 2 + 30] = 0xC3;
    g[kGiNames + 32 * 2 + 31] = 0xA9;
    am_role = 1;
    partyMembersNote();
    EXPECT_STREQ(string(0), "H\xc3\xb4te");
    EXPECT_STREQ(string(1), "Zweite");
    EXPECT_EQ(std::string(string(2)), std::string(30, 'a'));
    EXPECT_STREQ(string(3), "M4");

    lpdSetRows(3);
    const PointsDisplay* d = lpdState();
    ASSERT_EQ(d->rowCount, 4);
    EXPECT_STREQ(d->rows[1].name, "Zweite");
    EXPECT_STREQ(d->rows[1].label, "M2");
    EXPECT_STREQ(d->rows[3].name, "M4");
    sessHistoryAdd(0, sessDataPtr() + kSdMembers);
    const u8* first = nullptr;
    ASSERT_EQ(sessHistoryCount(&first), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(first + 60 + 32 * 1), "Zweite");

    group({2, 3, 4, 5, 6, 7, 8});
    for (int m = 0; m < 8; ++m) std::memset(g + kGiNames + 32 * m, 'b', 31);
    sessDataPtr()[kSdMainStage] = 5;
    sessDataPtr()[kSdMainStage + 1] = 2;
    partyMembersNote();
    EXPECT_EQ(std::strlen(string(7)), 31u);
    EXPECT_EQ(sessDataPtr()[kSdMainStage], 5);
    EXPECT_EQ(sessDataPtr()[kSdMainStage + 1], 2);
    sessInitProfile(nullptr);
    am_role = 3;
}

// Each side plays the club of its first member that picked one; a side
// without one keeps the club it had.
TEST_F(PartyMembers, EachSidePlaysItsFirstMembersClub) {
    group({2, 3, 4});
    const s8 sides[4] = {1, -1, 1, -1};   // members 1 and 3 on the left
    for (int m = 0; m < 4; ++m) cselSetSide(m, sides[m]);
    mod_adhoc_member_teams_clear();
    AdhocMemberWork* w = mod_adhoc_members();
    w->memberTeam[0] = 70;
    w->memberTeam[2] = 71;
    w->memberTeam[3] = 72;   // member 1 picked none
    mstSetup()->teamId[0] = mstSetup()->teamId[1] = 0xFFFF;
    partySideClubs();
    EXPECT_EQ(mstSetup()->teamId[0], 72);
    EXPECT_EQ(mstSetup()->teamId[1], 70);
    mod_adhoc_member_teams_clear();
    partySideClubs();
    EXPECT_EQ(mstSetup()->teamId[0], 72);
    for (int m = 0; m < 4; ++m) cselSetSide(m, 0);
}

// The ladder is the party's: scores count from side 0 on every console, a
// win moves to the stage's next match and the stage's last win clears it,
// opens the next stage and starts it at its first match.
TEST_F(PartyMembers, WinsCarryTheLadderThroughAStageToTheNext) {
    struct Step {
        u32 g0, g1, x0, x1;
        int result;        // 0 not won, 1 won, 2 cleared
        u32 stage, match;  // where the ladder stands after it
    };
    const Step steps[] = {
        {2, 0, 0, 0, 1, 0, 1}, {0, 1, 0, 0, 0, 0, 1}, {1, 1, 0, 0, 0, 0, 1},
        {1, 1, 1, 0, 1, 0, 2},   // level on goals, won on extra goals
        {3, 1, 0, 0, 2, 1, 0},   // stage 0's three opponents beaten
        {1, 0, 0, 0, 1, 1, 1},
    };
    ASSERT_EQ(sbRd32(sessStageDesc(0, 0) + 24), 3u);
    for (const Step& s : steps) {
        EXPECT_EQ(partyLadderRecord(s.g0, s.g1, s.x0, s.x1), s.result) << s.g0 << "-" << s.g1;
        EXPECT_EQ(sbRd32(sessDataPtr() + kSdStageIndex), s.stage) << s.g0 << "-" << s.g1;
        EXPECT_EQ(sbRd32(sessDataPtr() + kSdMatchIndex), s.match) << s.g0 << "-" << s.g1;
    }
    EXPECT_EQ(sessDataPtr()[kSdCleared + 0], 3);   // newly cleared
    EXPECT_NE(sessDataPtr()[kSdStates + 1], 0);    // stage 1 is open
    EXPECT_EQ(sessDataPtr()[kSdCleared + 1], 0);
}

// A party of six in the eight-member mode splits into the knockout's pair
// matches from the pairing order 5 3 0 2 1 4: each console's traffic goes to
// the members of its own match (the one running it, or its opponent and
// watchers), the match's users are its two members and its clubs theirs.
// Five members, or the four-member mode, keep the one shared match.
TEST_F(PartyMembers, ASplitPartysConsolesMeetOnlyTheirOwnMatch) {
    group({2, 3, 4, 5, 6});   // member k's address ends in k + 1
    am_set_eight_members(1);
    gwbSetGameMode(GAME_MODE_PARTY);
    AdhocMemberWork* w = mod_adhoc_members();
    const u8 order[6] = {5, 3, 0, 2, 1, 4};
    std::memcpy(w->pairOrder, order, sizeof order);
    for (int m = 0; m < 6; ++m) w->memberTeam[m] = u16(70 + m);
    struct Case {
        int member, role;
        std::vector<int> peers;   // by member
        int side;                 // in the pairing, -1 watching
    };
    const Case cases[] = {
        {0, 1, {2, 4}, 0},   // runs [5] for member 2, watched by member 4
        {3, 2, {5}, 1},      // plays [3], run by member 5
        {1, 2, {5}, -1},     // watches [3]: its winner is member 1's next opponent
        {4, 2, {0}, -1},
        {5, 1, {3, 1}, 0},
    };
    for (const Case& c : cases) {
        am_role = c.member == 0 ? 1 : 2;
        am_child_index = c.member - 1;
        u8 macs[4][6] = {};
        int role = -1;
        partyPlanForget();
        ASSERT_EQ(partyMatchPeers(macs, 4, &role), int(c.peers.size())) << c.member;
        EXPECT_EQ(role, c.role) << c.member;
        for (size_t i = 0; i < c.peers.size(); ++i) EXPECT_EQ(macs[i][5], c.peers[i] + 1) << c.member << " peer " << i;
        if (c.side >= 0) {
            EXPECT_EQ(sessDataOwnId(), c.member);
            EXPECT_EQ(sessStateByte() & 1, c.side) << c.member;
        }
        EXPECT_EQ(partyUserSide(0), -1);
        EXPECT_EQ(partyUserSide(1), 1);
        EXPECT_EQ(partyUserSide(2), 0);
        partySideClubs();
        const bool second = c.member == 3 || c.member == 1 || c.member == 5;   // the match [3]: 5 v 3
        EXPECT_EQ(mstSetup()->teamId[0], second ? 75 : 70) << c.member;
        EXPECT_EQ(mstSetup()->teamId[1], second ? 73 : 72) << c.member;
        // No result seen, no next round.
        EXPECT_EQ(partyMatchPeers(macs, 4, &role), 0) << c.member;
        EXPECT_EQ(role, 0);
    }
    group({2, 3, 4, 5});
    u8 macs[4][6];
    int role = 0;
    EXPECT_EQ(partyMatchPeers(macs, 4, &role), -1);
    group({2, 3, 4, 5, 6});
    am_set_eight_members(0);
    EXPECT_EQ(partyMatchPeers(macs, 4, &role), -1);
    EXPECT_EQ(partyPlan(), nullptr);
    am_role = 3;
    am_child_index = -1;
}

// The round's results as the exchange carries them: per entry a known flag,
// the winning side, goals 0 and 1, extra goals 0 and 1 and the two sides'
// points (16-bit, little-endian).
std::vector<u8> results(std::initializer_list<std::array<int, 8>> entries) {
    std::vector<u8> m(size_t(kPartyResultsSize), 0);
    for (const auto& e : entries) {
        u8* q = m.data() + kPartyResultEntrySize * e[0];
        q[0] = 1;
        q[1] = u8(e[1]);
        for (int i = 0; i < 4; ++i) q[2 + i] = u8(e[2 + i]);
        q[6] = u8(e[6]), q[7] = u8(e[6] >> 8);
        q[8] = u8(e[7]), q[9] = u8(e[7] >> 8);
    }
    return m;
}

// A party of six from the order 5 3 0 2 1 4: the first round is [3] 5 v 3
// and [5] 0 v 2, members 1 and 4 go straight on. The results it is handed
// take the round on: member 0, [5]'s winner, runs the semi-final [2]
// against member 4, watched by member 2 who lost to it; the points rows
// give each member its side's points. Bad results are refused whole.
// Pair matches: the pairing road's members from three on in eight-member
// mode, any road's past the members one match carries; the others share one.
TEST_F(PartyMembers, APartySplitsIntoPairsOnThePairingRoadOrPastOneMatchsMembers) {
    gwbSetGameMode(GAME_MODE_PARTY);
    struct Case {
        int eight, members;
        bool dealt;   // a pairing order of the members
        int splits;
    };
    const Case cases[] = {
        {1, 2, true, 0}, {1, 3, true, 1},  {1, 5, true, 1}, {1, 3, false, 0},
        {1, 5, false, 0}, {1, 6, false, 1}, {0, 3, true, 0}, {0, 6, true, 0},
    };
    for (const Case& c : cases) {
        group({});
        a4p_groupinfo_get()[0] = u8(c.members - 1);
        am_set_eight_members(c.eight);
        AdhocMemberWork* w = mod_adhoc_members();
        for (int m = 0; m < 8; ++m) w->pairOrder[m] = u8(c.dealt ? (m + 1) % c.members : 9);
        EXPECT_EQ(partySplits(), c.splits) << c.eight << " " << c.members << " " << c.dealt;
    }
    am_set_eight_members(0);
}

TEST_F(PartyMembers, ASplitPartysNextRoundComesFromTheResultsHandedRound) {
    group({2, 3, 4, 5, 6});
    partyMembersNote();
    am_set_eight_members(1);
    gwbSetGameMode(GAME_MODE_PARTY);
    AdhocMemberWork* w = mod_adhoc_members();
    const u8 order[6] = {5, 3, 0, 2, 1, 4};
    std::memcpy(w->pairOrder, order, sizeof order);
    am_role = 1;
    am_child_index = -1;
    partyPlanForget();
    u8 macs[4][6] = {};
    int role = 0;
    ASSERT_EQ(partyMatchPeers(macs, 4, &role), 2);
    EXPECT_EQ(partyRoundMembers(), 0x3Fu);
    EXPECT_EQ(partyResultsComplete(), 0);
    u8 packed[kPartyResultsSize];
    EXPECT_EQ(partyResultsPack(packed, kPartyResultsSize), kPartyResultsSize);
    EXPECT_EQ(std::vector<u8>(packed, packed + kPartyResultsSize), results({}));   // nothing seen yet

    const std::vector<std::vector<u8>> bad = {
        results({{5, 1, 2, 1, 0, 0, 80, 10}}),   // the side that lost
        results({{5, 2, 2, 1, 0, 0, 80, 10}}),   // no side
        results({{3, 0, 100, 1, 0, 0, 0, 0}}),   // goals past the score's range
        [] { auto m = results({{5, 0, 2, 1, 0, 0, 80, 10}}); m[0] = 2; return m; }(),   // a flag other than 1
        std::vector<u8>(size_t(kPartyResultsSize) - 1, 0),
    };
    for (const auto& m : bad) EXPECT_EQ(partyResultsTake(m.data(), int(m.size())), 0) << m.size();
    EXPECT_EQ(partyResultsComplete(), 0);

    // [5] won 2-1 by side 0; [3] level at 1-1, won on extra goals by side 1.
    // A result of an entry outside the round is passed over.
    const auto first = results({{5, 0, 2, 1, 0, 0, 80, 10}, {1, 0, 1, 0, 0, 0, 5, 5}});
    ASSERT_EQ(partyResultsTake(first.data(), kPartyResultsSize), 1);
    EXPECT_EQ(partyResultsComplete(), 0);
    const auto second = results({{3, 1, 1, 1, 0, 2, 15, 60}, {5, 1, 0, 3, 0, 0, 1, 1}});   // [5] again: kept as first heard
    ASSERT_EQ(partyResultsTake(second.data(), kPartyResultsSize), 1);
    EXPECT_EQ(partyResultsComplete(), 1);
    ASSERT_EQ(partyResultsPack(packed, kPartyResultsSize), kPartyResultsSize);
    EXPECT_EQ(std::vector<u8>(packed, packed + kPartyResultsSize), results({{3, 1, 1, 1, 0, 2, 15, 60}, {5, 0, 2, 1, 0, 0, 80, 10}}));

    partyPointsRows();
    const PointsDisplay* d = lpdState();
    ASSERT_EQ(d->rowCount, 6);
    const s32 gains[6] = {80, 0, 10, 60, 0, 15};
    for (int m = 0; m < 6; ++m) {
        char name[8];
        std::snprintf(name, sizeof name, "M%d", m + 1);
        int row = 0;
        while (row < 6 && std::strcmp(d->rows[row].name, name) != 0) ++row;
        ASSERT_LT(row, 6) << name;
        EXPECT_EQ(d->rows[row].gain, gains[m]) << name;
    }

    const PartyPlan* p = partyPlan();
    EXPECT_EQ(p->entry[1][0], 3);
    EXPECT_EQ(p->entry[1][1], 1);
    EXPECT_EQ(p->entry[2][0], 0);
    EXPECT_EQ(p->entry[2][1], 4);
    ASSERT_EQ(partyMatchPeers(macs, 4, &role), 2);
    EXPECT_EQ(role, 1);
    EXPECT_EQ(macs[0][5], 5);   // member 4
    EXPECT_EQ(macs[1][5], 3);   // member 2 watches
    EXPECT_EQ(partyRoundMembers(), 0x3Fu);   // 3 v 1 watched by 5
    EXPECT_EQ(partyResultsComplete(), 0);
    am_set_eight_members(0);
    EXPECT_EQ(partyResultsComplete(), 1);   // no split, nothing to wait for
    EXPECT_EQ(partyRoundMembers(), 0xFFu);
    EXPECT_EQ(partyResultsTake(first.data(), kPartyResultsSize), 0);
    am_role = 3;
}

// A party's match as the engine ends it, on one member's console: the pair's
// result goes into the pairing table or the shared match's onto the ladder,
// and a member that only watched records nothing.
struct PartyMatchEnd : PartyMembers {
    void SetUp() override {
        matchrig::boot();
        matchrig::installClubs();
        ASSERT_TRUE(matchrig::loadEngine());
        prgInstallHooks();
        gwbReset();
        gwbSetGameMode(GAME_MODE_PARTY);
        mstSetup()->teamId[0] = matchrig::kHome;
        mstSetup()->teamId[1] = matchrig::kAway;
        mstPrepareMatch();
        gmoFlowBegin();
        ASSERT_NE(gmoMatchResultPtr(), nullptr);
        am_info_clear();
        am_set_eight_members(1);
        logCapture(true);
    }
    void TearDown() override {
        for (int m = 0; m < 4; ++m) cselSetSide(m, 0);
        partyPlanForget();
        am_set_eight_members(0);
        am_info_clear();
        am_role = 3;
        am_child_index = -1;
        logCapture(false);
        logClearCaptured();
        matchrig::halt();
    }
    // A fresh session and profile on member `own`'s console.
    static void console(int own) {
        sessDataReset();
        sessInitProfile(nullptr);
        partyPlanForget();
        am_role = own == 0 ? 1 : 2;
        am_child_index = own - 1;
        logClearCaptured();
    }
    // The match ends g0-g1, extra goals x0-x1, in the engine's result record.
    static void score(int g0, int g1, int x0 = 0, int x1 = 0) {
        u8* r = reinterpret_cast<u8*>(const_cast<MatchSummary*>(gmoMatchResultPtr()));
        sbWr16(r + 8, u16(g0));
        sbWr16(r + 756 + 8, u16(g1));
        sbWr16(r + 12, u16(x0));
        sbWr16(r + 756 + 12, u16(x1));
    }
    static std::string lineWith(const char* text) {
        for (const std::string& l : logCaptured())
            if (l.find(text) != std::string::npos) return l;
        return "";
    }
    static const u8* pairing(int e) { return sessDataPtr() + kSdPairings + kSdPairingSize * u32(e); }
};

// Two members on the pairing road play the pair's match: both consoles
// record it under the pairing table's final with the same ids and score,
// won on one and lost on the other, and leave the ladder where it was. With
// no pairing dealt, or both members on one side, the match goes on the
// ladder as every shared match does.
TEST_F(PartyMatchEnd, TwoMembersOnThePairingRoadRecordTheirPairNotTheLadder) {
    struct Case {
        const char* what;
        int own;
        bool dealt, oneSide;
        int g0, g1, x0, x1;
        const char* kept;   // the recorded line's end
        int ownWon;         // the table's result for the own side, -1 not in the table
        u32 code;           // the table's result code
    };
    const Case cases[] = {
        {"the host wins", 0, true, false, 2, 1, 0, 0, "; knockout match [0] won", 1, 7},
        {"the guest loses", 1, true, false, 2, 1, 0, 0, "; knockout match [0] lost", 0, 4},
        {"level, the guest on extra goals", 1, true, false, 1, 1, 0, 2, "; knockout match [0] won", 1, 9},
        // Level on goals and extra goals: the left member goes through, in
        // the table as in the knockout.
        {"a full draw, the host", 0, true, false, 1, 1, 1, 1, "; knockout match [0] won", 1, 9},
        {"a full draw, the guest", 1, true, false, 0, 0, 0, 0, "; knockout match [0] lost", 0, 6},
        {"no pairing dealt", 0, false, false, 2, 1, 0, 0, "; ladder stage 0 match 0 won", -1, 0},
        {"both on the left", 0, true, true, 2, 1, 0, 0, "; ladder stage 0 match 0 won", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        group({2});
        console(c.own);
        cselSetSide(0, -1);
        cselSetSide(1, c.oneSide ? -1 : 1);
        AdhocMemberWork* w = mod_adhoc_members();
        const u8 order[2] = {1, 0};   // the deal does not choose the sides
        for (int i = 0; i < 8; ++i) w->pairOrder[i] = c.dealt && i < 2 ? order[i] : 0xFF;
        score(c.g0, c.g1, c.x0, c.x1);
        ASSERT_EQ(partySplits(), 0);
        ASSERT_EQ(partyRecordMatch(), 1);
        const std::string line = lineWith("party: recorded ");
        EXPECT_NE(line.find(c.kept), std::string::npos) << line;
        EXPECT_EQ(sbRd32(sessProfilePtr() + kSpWins) + sbRd32(sessProfilePtr() + kSpDraws) + sbRd32(sessProfilePtr() + kSpLosses), 1u);
        if (c.ownWon < 0) {
            EXPECT_EQ(sbRd32(sessDataPtr() + kSdMatchIndex), 1u);   // the host's side won
            EXPECT_EQ(pairing(0)[32], 0);
            continue;
        }
        EXPECT_EQ(pairing(0)[32], 0);   // the ids by side: the host on the left
        EXPECT_EQ(pairing(0)[33], 1);
        EXPECT_EQ(pairing(0)[34], c.g0);
        EXPECT_EQ(pairing(0)[35], c.g1);
        EXPECT_EQ(pairing(0)[39], c.x1);
        EXPECT_EQ(pairing(0)[21], c.own);
        EXPECT_EQ(sbRd16(pairing(0) + 26), u32(c.ownWon));
        EXPECT_EQ(sbRd32(pairing(0) + 28), c.code);
        for (int e = 1; e < kPartyPlanEntries; ++e) EXPECT_EQ(pairing(e)[32], 0) << e;
        EXPECT_EQ(sbRd32(sessDataPtr() + kSdStageIndex), 0u);
        EXPECT_EQ(sbRd32(sessDataPtr() + kSdMatchIndex), 0u);
        EXPECT_EQ(sessHistoryCount(nullptr), 0);
    }
}

// Three members from the order 0 1 2: member 2 goes straight to the final
// and watches [1], whose winner it meets. Its console follows member 0's
// match, records nothing of it and moves the winner on once; then it plays
// the final against member 1, who runs it, and records that under [0]. The
// knockout played out, the next match draws it again.
TEST_F(PartyMatchEnd, AMemberWithoutAMatchWatchesThenPlaysTheNextRound) {
    group({2, 3});
    console(2);
    AdhocMemberWork* w = mod_adhoc_members();
    for (int i = 0; i < 8; ++i) w->pairOrder[i] = i < 3 ? u8(i) : 0xFF;
    u8 macs[4][6] = {};
    int role = 0;
    ASSERT_EQ(partyMatchPeers(macs, 4, &role), 1);
    EXPECT_EQ(role, 2);
    EXPECT_EQ(macs[0][5], 1);   // member 0 runs it
    EXPECT_NE(lineWith("party: member 2 watches match [1] run by member 0"), "");
    score(0, 2);
    ASSERT_EQ(partyRecordMatch(), 1);
    EXPECT_EQ(lineWith("party: watched match [1]: "), "party: watched match [1]: 0-2");
    EXPECT_EQ(lineWith("party: recorded "), "");
    EXPECT_EQ(sbRd32(sessProfilePtr() + kSpWins) + sbRd32(sessProfilePtr() + kSpLosses), 0u);
    for (int e = 0; e < kPartyPlanEntries; ++e) EXPECT_EQ(pairing(e)[32], 0) << e;
    EXPECT_EQ(sbRd32(sessDataPtr() + kSdMatchIndex), 0u);
    EXPECT_EQ(partyResultsComplete(), 1);
    ASSERT_EQ(partyRecordMatch(), 1);   // the match is decided already: not moved on twice
    EXPECT_EQ(partyPlan()->entry[0][0], 1);
    EXPECT_EQ(partyPlan()->entry[0][1], 2);

    logClearCaptured();
    ASSERT_EQ(partyMatchPeers(macs, 4, &role), 1);
    EXPECT_EQ(role, 2);
    EXPECT_EQ(macs[0][5], 2);   // member 1 runs the final
    EXPECT_NE(lineWith("party: member 2 plays match [0] against member 1, who runs it"), "");
    EXPECT_EQ(partyUserSide(1), 1);
    score(1, 1);   // level on goals and extra goals: the member running it goes through
    ASSERT_EQ(partyRecordMatch(), 1);
    EXPECT_NE(lineWith("party: recorded 1-1 for side 1;").find("; knockout match [0] lost"), std::string::npos);
    EXPECT_EQ(pairing(0)[32], 1);
    EXPECT_EQ(pairing(0)[33], 2);
    EXPECT_EQ(pairing(0)[22], 1);   // the opponent
    EXPECT_EQ(sbRd32(sessProfilePtr() + kSpDraws), 1u);
    EXPECT_EQ(partyPlanDone(*partyPlan()), 0);   // drawn afresh for the next match
    EXPECT_EQ(partyPlanRole(*partyPlan(), 2).kind, PartyRoleKind::Watch);
}

}  // namespace
