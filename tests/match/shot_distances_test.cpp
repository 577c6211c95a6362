// The play statistics' shot distances over a hand-made log: a shot is a goal
// when the statistics find the scoring event it led to, not when a goal
// merely follows it, and a side's goal distance is its own.
#include "match_rig.h"

#include "football/play_stats.h"
#include "overlays/game/game.h"
#include "overlays/game/match_area9.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr u8 kA = 0 << 5 | 3, kB = 0 << 5 | 7, kQ = 1 << 5 | 4;   // two side-0 players, one of side 1

void ev(u8 kind, u8 actor, u16 cell = 0) {
    u8 r[14] = {};
    wrU16(r, cell);
    gmoLogEvent(kind, actor, r);
}

class ShotDistances : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(7));
    }
    void TearDown() override { matchrig::halt(); }
    // Column c counted from the goal side 0 attacks, on the middle row.
    static u16 cell(u32 c, u32 side = 0) {
        const bool away = (gmoSideDirection(0) + side) % 2 != 0;
        return u16((away ? c : 311 - c) + 312 * 104);
    }
};

TEST_F(ShotDistances, AGoalIsTheScoringEventTheShotLedTo) {
    gmoLogEvent(GMO_EV_TIME, 0, nullptr);
    ev(GMO_EV_SHOT, kA, cell(111));   // 37 out: a goal after a pass of another kind
    ev(12, kA);
    ev(GMO_EV_GOAL, kA);
    ev(GMO_EV_SHOT, kA, cell(211));   // 71 out: the goal that follows is another player's
    ev(GMO_EV_GOAL, kB);
    ev(GMO_EV_SHOT, kQ, cell(100, 1));   // 33 out for side 1, no goal
    ev(GMO_EV_THROW_IN, kB, cell(300));  // a restart of the shot kinds, 101 out
    ev(GMO_EV_GOAL_AGAINST, kQ, cell(311));
    UrecSideBlock sides[2];
    std::memset(sides, 0, sizeof sides);
    urecGatherShotDistances(sides);
    EXPECT_EQ(sides[0].v[15], 101);
    EXPECT_EQ(sides[0].v[16], 37);
    EXPECT_EQ(sides[1].v[15], 33);
    EXPECT_EQ(sides[1].v[16], 0);   // side 0's goal is none of side 1's
}

TEST_F(ShotDistances, TheFilterTakesStampsShotsAndRestarts) {
    for (u8 kind : {1, 3, 4, 5, 6, 10, 11, 21, 22, 23}) ev(kind, kA);
    const u32 want[] = {1, 0, 0, 0, 0, 1, 0, 1, 1, 1};
    u32 i = gmoEvBegin();
    for (u32 w : want) {
        EXPECT_EQ(urecEventFilter(i), w) << int(gmoEvKind(i));
        i = gmoEvNext(i);
    }
}

}  // namespace
