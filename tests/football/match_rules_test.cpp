// The match rules record: its reset, the two-legged tie and its winner, rule
// slots by kind, and the formation block flags.
#include "football/match_rules.h"
#include "football/team_strategy.h"
#include "runtime/game_work.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

namespace {

class MatchRules : public ::testing::Test {
protected:
    void SetUp() override { rig::bootConsole(0x09400000, 0x09C00000); }
    void TearDown() override {
        gwbGet()->forcedResult = gwbGet()->forcedLoser = 0;
        rig::haltConsole();
    }
};

TEST_F(MatchRules, ResetGivesTheDefaultsAndResetsTheStrategy) {
    stgSetLevel1(0, 2);
    mrlSetByte3(5);
    mrlReset();
    EXPECT_EQ(mrlKind(), 0);
    EXPECT_EQ(mrlByte3(), 23);
    EXPECT_EQ(mrlByte4(), 255);
    EXPECT_EQ(mrlByte5(), 255);
    EXPECT_EQ(mrlSideFieldA(0), 3);
    EXPECT_EQ(mrlSideFieldB(1), 3);
    EXPECT_EQ(mrlDerbyLevel(), 0);
    EXPECT_EQ(mrlSideSlotCount(0), 7);
    EXPECT_EQ(stgLevel1(0), 1);
    mrlSetByte3(30);
    EXPECT_EQ(mrlByte3(), 23);
    mrlSetDerbyLevel(4);   // above 3: ignored
    EXPECT_FALSE(mrlHasDerby());
    mrlSetDerbyLevel(2);
    EXPECT_EQ(mrlDerbyLevel(), 2);
    EXPECT_EQ(mrlSideFieldA(0), 3);   // the derby bits leave the levels alone
}

// First leg 2-1 to side 1, second leg 1-0 to side 0: 2-2 on aggregate.
TEST_F(MatchRules, TwoLeggedTieWithAndWithoutAwayGoals) {
    for (int away : {1, 0}) {
        SCOPED_TRACE(away);
        mrlStartTwoLegTie(1, away, 1, 1, 2, 0);
        for (int side : {0, 1}) mrlSetSlotFlagA(side, 0, 1);
        EXPECT_EQ(mrlFirstLegGoals(1), 2);
        EXPECT_EQ(mrlIsSecondLeg(), 1);
        EXPECT_EQ(mrlTieWinner(0, 0, 1, 0), away);
        EXPECT_EQ(mrlTieWinner(1, 0, 0, 1), 0);
        EXPECT_EQ(mrlTieWinner(0, 1, 1, 0), 0);   // no such slot in a tie
    }
    // a first leg not played yet decides nothing; a forfeit decides for the other side
    mrlStartTwoLegTie(1, 1, 0, 0, 0, 1);
    mrlSetSlotFlagA(0, 0, 1);
    EXPECT_EQ(mrlTieWinner(0, 0, 5, 0), 0);
    mrlStartTwoLegTie(1, 0, 1, 0, 0, 0);
    mrlSetSlotFlagA(0, 0, 1);
    mrlSetSlotFlagA(1, 0, 1);
    // an awarded result decides against the aggregate, for either side
    for (u8 loser : {0, 1}) {
        gwbGet()->forcedResult = 1;
        gwbGet()->forcedLoser = loser;
        EXPECT_EQ(mrlTieWinner(0, 0, 3, 0), loser == 0 ? 0 : 1) << int(loser);
        EXPECT_EQ(mrlTieWinner(1, 0, 0, 3), loser == 0 ? 1 : 0) << int(loser);
    }
    gwbGet()->forcedResult = 0;
    EXPECT_EQ(mrlTieWinner(0, 0, 3, 0), 1);
}

int sideOneLeads(int, int g0, int g1) { return g1 > g0; }

TEST_F(MatchRules, SlotsByKindAndTheirCallbacks) {
    mrlReset();
    // slot 6 answers under every kind
    mrlInitSlot(0, 6, 2);
    mrlSetSlotFlagB(0, 6, 7);
    mrlSetSlotValuesB(0, 6, 12, -3);
    EXPECT_EQ(mrlSlotState(0, 6), 2);
    EXPECT_EQ(mrlSlotActiveB(0, 6), 1);
    EXPECT_EQ(mrlSlotValueB(0, 6, 0), 12);
    EXPECT_EQ(mrlSlotValueB(0, 6, 1), -3);
    EXPECT_EQ(mrlSlotState(0, 2), 0);   // no slot 2 without rule kind 1
    EXPECT_EQ(mrlSlotValueA(0, 2, 0), kRuleUnset);
    mrlSetSlotCallbackB(6, sideOneLeads);
    EXPECT_EQ(mrlCallSlotCheck(0, 6, 0, 1), 1);   // own 0, opponents 1: side 1 leads
    EXPECT_EQ(mrlCallSlotCheck(1, 6, 0, 1), 0);
    mrlStartSlotRules();
    EXPECT_EQ(mrlSideSlotCount(1), 7);
    mrlSetSideSlotCount(1, 9);
    EXPECT_EQ(mrlSideSlotCount(1), 7);
    mrlInitSlot(1, 3, 2);
    mrlSetSlotValuesA(1, 3, 4, 5);   // flag A clear: nothing stored
    EXPECT_EQ(mrlSlotValueA(1, 3, 0), kRuleUnset);
    EXPECT_EQ(mrlCallSlotCheck(0, 6, 0, 1), 0);   // the start reset the callbacks
}

// The rules word the presentation asks for is the value mode code stores
// beside the record, not the record's own bytes.
TEST_F(MatchRules, TheRuleWordIsValueA) {
    mrlSetValueB(1);
    EXPECT_EQ(mrlRuleWord(), 0);
    mrlSetValueA(1);
    mrlSetWord340(7);
    EXPECT_EQ(mrlRuleWord(), 1);
    mrlSetValueA(0);
    mrlSetValueB(0);
}

TEST_F(MatchRules, BlockFlagsAndSlotBytes) {
    u8 block[82] = {};
    for (int n : {0, 2, 3, 10}) frmSetSlotFlag(block, n, 1);
    EXPECT_EQ(block[80], 0x40 | 0x10);
    EXPECT_EQ(block[81], 0x80 | 0x01);
    EXPECT_EQ(frmSlotFlag(block, 1), 0);
    frmSetSlotFlag(block, 3, 0);
    EXPECT_EQ(block[81], 0x01);
    block[21 + 5] = 4;
    frmInitSlotBytes(block);
    EXPECT_EQ(block[54 + 5], 0);
    EXPECT_EQ(block[54 + 4], 1);
    EXPECT_EQ(block[65 + 10], 255);
}

}  // namespace
