// The squad engine: ratings, the order's normalisation, replacements and the
// bench, the line-up engine's keeper, captain and takers, line-up data in and
// out of the side records, line codes and the centre back's role.
#include "match_rig.h"
#include "squad_fixture.h"

#include "console/log.h"
#include "football/match_team_data.h"
#include "football/position_ratings.h"
#include "match/injuries.h"
#include "match/kickoff_setup.h"
#include "match/match_actors.h"
#include "match/squad_engine.h"
#include "match/squad_management.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using squadfix::Squad;

TEST(SquadRating, FatigueBelowNinetyAndTheFitnessFactor) {
    AbilitySnapshot s{};
    std::memset(s.bytes, 90, 36);
    const u32 masks[3] = {0, 0, 1u << 20};
    const int full = sqaRatePlayer(LineupLevels{}, &s, 38, masks, 100);
    EXPECT_EQ(sqaRatePlayer(LineupLevels{}, &s, 38, masks, 90), full);
    const int zero = sqaRatePlayer(LineupLevels{}, &s, 38, masks, 0);
    EXPECT_NEAR(double(zero) / full, 0.45, 0.01);   // level k2 keeps 45 %
    EXPECT_EQ(sqaRatePlayer(LineupLevels{}, nullptr, 38, masks, 100), 0);
    EXPECT_EQ(mchFitnessFactor(80, 30), 72);   // 80 x (100 - 10) / 100
    EXPECT_EQ(sqaCountRatings(0xffffffffu), 26);
}

TEST(SquadRating, NormaliseReplacesRepeatsAndRefusesBadWork) {
    Squad q;
    q.w.order[20] = 5;   // slot 5 twice, 20 missing
    q.w.order[30] = 5;   // three times: missing 20 and 30
    EXPECT_EQ(sqaNormaliseOrder(&q.w), 1);
    EXPECT_EQ(q.w.order[5], 5);
    EXPECT_EQ(q.w.order[30], 30);   // the last occurrence takes the highest missing slot
    EXPECT_EQ(q.w.order[20], 20);
    Squad r;
    r.w.order[2] = 30;   // slot 30 twice, above the missing slot 2: the first occurrence takes it
    EXPECT_EQ(sqaNormaliseOrder(&r.w), 1);
    EXPECT_EQ(r.w.order[2], 2);
    EXPECT_EQ(r.w.order[30], 30);
    Squad bad;
    bad.w.codes[4] = 41;
    u8 before[32];
    std::memcpy(before, bad.w.order, 32);
    const u8 all[32] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    sqaLineupEngine(&bad.w, LineupLevels{}, all, 0, 0, 0);
    EXPECT_EQ(std::memcmp(before, bad.w.order, 32), 0);
    Squad none;
    none.w.abilities[7] = nullptr;   // a real player without a snapshot
    EXPECT_EQ(sqaNormaliseOrder(&none.w), 0);
}

TEST(SquadBench, AnUnavailableKeeperIsReplacedFromTheBench) {
    Squad q;
    q.keeper(0, 80);
    q.keeper(14, 90);
    q.keeper(17, 60);
    q.w.available[0] = 0;
    sqaBenchAndReplace(&q.w);
    EXPECT_EQ(q.w.order[0], 14);
    // with nobody available behind the eleven the order stays
    Squad r;
    r.w.available[0] = 0;
    for (int s = 11; s < 32; ++s) r.w.available[s] = 0;
    sqaBenchAndReplace(&r.w);
    EXPECT_EQ(r.w.order[0], 0);
}

TEST(SquadBench, AUserSideKeepsItsLightlyInjuredStarters) {
    for (u8 computer : {0, 1}) {
        SCOPED_TRACE(int(computer));
        Squad q;
        q.w.computerSide = computer;
        q.w.lightlyInjured[3] = 1;
        q.w.available[5] = 0;
        sqaBenchAndReplace(&q.w);
        EXPECT_NE(q.w.order[5], 5);
        EXPECT_EQ(q.w.order[3] == 3, computer == 0);
    }
}

TEST(SquadBench, WishesDropWholeCategoriesInOrderThenShrink) {
    // seven categories for five places: 1, 2 go first (10, 11 are absent)
    int w[14] = {1, 1, 2, 3, 1, 1, 0, 0, 0, 2, 0, 0, 0, 0};
    sqaFitBenchWishes(w, 5);
    const int want[14] = {1, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0};
    for (int c = 0; c < 14; ++c) EXPECT_EQ(w[c], want[c]) << c;
    int v[14] = {1, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    sqaFitBenchWishes(v, 3);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[3], 2);
}

