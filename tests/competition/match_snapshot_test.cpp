// The career's match snapshot and the own player's report over hand-made
// summaries and event logs, with the engine resident.
#include "mode_rig.h"

#include "../match/match_rig.h"
#include "competition/career_match.h"
#include "competition/career_record.h"
#include "competition/match_snapshot.h"
#include "match/match_stats.h"
#include "overlays/game/game_stats.h"

#include <initializer_list>

namespace {

constexpr u32 kRecord = 346752;          // the career record in block A
constexpr u32 kReport = kRecord + 26264;
constexpr u32 kFlags = kRecord + 26384;
constexpr u32 kMatchUp = 376884, kSlots = 385044, kSlotBytes = 1300;
constexpr u32 kCompanionAt = 0x5300;     // below block A in area 5
constexpr u16 kOwnId = 4321;
constexpr u8 kOwnPos = 3;                // his squad position and match index
constexpr u8 kKey = kOwnPos;             // side 0

class CareerReport : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(5));
        gwbSetGameMode(GAME_MODE_CAREER);
        const u32 base = moderig::areaBase(5);
        std::memset(mem::ptr(moderig::blockAAddr()), 0, kModeBlockASize);
        std::memset(mem::ptr(base + kCompanionAt), 0, 64);
        for (int w = 0; w < 4; ++w) moderig::setWord(base + kModeBlockAPointersOffset + 8 * w, 0);
        moderig::setWord(base + kModeBlockAPointersOffset, moderig::blockAAddr());
        moderig::setWord(base + kModeBlockAPointersOffset + 8, base + kCompanionAt);
        u8* c = mem::ptr(base + kCompanionAt);
        c[52] = 0;   // the player's club plays side 0
        c[53] = 1;
        moderig::a(kMatchUp)[1] = 0;
        moderig::a(kMatchUp)[2] = 1;
        wrU16(moderig::a(kRecord + 372), kOwnId);
        for (u32 s = 0; s < 2; ++s) {
            u8* t = moderig::a(kSlots + kSlotBytes * s);
            wrU16(t, u16(100 + s));
            for (u32 i = 0; i < 32; ++i) t[1265 + i] = u8(i);
        }
        wrU16(moderig::a(kSlots + 484 + 24 * kOwnPos), kOwnId);
        mssStartEventLog(-1);
    }
    void TearDown() override {
        mssStopEventLog();
        matchrig::halt();
    }

    void score(s16 own, s16 other) {
        MatchSummary pair[2] = {};
        pair[0].goals = own;
        pair[1].goals = other;
        gmoSummariesTake(reinterpret_cast<const u8*>(pair));
    }
    static u32 ev(u8 kind, u8 actor, u16 cell = 0, u8 b4 = 0, u8 b5 = 0) {
        u8 r[14] = {};
        wrU16(r, cell);
        r[2] = b4;
        r[3] = b5;
        return gmoLogEvent(kind, actor, r);
    }
    static void minute(u8 m) { gmoLogEvent(1, m, nullptr); }
    static u8* R() { return moderig::a(kReport); }
};

TEST_F(CareerReport, TheWinningGoalOfATwoOneWin) {
    score(2, 1);
    minute(10), ev(3, 32 + 5);          // the other side leads
    minute(30), ev(3, 7);               // a team-mate levels
    minute(70), ev(10, kKey), ev(3, kKey);   // he shoots and scores the second
    mdaBuildMatchSnapshot();
    EXPECT_EQ(R()[3], 2);
    EXPECT_EQ(R()[66], 1);
    EXPECT_EQ(R()[67], 70);
    EXPECT_EQ(R()[71], 0);
    EXPECT_EQ(R()[65], 10);             // the minute the other side's last goal came
    EXPECT_EQ(rdU16(R() + 4), 101);     // the opponent's team id
    EXPECT_EQ(R()[60], 1);              // a starter
    EXPECT_EQ(rdU32(R() + 80), 1u);
    const u8* snap = mdaSnapshot();
    EXPECT_EQ(rdU16(snap), 2);
    EXPECT_EQ(rdU16(snap + 2), 1);
    EXPECT_EQ(rdU16(snap + 18), 0);     // the career screens are not loaded: no own player
}

TEST_F(CareerReport, TheLevellingGoalOfADraw) {
    score(1, 1);
    minute(20), ev(3, kKey);
    minute(80), ev(3, 32 + 2);
    mdaBuildMatchSnapshot();
    EXPECT_EQ(R()[3], 1);
    EXPECT_EQ(R()[66], 0);
    EXPECT_EQ(R()[71], 1);
    EXPECT_EQ(R()[72], 20);
}

// Shots by distance: 26 counts in both, 16 only in the first; the cells lie
// on the pitch's middle row, the player attacking the far goal.
TEST_F(CareerReport, ShotsByDistance) {
    score(0, 0);
    minute(5);
    ev(10, kKey, u16(234 + 312 * 104));
    ev(10, kKey, u16(263 + 312 * 104));
    ev(10, kKey, u16(264 + 312 * 104));   // just under 16
    ev(10, 32 + 4, u16(234 + 312 * 104));   // another player's
    mdaBuildMatchSnapshot();
    EXPECT_EQ(R()[9], 2);
    EXPECT_EQ(R()[10], 1);
}

TEST_F(CareerReport, NothingWithoutHisClubOrInTheCupEventsWithoutTheFlag) {
    score(1, 0);
    ev(3, kKey);
    moderig::a(12 + 2)[0] = 18;   // an event of 17-24, record byte 476 at 0
    mdaBuildMatchSnapshot();
    EXPECT_EQ(R()[2], 0);
    EXPECT_EQ(rdU32(R() + 80), 0u);
    moderig::a(12 + 2)[0] = 0;
    moderig::a(kMatchUp)[1] = 9;   // neither of the match's clubs is his
    moderig::a(kMatchUp)[2] = 8;
    mdaBuildMatchSnapshot();
    EXPECT_EQ(rdU32(R() + 80), 0u);
    EXPECT_EQ(moderig::a(kFlags)[82], 0);
}

// The match flow's view of him: his side, squad position and the position
// byte in block A's copy of his record.
TEST_F(CareerReport, HisSideAndPositionForTheMatchFlow) {
    EXPECT_EQ(mdaCareerSide(), 0);
    EXPECT_EQ(mdaModePlayer(), kOwnPos);
    moderig::a(kMatchUp)[1] = 1;   // his club now plays match side 1 of another pairing
    moderig::a(kMatchUp)[2] = 5;
    EXPECT_EQ(mdaCareerSide(), 1);
    mdaSetCareerPosition(6);
    EXPECT_EQ(mdaCareerPosition(), 6);
    EXPECT_EQ(static_cast<u8*>(mdaCareerPlayerRecordLocal())[kCareerPositionAt], 6);
    EXPECT_EQ(moderig::a(kRecord + 124)[kCareerPositionAt], 6);
    onlSetOnline(1);
    EXPECT_EQ(mdaCareerPlayerRecordLocal(), nullptr);
    EXPECT_EQ(mdaCareerPosition(), 0);
    onlSetOnline(0);
}

}  // namespace
