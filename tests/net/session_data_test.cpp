// The multi-console session record: the ladder, its history, the extra
// stages' drawn clubs and the bank a host sends.
#include "net/session_bytes.h"
#include "net/session_data.h"
#include "net/session_points.h"
#include "net/session_records.h"
#include "football/user_record.h"
#include "runtime/game_work.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

struct SessionData : ::testing::Test {
    void SetUp() override {
        rig::bootConsole(0x09000000, 0x09800000);
        sessDataReset();
    }
    void TearDown() override { rig::haltConsole(); }
    static u8* d() { return sessDataPtr(); }
    // The last match of main stage `stage` won 1-0 while the current main stage is `current`.
    static void winLastMatchOf(u32 stage, s8 current) {
        sbWr32(d() + kSdCourse, 0);
        sbWr32(d() + kSdStageIndex, stage);
        sbWr32(d() + kSdMatchIndex, sbRd32(sessStageDesc(0, stage) + 24) - 1);
        d()[kSdMainStage] = u8(current);
        sessSetLastScore(1, 0, 0, 0);
        sessLadderRecordMatch();
    }
};

TEST_F(SessionData, AStageFourWinOpensExtraStageZeroOnlyFromMainStageFour) {
    winLastMatchOf(4, 4);
    EXPECT_EQ(sessGetClearedFlag(), 1);
    EXPECT_EQ(d()[kSdCleared + 4], 3);
    EXPECT_EQ(d()[kSdStates + 5], 3);   // the stages after it, over the member count
    EXPECT_EQ(d()[kSdStates + 21], 3);
    EXPECT_EQ(sessClearCounts()[4], 1);
    sessDataReset();
    winLastMatchOf(4, 5);
    EXPECT_EQ(d()[kSdStates + 21], 0);
    EXPECT_EQ(d()[kSdStates + 5], 3);
}

TEST_F(SessionData, ALostOrEarlierMatchClearsNothing) {
    sbWr32(d() + kSdStageIndex, 0);
    sbWr32(d() + kSdMatchIndex, 0);   // stage 0 has three matches
    sessSetLastScore(2, 0, 0, 0);
    sessLadderRecordMatch();
    EXPECT_EQ(sessGetClearedFlag(), 0);
    EXPECT_EQ(d()[kSdCleared], 0);
    sbWr32(d() + kSdMatchIndex, 2);
    sessSetLastScore(0, 0, 0, 1);   // lost on extra goals
    sessLadderRecordMatch();
    EXPECT_EQ(sessGetClearedFlag(), 0);
}

TEST_F(SessionData, TheTwentyFirstHistoryEntryDropsTheOldest) {
    u8 members[700] = {};
    for (u32 n = 0; n < 21; ++n) sessHistoryAdd(n % 21, members);
    const u8* first = nullptr;
    EXPECT_EQ(sessHistoryCount(&first), 20);
    EXPECT_EQ(sbRd32(first) & 31, 20u);                        // newest first
    EXPECT_EQ(sbRd32(first + kSessHistoryEntry * 19) & 31, 1u);   // stage 0 fell off
    EXPECT_EQ(sessClearCounts()[0], 1);
}

TEST_F(SessionData, DrawnClubsAreDistinctWithinAStageAndInRange) {
    for (unsigned seed : {1u, 7u, 12345u}) {
        std::srand(seed);
        sessDrawExtraTeams();
        for (u32 e = 0; e < 4; ++e) {
            const u8* desc = sessStageDesc(1, e);
            std::set<u32> clubs;
            for (u32 i = 0; i < 3; ++i) {
                const u32 club = sbRd32(desc + 28 + 4 * i);
                EXPECT_GE(club, 67u);
                EXPECT_LE(club, 201u);
                clubs.insert(club);
            }
            EXPECT_EQ(clubs.size(), 3u) << seed << " " << e;
            EXPECT_EQ(sbRd32(desc + 28 + 12), 0xffffu);
        }
    }
}

