// The 2 x 32 match players built from the database's squads.
#include "match_rig.h"

#include "competition/career_players.h"
#include "competition/career_tables.h"
#include "competition/mode_blocks.h"
#include "net/session_data.h"
#include "overlays/career/career.h"
#include "overlays/league_common/league_common.h"
#include "overlays/league_prog/league_prog.h"
#include "runtime/flow_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class MatchPlayers : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        matchrig::installClubs();
        MatchSetup* s = mstSetup();
        s->teamId[0] = matchrig::kHome;
        s->teamId[1] = matchrig::kAway;
    }
    void TearDown() override {
        mstSetMatchStartKind(0);
        sessSetDataFlags(0, 0);
        flowSetMode(0, 0);
        gwbGet()->gameMode = 0;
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

TEST_F(MatchPlayers, PairValuesByTheMode) {
    dbPlayerRecord(1, 0)->abilities.bytes[23] = 70;
    dbPlayerRecord(2, 0)->abilities.bytes[23] = 81;
    mstSetMatchStartKind(6);
    ASSERT_TRUE(matchrig::loadOverlay(kLpoOverlay));
    mdaSetPlayerStatusByte15(1, 60);   // the career's own view of two base players
    mdaSetPlayerStatusByte15(2, 71);
    const int career = mdaPlayerPairValue(1, 2);
    EXPECT_NE(career, 75);
    const struct { u8 mode; bool programme; int want; } cases[] = {
        {GAME_MODE_CAREER_LEAGUE, true, 0},   // the career league's value, before the start kind
        {GAME_MODE_EXHIBITION, true, 0},      // the programme's
        {GAME_MODE_CAREER, false, career},
        {GAME_MODE_EXHIBITION, false, 75},    // the start kind's mean
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        if (!c.programme) ovlClearArea(kLpoArea);
        gwbGet()->gameMode = c.mode;
        mchSetSquadId(0, 0, 1);   // the modes' own squads aside
        mchSetSquadId(0, 1, 2);
        mchBuildMatchPlayers();
        EXPECT_EQ(mchPlayer(0, 0)->pairValues[1], c.want);
    }
}

// A multi-console session keeps the squads it received only when its second
// flag byte has bit 3 and the first has not.
TEST_F(MatchPlayers, ASessionKeepsItsReceivedSquads) {
    const struct { u8 mode, first, second; bool kept; } cases[] = {
        {16, 0, 8, true}, {16, 8, 8, false}, {16, 0, 0, false}, {0, 0, 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << "/" << int(c.first) << "/" << int(c.second));
        gwbGet()->gameMode = c.mode;
        sessSetDataFlags(c.first, c.second);
        mchSetSquadId(0, 0, 5);
        mchSetSquadId(0, 20, 7);
        mchSetupMatchSquads();
        EXPECT_EQ(mchSquadIds()->ids[0][0], c.kept ? 5 : 1);
        EXPECT_EQ(mchPlayer(0, 20)->playerId, c.kept ? 7 : 0);
    }
}

// Online the network library names the numbers (none here: the repair gives
// the lowest free ones); a user team's record has the last word.
TEST_F(MatchPlayers, ShirtNumbersOnlineAndOfUserTeams) {
    flowSetMode(0, FLOW_ONLINE_A);
    mchSetupMatchSquads();
    EXPECT_EQ(mchPlayer(0, 0)->shirtNo, 0);
    EXPECT_EQ(mchPlayer(1, 3)->shirtNo, 3);
    flowSetMode(0, 0);
    UserTeamRecord* u = dbUserTeamRecord(kUserTeamA);
    ASSERT_NE(u, nullptr);
    u->shirtNumbers[4] = 23;
    u->sourcePlayers[4] = 9;
    mstSetup()->teamId[0] = kUserTeamA;
    mchBuildMatchPlayer(0, 4, 0x7024);
    EXPECT_EQ(mchPlayer(0, 4)->shirtNo, 23);
    EXPECT_EQ(mchPlayer(0, 4)->abilityTail[59 - 36], 23);
    EXPECT_EQ(mchPlayer(0, 4)->playerId, 9);   // the player the user team's one was made from
}

TEST_F(MatchPlayers, InjuriesAreKeptInTheCompetitiveModes) {
    for (u8 mode = 0; mode <= 15; ++mode) {
        SCOPED_TRACE(int(mode));
        gwbGet()->gameMode = mode;
        MatchPlayer* p = mchPlayer(1, 2);
        p->injury = InjuryRecord{7, 3, 2, 1, {9, 9, 9, 9}};
        mchBuildMatchPlayer(1, 2, 19);
        const bool kept = mode == 1 || mode == 2 || mode == 4 || mode == 13 || mode == 14;
        EXPECT_EQ(p->injury.kind, kept ? 7 : 0);
        EXPECT_EQ(p->injury.row, kept ? 3 : 0);
        EXPECT_EQ(p->injury.kept[3], kept ? 9 : 0);
        EXPECT_EQ(p->injury.healing, 0);
    }
}

// The career gives its players' flags, values and abilities; a database
// player keeps the database's abilities and has no values.
TEST_F(MatchPlayers, CareerModeDataAndAbilities) {
    ASSERT_TRUE(matchrig::loadOverlay(kFaoOverlay));
    gwbGet()->gameMode = GAME_MODE_CAREER;
    faoSetCareerPlayer(0x7001);
    faoSetModeData(0x7001, 0x1f, 5, 6, 7);
    u8* block = static_cast<u8*>(faoPlayerRecord(0x7001));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0, 72);
    for (int k = 2; k < 28; ++k) block[k] = 90;
    block[59] = 44;
    mchBuildMatchPlayer(0, 3, 0x7001);
    const MatchPlayer* p = mchPlayer(0, 3);
    EXPECT_EQ(p->modeFlags, 0x1b);   // bit 2 only for the career's own player with its flags
    EXPECT_EQ(p->modeValueA, 5);
    EXPECT_EQ(p->modeValueB, 6);
    EXPECT_EQ(p->modeValueC, 7);
    EXPECT_EQ(p->baseAbilities.bytes[10], 90);
    mchBuildMatchPlayer(0, 4, 5);
    const MatchPlayer* q = mchPlayer(0, 4);
    EXPECT_EQ(q->modeFlags, 0);
    EXPECT_EQ(q->modeValueA, -1);
    EXPECT_EQ(q->modeValueC, 255);
    EXPECT_EQ(std::memcmp(q->baseAbilities.bytes, dbPlayerRecord(5, 0)->abilities.bytes, 36), 0);
}

