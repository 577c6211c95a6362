// The match's length: the match options' setting gives the steps per game
// minute at the match's start, a network match plays the length its set-up
// carried, and a length outside the table is refused.
#include "match/match_rig.h"

#include "football/user_data.h"
#include "match/match_length.h"
#include "runtime/sys_utils.h"

#include <gtest/gtest.h>

namespace {

class MatchLength : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(3));
        ASSERT_NE(dbUserDataMatchOptions(), nullptr);
        rate = gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30;
    }
    void TearDown() override {
        dbUserDataMatchOptions()[0] = 0;
        mchClearNetMatchLength();
        sysNetSessionEnd();
        matchrig::halt();
    }
    u32 rate = 30;
};

TEST_F(MatchLength, TheOptionsSettingGivesTheStepsPerMinuteAtTheStart) {
    struct Case {
        u8 option;
        u32 minutes;   // steps per minute in logic seconds
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {7, 4}};   // the setting is the byte's two low bits
    for (const Case& c : cases) {
        dbUserDataMatchOptions()[0] = c.option;
        gmoLocalSetup();
        EXPECT_EQ(gmoStepsPerMinute(0), c.minutes * rate) << int(c.option);
    }
    EXPECT_EQ(mchLengthStepsPerMinute(0, 25), 25u);
    EXPECT_EQ(mchLengthStepsPerMinute(3, 0), 120u);   // no rate yet: 30 a second
}

TEST_F(MatchLength, ALengthOutsideTheTableIsRefused) {
    EXPECT_EQ(gmoSetMatchLength(2), 3 * rate);
    EXPECT_EQ(gmoSetMatchLength(4), 0u);
    EXPECT_EQ(gmoStepsPerMinute(0), 3 * rate);   // the match keeps its length
    EXPECT_EQ(mchLengthStepsPerMinute(4, 30), 0u);
}

// A network match plays the set-up's length whatever the console's own
// setting; a bad one is the default length; outside a network session the
// own setting holds again.
TEST_F(MatchLength, ANetworkMatchPlaysTheSetUpsLength) {
    dbUserDataMatchOptions()[0] = 3;
    EXPECT_EQ(mchSetNetMatchLength(1), 1);
    EXPECT_EQ(mchMatchLength(), 3u);   // not in a network session
    sysNetSessionBegin(1, 0);
    gmoNetSetup(0);
    EXPECT_EQ(gmoStepsPerMinute(0), 2 * rate);
    EXPECT_EQ(mchSetNetMatchLength(9), 0);
    EXPECT_EQ(mchNetMatchLength(), 0);
    gmoNetSetup(0);
    EXPECT_EQ(gmoStepsPerMinute(0), rate);
    sysNetSessionEnd();
    gmoLocalSetup();
    EXPECT_EQ(gmoStepsPerMinute(0), 4 * rate);
}

// The kick-off stamina grows with the length the engine plays.
TEST_F(MatchLength, KickOffStaminaFollowsTheSameLength) {
    mchKickoffStamina();
    const s32 shortest = mchPlayer(0, 0)->stamina;
    ASSERT_GT(shortest, 0);
    sysNetSessionBegin(1, 0);
    mchSetNetMatchLength(2);
    mchKickoffStamina();
    EXPECT_EQ(mchPlayer(0, 0)->stamina, 3 * shortest);
    EXPECT_EQ(mchPlayer(1, 5)->staminaFull, mchPlayer(1, 5)->stamina);
}

}  // namespace
