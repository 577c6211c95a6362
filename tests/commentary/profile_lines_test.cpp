// The player-profile lines: each remark's bits from the subject's memory,
// for a remembered player and for one the memory does not know.
#include "watchers_rig.h"

#include "commentary/match_info.h"
#include "commentary/profile_lines.h"
#include "match/match_players.h"

#include <gtest/gtest.h>

namespace {

// The fixture ties actor 3 to match player 77 and gives memory row 5 of side 0 the same id. The
// row differs from squad slot 2, so the id makes the link, and setting the memo's id to 0 turns
// the subject into an unknown player.
class Profiles : public wrig::Watchers {
protected:
    ConditionBitset outer{};
    u32 words[1] = {};
    CmiPlayerMemo* memo = nullptr;
    void SetUp() override {
        Watchers::SetUp();
        cmtBitsetInit(&outer, 1, words);
        outer.subject = 3;   // team 0, squad slot 2
        mchPlayer(0, 2)->playerId = 77;
        memo = &cmiGet()->players[0][5];
        memo->playerId = 77;
        memo->lastStatB = memo->lastStatC = 255;
        memo->lineupCode = 238;
    }
    void TearDown() override {
        mchPlayer(0, 2)->playerId = 0;
        Watchers::TearDown();
    }
    // Clearing the trace first means the line found comes from this call. A result of {-1} stands
    // for an event that was not said, while an empty vector is a line said with no bits set.
    std::vector<s32> bits(u32 op, u32 event) {
        said::gSaid.clear();
        cmtProfileLine(op, &outer);
        const said::Said* s = last(event);
        return s ? s->bits : std::vector<s32>{-1};
    }
};

TEST_F(Profiles, TheStatsLineComparesTheTwoStatistics) {
    const struct {
        s16 b, c;
        // 255 stands for an absent statistic and 0 is a real one: 255/255 loses bits 0 and 1, 0/0
        // keeps them. Otherwise 5 against 4 sets bit 7 and 2 against 2 sets bit 4.
        std::vector<s32> bits;
    } cases[] = {{5, 4, {0, 1, 7, 9, 10}}, {2, 2, {0, 1, 4, 9, 11}}, {255, 255, {10, 11}}, {0, 0, {0, 1, 2}}};
    for (const auto& c : cases) {
        memo->lastStatB = c.b;
        memo->lastStatC = c.c;
        EXPECT_EQ(bits(24, 136), c.bits) << c.b << " " << c.c;
    }
    memo->playerId = 0;   // nobody remembered: both 255
    EXPECT_EQ(bits(24, 136), (std::vector<s32>{10, 11}));
}

TEST_F(Profiles, TheScoringRunCountsTodaysGoal) {
    memo->scoringRun = 2;
    EXPECT_EQ(bits(25, 137), (std::vector<s32>{0, 1}));
    memo->playerId = 0;
    // Empty, not {-1}: the line is still said for an unknown player.
    EXPECT_TRUE(bits(25, 137).empty());
}

TEST_F(Profiles, ThePositionLineComparesLastMatchWithToday) {
    memo->lineupCode = 2;   // lane class 2 then
    mchActor(3)->posCode = 6;   // class 1 now
    const std::vector<s32> b = bits(21, 134);
    for (s32 k : {1, 2, 3}) EXPECT_NE(std::find(b.begin(), b.end(), k), b.end()) << k;
    memo->lineupCode = 238;   // not in the memory: no line changes
    for (s32 k : bits(21, 134)) EXPECT_TRUE(k != 9 && k != 12 && k != 15) << k;
}

TEST_F(Profiles, TheRankingLineChoosesTheOverrideName) {
    // The stale 9 shows that the line itself writes the select, 0 here without flags and 1 below.
    cmtGetContext()->overrideSelect = 9;
    EXPECT_EQ(bits(15, 128), (std::vector<s32>{}));
    EXPECT_EQ(cmtGetContext()->overrideSelect, 0);
    memo->flags = 1u << 11 | 1u << 27;   // third in the second list
    const std::vector<s32> b = bits(15, 128);
    EXPECT_EQ(cmtGetContext()->overrideSelect, 1);
    for (s32 k : {1, 2, 5, 19, 21, 25}) EXPECT_NE(std::find(b.begin(), b.end(), k), b.end()) << k;
}

TEST_F(Profiles, AfterAResultAndTheFlagLines) {
    cmiGet()->side[0].lastResult = 2;
    memo->lastGoals = 2;
    EXPECT_EQ(bits(23, 173), (std::vector<s32>{0, 2}));
    EXPECT_EQ(bits(22, 135), (std::vector<s32>{2}));
    memo->flags = 1u << 7 | 1u << 24;
    EXPECT_EQ(bits(19, 132), (std::vector<s32>{0}));
    EXPECT_TRUE(bits(16, 129).empty());   // bit 24 answers only under the mode's setting
}

}  // namespace