TEST(SquadEngine, NoKeeperAvailableTheBestGoalkeepingOutfielderStands) {
    Squad q;
    q.keeper(0, 90);
    q.keeper(1, 85);
    q.w.available[0] = q.w.available[1] = 0;
    q.snaps[9].bytes[17] = 99;   // rating 19 and the like favour him in goal
    q.snaps[9].bytes[27] = 99;
    const u8 all[32] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    sqaLineupEngine(&q.w, LineupLevels{}, all, 0, 1, 0);
    EXPECT_EQ(q.w.order[0], 9);
    for (int p = 0; p < 11; ++p) EXPECT_NE(q.w.order[p], 0);
}

TEST(SquadRoles, CentreBackRoleFromSeventyEightPercent) {
    for (u8 sum : {191, 192}) {   // rating 15 = 66 + bytes 22 and 21: 257 is 77 %, 258 is 78 %
        SCOPED_TRACE(int(sum));
        Squad q;
        q.snaps[2].bytes[22] = 96;
        q.snaps[2].bytes[21] = u8(sum - 96);
        u8 roles[4] = {3, 0, 9, 1};
        u8 out = 255;
        const int got = sqaChooseCentreBackRole(&q.w, roles, &out, 1, 0);
        EXPECT_EQ(got, sum == 192 ? 1 : 0);
        if (got) {
            EXPECT_EQ(out, 2);
            EXPECT_EQ(roles[2], 6);   // 9 comes after 0 in the full list
        }
    }
    EXPECT_EQ(sqaShiftValue(60, 0), 99);
    EXPECT_EQ(sqaShiftValue(30, 0), 80);
    EXPECT_EQ(sqaShiftValue(30, 2), 0);
    EXPECT_EQ(sqaShiftValue(160, 1), 99);
}

TEST(SquadRoles, LineCodesFromTheCoordinates) {
    struct Case {
        u8 codes[3];
        u8 y[3];
        u8 want[3];
    };
    const Case cases[] = {
        {{11, 13, 0}, {45, 80, 0}, {12, 14, 0}},   // two: c1, c3, and the first moves in
        {{11, 13, 0}, {25, 20, 0}, {12, 10, 0}},   // sorted 20, 25: the second moves in
        {{11, 13, 0}, {30, 20, 0}, {14, 10, 0}},
        {{11, 13, 0}, {50, 60, 0}, {10, 14, 0}},
        {{2, 3, 7}, {10, 20, 90}, {1, 3, 7}},      // the back line keeps c1, c2, c3
        {{31, 0, 0}, {70, 0, 0}, {35, 0, 0}},      // one in group 4 out wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.codes[0]));
        u8 codes[11] = {0, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36};
        u8 coords[20] = {};
        for (int k = 0; k < 3; ++k) {
            if (!c.codes[k]) continue;
            codes[1 + k] = c.codes[k];
            coords[2 * k + 1] = c.y[k];
        }
        sqaAssignLineCodes(codes, coords);
        for (int k = 0; k < 3; ++k) {
            if (c.codes[k]) {
                EXPECT_EQ(codes[1 + k], c.want[k]) << k;
            }
        }
    }
    // four in midfield: 40 < y2 < 66 and y3 > 66 move the first two in
    u8 codes[11] = {0, 10, 11, 13, 14, 36, 36, 36, 36, 36, 36};
    u8 coords[20] = {0, 10, 0, 50, 0, 70, 0, 90};
    sqaAssignLineCodes(codes, coords);
    EXPECT_EQ(codes[1], 10);
    EXPECT_EQ(codes[2], 12);
    EXPECT_EQ(codes[3], 14);
    EXPECT_EQ(codes[4], 13);
}

class SquadSides : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(2));
        mchSetupActors();
    }
    void TearDown() override { matchrig::halt(); }
};

int v7(const AbilitySnapshot& s, int k) { return s.bytes[k] & 0x7f; }