TEST_F(SessionData, ABankFromAPeerIsTakenOnlyWhenItsClubsFitTheTables) {
    std::vector<u8> bank(sessExtraBank(), sessExtraBank() + kSessExtraBankSize);
    for (u32 e = 0; e < 4; ++e)
        for (u32 i = 0; i < 3; ++i) sbWr32(bank.data() + 44 * e + 28 + 4 * i, 100 + e * 3 + i);
    EXPECT_EQ(sessExtraBankLoad(bank.data(), u32(bank.size())), 1);
    EXPECT_EQ(sbRd32(sessStageDesc(1, 2) + 28), 106u);
    std::vector<u8> bad = bank;
    sbWr32(bad.data() + 44 * 1 + 24, 40);   // an opponent count past the four slots
    EXPECT_EQ(sessExtraBankLoad(bad.data(), u32(bad.size())), 0);
    bad = bank;
    sbWr32(bad.data() + 44 * 3 + 28, 9000);
    EXPECT_EQ(sessExtraBankLoad(bad.data(), u32(bad.size())), 0);
    EXPECT_EQ(sessExtraBankLoad(bank.data(), 100), 0);
    EXPECT_EQ(sbRd32(sessStageDesc(1, 3) + 28), 109u);   // the taken bank stays
}

TEST_F(SessionData, TheMainBankHoldsTheLadderAndTheHighlightListStaysWithinFifteen) {
    EXPECT_EQ(sbRd32(sessStageDesc(0, 20) + 24), 4u);
    EXPECT_EQ(sbRd32(sessStageDesc(0, 1) + 28), 75u);
    EXPECT_EQ(sessStageDesc(0, 21), nullptr);
    EXPECT_EQ(sessStageDesc(1, 4), nullptr);
    for (u32 n = 0; n < kSessStages; ++n) d()[kSdStates + n] = 1;
    sessHighlightRange(0, 30);   // 21 stages and four extra ones
    const u8* h = d() + kSdHighlight;
    EXPECT_EQ(h[0], 0);
    EXPECT_EQ(h[5], 246);   // extra stage 0 after stage 4
    EXPECT_EQ(d()[kSdHighlight + 15], 0);   // nothing past the list
}

// A party's rows are named by the member's string when it has one, else by
// its nickname, and labelled by the nickname cut to 12 bytes of whole
// characters; the table is laid out by hand: the count, the nicknames from
// byte 1, the MACs from 257, the strings from 322.
TEST_F(SessionData, PartyRowsAreNamedByTheMembersStringsAndLabelledByTheirNicknames) {
    sessInitProfile(nullptr);
    u8* table = d() + kSdMembers;
    table[0] = 3;   // four members
    const char* names[] = {"HOST1", "GUEST2", "A\xc3\x85\xc3\x85\xc3\x85\xc3\x85\xc3\x85\xc3\x85", "LONGNICKNAME99"};
    for (u32 m = 0; m < 4; ++m) {
        std::memcpy(table + 1 + 32 * m, names[m], std::strlen(names[m]));
        table[257 + 6 * m] = u8(0x10 + m);   // distinct MACs
    }
    std::memcpy(table + 322 + 48 * 1, "Harbour Town Rovers", 19);   // member 1's own string, past a label's length
    lpdSetRows(3);
    const PointsDisplay* p = lpdState();
    ASSERT_EQ(p->rowCount, 4);
    struct Want {
        const char* name;
        const char* label;
    } want[] = {{"HOST1", "HOST1"}, {"Harbour Town Rovers", "GUEST2"}, {names[2], "A\xc3\x85\xc3\x85\xc3\x85\xc3\x85\xc3\x85"},
                {"LONGNICKNAME99", "LONGNICKNAME"}};
    for (const Want& w : want) {
        bool found = false;
        for (int i = 0; i < p->rowCount; ++i)
            if (std::strcmp(p->rows[i].name, w.name) == 0) {
                found = true;
                EXPECT_STREQ(p->rows[i].label, w.label) << w.name;
            }
        EXPECT_TRUE(found) << w.name;
    }
}

