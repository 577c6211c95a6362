// The 2 x 32 match players built from the database's squads.
#include "match_rig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class MatchPlayers : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        matchrig::installClubs();
        MatchSetup* s = mstSetup();
        s->team[0] = matchrig::kHome;
        s->team[1] = matchrig::kAway;
    }
    void TearDown() override {
        mstSetMatchStartKind(0);
        matchrig::halt();
    }
};

TEST_F(MatchPlayers, BuiltFromTheSquads) {
    mchSetupMatchSquads();
    const MatchPlayer* p = mchPlayer(1, 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mchSquadIds()->ids[1][3], 20);
    EXPECT_EQ(p->playerId, 20);
    EXPECT_STREQ(p->name, "PBd");
    EXPECT_EQ(p->shirtNo, 4);
    EXPECT_EQ(p->abilities.shirtNo, 4);
    EXPECT_EQ(p->abilityTail[59 - 36], 4);
    EXPECT_EQ(p->condition, 2);
    EXPECT_EQ(p->inPlay, 1);
    EXPECT_EQ(p->eventTimes[0], -1);
    EXPECT_EQ(p->modeValueC, 255);
    const PlayerRecord* rec = dbPlayerRecord(20, 0);
    EXPECT_EQ(std::memcmp(p->abilities.bytes, rec->abilities.bytes, 36), 0);
    EXPECT_EQ(mchAbility(p->abilities, 36), rec->abilities.bytes[36] & 127u);
    EXPECT_EQ(std::memcmp(&p->abilities, &p->baseAbilities, sizeof p->abilities), 0);
    // past the squad: empty slots keep no number
    EXPECT_EQ(mchPlayer(0, 20)->playerId, 0);
    EXPECT_EQ(mchPlayer(0, 20)->shirtNo, 255);
    EXPECT_EQ(mchPlayer(2, 0), nullptr);
    EXPECT_EQ(mchPlayer(0, 32), nullptr);
}

TEST_F(MatchPlayers, ShirtNumbersAreRepairedWithTheLowestFreeValue) {
    dbSetSquadShirtNumber(matchrig::kHome, 0, 1, 5);
    dbSetSquadShirtNumber(matchrig::kHome, 1, 1, 5);
    dbSetSquadShirtNumber(matchrig::kHome, 2, 1, 255);
    mchSetupMatchSquads();
    EXPECT_EQ(mchPlayer(0, 0)->shirtNo, 5);
    EXPECT_EQ(mchPlayer(0, 1)->shirtNo, 5);
    EXPECT_EQ(mchPlayer(0, 2)->shirtNo, 0);   // 0 is free; 5 is not what it takes
    EXPECT_EQ(mchPlayer(0, 2)->abilities.shirtNo, 0);
}

TEST_F(MatchPlayers, IdsOutsideThePlayerSpaceGiveAnEmptyRecord) {
    mchBuildMatchPlayer(0, 20, 6001);
    const MatchPlayer* p = mchPlayer(0, 20);
    EXPECT_EQ(p->playerId, 6001);
    EXPECT_STREQ(p->name, "");
    EXPECT_EQ(p->shirtNo, 255);
    EXPECT_EQ(p->isEmpty, 1);
}

TEST_F(MatchPlayers, PairValuesOfTheMatchStartKindSix) {
    dbPlayerRecord(1, 0)->abilities.bytes[23] = 70;
    dbPlayerRecord(2, 0)->abilities.bytes[23] = 81;
    mstSetMatchStartKind(6);
    mchSetupMatchSquads();
    EXPECT_EQ(mchPlayer(0, 0)->pairValues[1], 75);
    EXPECT_EQ(mchPlayer(0, 1)->pairValues[0], 75);
    EXPECT_EQ(mchPlayer(0, 0)->pairValues[0], 0);    // the same player
    EXPECT_EQ(mchPlayer(0, 0)->pairValues[20], 0);   // an empty slot
}

TEST(PercentAbove, RescalesAboveTheFloor) {
    EXPECT_EQ(mchPercentAbove(75, 50), 50u);
    EXPECT_EQ(mchPercentAbove(50, 50), 0u);
    EXPECT_EQ(mchPercentAbove(20, 50), 0u);
    EXPECT_EQ(mchPercentAbove(120, 100), 0u);   // no division by zero
}

}  // namespace