// The kick-off log names the captain and takers; chosen afresh from the
// bench they are the best scores among the eleven.
TEST_F(SquadSides, CaptainAndTakersHaveTheBestScoresAndACaptainOffIsReplaced) {
    logCapture(true);
    logClearCaptured();
    std::string logged;
    const std::string head = "game: team " + std::to_string(matchrig::kHome) + " captain ";
    for (int n = 0; n < 3000 && logged.empty(); ++n) {
        matchrig::play(1);
        for (const std::string& l : logCaptured())
            if (l.rfind(head, 0) == 0) logged = l.substr(head.size());
    }
    logCapture(false);
    ASSERT_FALSE(logged.empty());
    SideTeamRecord* t = mtdSideTeam(0);
    // the log names the side's captain and takers as chosen (a captain or
    // taker among the eleven is kept from the team's data)
    std::string names = std::string(mchPlayer(0, t->extraRoleSlot)->name) + ", takers ";
    for (int r = 0; r < 5; ++r) names += std::string(r ? ", " : "") + mchPlayer(0, t->roleSlots[r])->name;
    EXPECT_EQ(logged, names);
    // a captain or taker on the bench is chosen again; one among the eleven would stay
    t->extraRoleSlot = t->order[20];
    std::memset(t->roleSlots, t->order[20], 5);
    sqaRefreshSide(0);
    int best = -11;
    u8 want = 0;
    for (int i = 0; i < 11; ++i) {
        const AbilitySnapshot& s = mchPlayer(0, t->order[i])->abilities;
        int c = std::min((s.byteB & 31) + 15, 30);
        if (c < 20) c = -10;
        const int score = c + v7(s, 23) + v7(s, 26) + 4 * (s.bytes[33] & 7) + (i == 0 ? 3 : 0) + (s.bytes[30] & 0x20 ? 5 : 0);
        if (score > best) best = score, want = t->order[i];
    }
    EXPECT_EQ(t->extraRoleSlot, want);
    int free = -1;
    for (int i = 0; i < 11; ++i) {
        const AbilitySnapshot& s = mchPlayer(0, t->order[i])->abilities;
        free = std::max(free, v7(s, 26) + v7(s, 16) + (s.bytes[14] & 0x80 ? 90 : 0));
    }
    const AbilitySnapshot& taker = mchPlayer(0, t->roleSlots[4])->abilities;
    EXPECT_EQ(v7(taker, 26) + v7(taker, 16) + (taker.bytes[14] & 0x80 ? 90 : 0), free);
    // the captain off: another is chosen and the formation counts as changed
    mchRun()->formationChanged = 0;
    mchRemovePlayer(0, want, 0, 0);
    EXPECT_NE(t->extraRoleSlot, want);
    EXPECT_EQ(mchRun()->formationChanged, 1);
}

TEST_F(SquadSides, LineUpDataRoundTrip) {
    SideTacticsRecord* st = mtdSideTactics(0);
    st->formations[1][kFbValid] = 0;   // an empty block takes the first one's contents
    st->formations[0][79] = 3;
    st->formations[2][79] = 0;
    st->backLineSlot = 12;   // names no position: the first with a code of 1-7
    u8 d[kLineupDataSize];
    std::memset(d, 0xee, sizeof d);
    sqaReadFormationSlots(0, d);
    const u8* b0 = d + kLupBlocks;
    const u8* b1 = b0 + kFormationBlockSize;
    EXPECT_EQ(b0[kFbValid], 1);
    EXPECT_EQ(std::memcmp(b0 + 1, b1 + 1, kFormationBlockSize - 1), 0);
    EXPECT_EQ(b0[kFbByte76], 0);
    EXPECT_EQ(b0[kFormationBlockSize * 2 + kFbByte76], 2);
    const u8* codes = st->formations[st->curFormation] + kFbCodes;
    int back = -1;
    for (int i = 0; i <= 10 && back < 0; ++i)
        if (codes[i] >= 1 && codes[i] <= 7) back = i;
    EXPECT_EQ(d[kLupBackLine], back);
    EXPECT_EQ(d[kLineupDataSize - 1], 0);
    // into side 1 and back out: the same record
    sqaApplyFormationData(1, d, 3);
    u8 e[kLineupDataSize];
    sqaReadFormationSlots(1, e);
    EXPECT_EQ(std::memcmp(d, e, kLupPlayerIds), 0);
    EXPECT_EQ(std::memcmp(d + kLupSettings, e + kLupSettings, kLineupDataSize - kLupSettings), 0);
}

TEST_F(SquadSides, KickoffKeepsTheSlotBytesAndTheMark) {
    for (int n = 0; n < 400 && gmoFlowGet(0) < 3; ++n) matchrig::play(1);
    ASSERT_GE(gmoFlowGet(0), 3);
    for (int side = 0; side < 2; ++side) {
        const SideTeamRecord* t = mtdSideTeam(side);
        EXPECT_EQ(t->lastByte, 11);
        EXPECT_EQ(std::memcmp(t->squadSelection, t->order, 11), 0);
        EXPECT_EQ(mchKickoffLineup(side)[kLupExtraRole], t->extraRoleSlot);
    }
}

}  // namespace
