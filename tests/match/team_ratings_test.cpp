// Team strength: the six best of eleven, halved, scaled by 1.2 and clamped.
#include "match_rig.h"

#include "football/match_team_data.h"
#include "match/team_ratings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr u8 kRated[] = {2, 16, 3, 4, 23, 6, 7, 24, 12};

void fill(u8 e[11][36], u8 v) {
    std::memset(e, 0, 11 * 36);
    for (int i = 0; i < 11; ++i)
        for (u8 k : kRated) e[i][k] = v;
}

TEST(TeamRatings, SixBestOfElevenScaled) {
    struct Case {
        u8 value;
        u8 want;
    };
    // 50 rates 0; 92 is 84 x 1.2 = 100.8; above stays 100; 75 is 50 x 1.2 = 60; flag bit 7 ignored
    const Case cases[] = {{50, 0}, {92, 100}, {120, 100}, {75, 60}, {75 | 0x80, 60}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.value));
        u8 e[11][36];
        fill(e, c.value);
        u8 out[5] = {1, 1, 1, 1, 1};
        mchRateEleven(out, e);
        for (u8 r : out) EXPECT_EQ(r, c.want);
    }
}

TEST(TeamRatings, OnlyTheSixBestCountAndNegativeAveragesTruncate) {
    u8 e[11][36];
    fill(e, 75);
    for (int i = 6; i < 11; ++i)   // five weak starters, one all-zero entry among them
        for (u8 k : kRated) e[i][k] = i == 6 ? 0 : 10;
    u8 out[5];
    mchRateEleven(out, e);
    for (u8 r : out) EXPECT_EQ(r, 60);
    // list A at 75 (six-best 50) against list B at 51 (2): h = 26, x 1.2 = 31
    fill(e, 75);
    for (int i = 0; i < 11; ++i) e[i][16] = 51;
    mchRateEleven(out, e);
    EXPECT_EQ(out[0], 31);
    EXPECT_EQ(out[1], 60);
    // averages truncate toward zero: a = 54 / 6 = 9, b = -8 / 6 = -1, h = 4, 4.8 gives 4
    fill(e, 50);
    for (int i = 0; i < 11; ++i) {
        e[i][2] = u8(i < 5 ? 55 : i == 5 ? 52 : 50);
        e[i][16] = u8(i < 5 ? 50 : 46);
    }
    mchRateEleven(out, e);
    EXPECT_EQ(out[0], 4);
}

TEST(TeamRatings, SortValuesSortsAscending) {
    s32 v[] = {5, -3, 9, 9, 0, -100, 154, 2, 2, 7, 1};
    mchSortValues(v, 0, 10);
    for (int i = 1; i < 11; ++i) EXPECT_LE(v[i - 1], v[i]);
    s32 one[] = {4, 1};
    mchSortValues(one, 1, 1);   // a single value: nothing moves
    EXPECT_EQ(one[0], 4);
}

class SideRatings : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(1));
    }
    void TearDown() override { matchrig::halt(); }
};

// Slot mode 1 follows the squad order; slot mode 0 takes slots 0-10; which 0
// the base abilities.
TEST_F(SideRatings, SlotModeAndWhich) {
    SideTeamRecord* t = mtdSideTeam(0);
    for (u32 s = 0; s < 32; ++s) {
        MatchPlayer* p = mchPlayer(0, s);
        for (u8 k : kRated) {
            p->baseAbilities.bytes[k] = s < 11 ? 50 : 92;
            p->abilities.bytes[k] = 75;
        }
    }
    for (u32 i = 0; i < 32; ++i) t->order[i] = u8((i + 11) % 32);   // slots 11-21 start
    u8 out[5];
    mchSideRatings(out, 0, 1, 0);
    EXPECT_EQ(out[0], 100);
    mchSideBaseRatings(out, 0);
    EXPECT_EQ(out[4], 0);
    mchSideRatings(out, 0, 0, 1);
    EXPECT_EQ(out[3], 60);
}

// Outside the career and the programme the database squad is rated.
TEST_F(SideRatings, TeamRatingsFromTheDatabase) {
    u8 a[5], b[5];
    mchGetTeamRatingsSrc0(a, matchrig::kHome);
    mchGetTeamRatings(b, matchrig::kHome, 0);
    EXPECT_EQ(std::memcmp(a, b, 5), 0);
    u8 e[11][36] = {};
    for (u32 i = 0; i < 11; ++i) std::memcpy(e[i], dbPlayerRecord(1 + i, 0)->abilities.bytes, 36);
    mchRateEleven(b, e);
    EXPECT_EQ(std::memcmp(a, b, 5), 0);
    // the match preparation keeps the working abilities' ratings of slots 0-10
    for (int side = 0; side < 2; ++side) {
        mchSideRatings(b, side, 0, 1);
        EXPECT_EQ(std::memcmp(mtdSideRatings(side), b, 5), 0);
    }
}

}  // namespace