// A mode-13 match against the career's mode team: its squad is the career's
// own players, who play with the names, abilities and mode data the career
// keeps for them, not as the empty player.
TEST_F(MatchPlayers, CareerPlayersPlayWithTheirOwnAbilities) {
    const u32 area5 = ovlAreaFixedBase(5), blockA = area5 + 0x5500;
    std::memset(mem::ptr(blockA), 0, kModeBlockASize);
    wrU32(mem::ptr(area5 + kModeBlockAPointersOffset), blockA);
    ASSERT_TRUE(matchrig::loadOverlay(kFaoOverlay));
    gwbGet()->gameMode = GAME_MODE_CAREER;
    mdaSetActiveWord(1);
    faoMakeOwnPlayers();
    faoSetModeData(0x7004, 0x0a, 3, 4, 5);
    mstSetup()->teamId[1] = 202;
    mchSetupMatchSquads();
    const PlayerRecord* empty = dbPlayerRecordOrEmpty(0, 0);
    for (u32 slot = 0; slot < 23; ++slot) {
        SCOPED_TRACE(slot);
        const MatchPlayer* p = mchPlayer(1, slot);
        ASSERT_EQ(p->playerId, 0x7000 + slot);
        EXPECT_EQ(p->isEmpty, 0);
        EXPECT_EQ(std::string(p->name), "Cadet " + std::to_string(slot + 1));
        const u8* block = static_cast<const u8*>(faoPlayerRecord(0x7000 + slot));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::memcmp(p->baseAbilities.bytes, block, 36), 0);
        EXPECT_NE(std::memcmp(p->baseAbilities.bytes, empty->abilities.bytes, 36), 0);
    }
    const MatchPlayer* p = mchPlayer(1, 4);
    EXPECT_EQ(p->modeFlags, 0x0a);
    EXPECT_EQ(p->modeValueA, 3);
    EXPECT_EQ(p->modeValueC, 5);
    EXPECT_EQ(mchPlayer(1, 23)->playerId, 0);   // past the mode team's squad
    // A second visit finds them in block A and keeps them as they are.
    u8* block = static_cast<u8*>(faoPlayerRecord(0x7004));
    block[10] = 99;
    faoMakeOwnPlayers();
    EXPECT_EQ(static_cast<u8*>(faoPlayerRecord(0x7004))[10], 99);
    mdaSetActiveWord(0);
}

// A competition gives bits 1, 3 and 4 while its programme runs; the values
// and bits 0 and 2 only in progress and in a league context.
TEST_F(MatchPlayers, CompetitionModeData) {
    ASSERT_TRUE(matchrig::loadOverlay(kLpoOverlay));
    ASSERT_TRUE(matchrig::loadOverlay(kLcoOverlay));
    lcoSetModeData(0x7002, 0x1f, 11, 12, 13);
    const struct { u8 mode; int state; u8 flags; s16 valueA; } cases[] = {
        {GAME_MODE_CAREER_LEAGUE, 2, 0x1f, 11},
        {GAME_MODE_CAREER_LEAGUE, 1, 0x1a, -1},
        {GAME_MODE_CUP, 2, 0x1a, -1},   // no league context
        {GAME_MODE_CAREER_LEAGUE, 0, 0, -1},
        {16, 2, 0, -1},                 // a multi-console session asks nobody
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << "/" << c.state);
        gwbGet()->gameMode = c.mode;
        lpoSetProgState(c.state);
        mchBuildMatchPlayer(1, 5, 0x7002);
        EXPECT_EQ(mchPlayer(1, 5)->modeFlags, c.flags);
        EXPECT_EQ(mchPlayer(1, 5)->modeValueA, c.valueA);
    }
}

TEST(PercentAbove, RescalesAboveTheFloor) {
    EXPECT_EQ(mchPercentAbove(75, 50), 50u);
    EXPECT_EQ(mchPercentAbove(50, 50), 0u);
    EXPECT_EQ(mchPercentAbove(20, 50), 0u);
    EXPECT_EQ(mchPercentAbove(120, 100), 0u);   // no division by zero
}

}  // namespace