// Names taken from fixed fields of records and member tables end on a whole
// character where a two-byte one crosses the field's end.
TEST_F(SessionData, NamesCutAtTheirFieldKeepWholeCharacters) {
    const std::string aa = "\xc3\x85";   // one character, two bytes
    sessInitProfile(nullptr);
    sessBeginVersus();
    sessKnownIds()[252] = 2;
    sbWr32(sessKnownIds() + 4, 0x2222);
    sessVersusPtr()[0] = 1;   // one versus entry, the opponent's
    sbWr32(sessVersusEntry(0) + kSvKey, 0x2222);
    const std::string label = aa + aa + aa + aa + aa + "A";   // 11 bytes, then a character on bytes 11-12
    std::memcpy(sessVersusEntry(0) + kSvBlock52 + 36, (label + aa).data(), label.size() + 2);
    lpdSetRows(1);
    ASSERT_EQ(lpdState()->rowCount, 2);
    EXPECT_EQ(std::string(lpdState()->rows[1].label), label);

    std::string name = "A";
    for (int i = 0; i < 15; ++i) name += aa;   // 31 bytes, then a character on bytes 31-32
    u8* table = d() + kSdMembers;
    table[0] = 0;   // one member
    std::memcpy(table + 1, (name + aa).data(), name.size() + 2);
    lpdSetRows(3);
    ASSERT_EQ(lpdState()->rowCount, 1);
    EXPECT_EQ(std::string(lpdState()->rows[0].name), name);
}

// The known ids' rows: an id without a versus entry reads empty and gains
// nothing (no other opponent's entry stands in for it), and an opponent
// whose entry holds no name goes by the name the session knows it by.
TEST_F(SessionData, AKnownIdWithoutAVersusEntryReadsEmpty) {
    sessInitProfile(nullptr);
    sessBeginVersus();
    u8 rec[kSessExchangeSize] = {};
    rec[kSxFlags] = 2;   // the block comes with it
    sbWr32(rec + kSxId, 0x2222);
    sbWr16(rec + kSxBlock, 'Z');
    std::memcpy(rec + kSxBlock52 + 36, "Z2", 2);
    ASSERT_EQ(sessUpdateVersus(rec), 1);
    sbWr32(rec + kSxId, 0x4444);
    rec[kSxFlags] = 0;   // met without a name
    std::memset(rec + kSxBlock52, 0, 52);
    ASSERT_EQ(sessUpdateVersus(rec), 1);
    sessVersusAddPoints(0, 7);
    const u8 mac[6] = {2, 0, 0, 0, 0, 4};
    sessClearParticipants();
    sessSetParticipant(0, mac, 0x4444, 1);
    sessSetParticipantCount(1);
    sessSetParticipantName(0, "GUEST4 with a long nickname");
    const u32 ids[4] = {0x1111, 0x3333, 0x2222, 0x4444};   // 0x3333 has no entry
    for (u32 i = 0; i < 4; ++i) sbWr32(sessKnownIds() + 4 * i, ids[i]);
    sessKnownIds()[252] = 4;
    const s32 m = s32(sessMatchPoints());
    ASSERT_GT(m, 0);
    lpdSetRows(1);
    const PointsDisplay* p = lpdState();
    ASSERT_EQ(p->rowCount, 4);
    struct Want {
        const char* name;
        const char* label;
        s32 points, gain;
    } want[] = {{"", "", 0, 0}, {"Z", "Z2", 7, m}, {"GUEST4 with a long nickname", "GUEST4 with ", 0, m}};
    for (int i = 1; i < 4; ++i) {
        const PointsRow& r = p->rows[i];
        const Want& w = want[i - 1];
        EXPECT_STREQ(r.name, w.name) << i;
        EXPECT_STREQ(r.label, w.label) << i;
        EXPECT_EQ(r.points, w.points) << i;
        EXPECT_EQ(r.gain, w.gain) << i;
        EXPECT_EQ(r.icon, 0) << i;
    }
    EXPECT_EQ(sessVersusCount(), 2u);   // nothing made for the id without one
    EXPECT_EQ(sbRd32(sessVersusEntry(0) + kSvPoints), u32(7 + m));
    EXPECT_EQ(sbRd32(sessVersusEntry(1) + kSvPoints), u32(m));
    EXPECT_EQ(sessParticipantName(0x3333)[0], 0);
}

// Nine rows on the points display: eight shown, one scroll down and no second.
TEST_F(SessionData, NineRowsAllowOneScrollDownNotTwo) {
    sessInitProfile(nullptr);
    sessBeginVersus();
    sessKnownIds()[252] = 9;
    lpdSetRows(1);
    PointsDisplay* p = lpdState();
    EXPECT_EQ(p->rowCount, 9);
    EXPECT_EQ(p->visible, 8);
    EXPECT_EQ(p->scrollBar, 1);
    p->scrollRequest = 1;
    lpdScrollStep();
    EXPECT_EQ(p->scroll, 1);
    p->scrollRequest = 1;
    lpdScrollStep();
    EXPECT_EQ(p->scroll, 1);
    p->scrollRequest = -1;
    lpdScrollStep();
    p->scrollRequest = -1;
    lpdScrollStep();
    EXPECT_EQ(p->scroll, 0);
}

TEST_F(SessionData, RowsOutsideTheWindowTakeTheirGainAtOnce) {
    sessInitProfile(nullptr);
    sessBeginVersus();
    sessKnownIds()[252] = 9;
    lpdSetRows(1);
    PointsDisplay* p = lpdState();
    for (int i = 0; i < 9; ++i) {
        p->rows[i].points = 10;
        p->rows[i].gain = i == 3 ? 0 : 5;
    }
    EXPECT_EQ(lpdCountUpAll(), 0);
    EXPECT_EQ(p->rows[8].points, 15);   // row 8 lies below the window
    EXPECT_EQ(p->rows[8].gain, 0);
    EXPECT_EQ(p->rows[1].points, 11);
    EXPECT_EQ(p->gainShown[3], 0);      // no gain: no gain text after the first step
    EXPECT_EQ(p->gainShown[1], 1);
    int done = 0;
    for (int i = 0; i < 10 && !done; ++i) done = lpdCountUpAll();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(p->rows[0].points, 15);
}

}  // namespace

namespace {

TEST_F(SessionData, AnAwardedPairingWinIsRecordedUnderItsPairing) {
    u8* p = d() + kSdPairings + kSdPairingSize * 2;
    p[4] = 5;   // side 0's id
    p[5] = 1;   // side 1's id: this console
    gwbGet()->forcedResult = 1;
    gwbGet()->forcedLoser = 0;
    d()[kSdOwnId] = 1;
    d()[kSdOpponent] = 5;
    d()[kSdState] |= 1;   // the own side is side 1
    const s16 before = *urecSessionWinCounter();
    sessRecordPairing();
    const u8* w = sessPairingEntry();
    EXPECT_EQ(w[20], 2);
    EXPECT_EQ(sbRd16(w + 26), 1);     // won
    EXPECT_EQ(sbRd32(w + 28), 7u);
    EXPECT_EQ(p[34], 0);              // goals of side 0, then side 1
    EXPECT_EQ(p[35], 3);
    EXPECT_EQ(sbRd32(d() + kSdFlagWord) & 8, 0u);   // a win outside pairing 0 leaves the flag
    EXPECT_EQ(*urecSessionWinCounter(), before);     // only pairing 0 counts towards the award
    EXPECT_EQ(d()[kSdOpponent], 255);
    EXPECT_EQ(d()[kSdState] & 1, 0);
    gwbGet()->forcedResult = 0;
}

}  // namespace
