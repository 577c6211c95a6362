// The day's adjustments of a player's abilities: condition, away, injury,
// rain, derby, the option level and the underdog rule.
#include "match_rig.h"

#include "football/match_rules.h"
#include "football/match_team_data.h"
#include "match/effective_abilities.h"
#include "match/match_actors.h"
#include "match/match_users.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks how a player's ability bytes are raised, lowered and capped before play. The first tests
// run the adjustment directly on a block filled with one value, so a changed byte stands out and
// its percentage can be worked out by hand. The later ones go through real match players, where
// condition, users, option level and pitch decide what is applied. The adjustment writes in place,
// so the values have to be filled in again before each new case.
struct View {
    u8 b[36];
    explicit View(u8 v) { std::memset(b, v, sizeof b); }
};

TEST(EffectiveAbilities, ConditionTables) {
    // Both flags are global and change the results, so they are cleared before anything is
    // measured.
    mchSetAbilityFlagA(0);
    mchSetAbilityFlagB(0);
    View normal(120);
    mchAdjustAbilities(normal.b, 2, 0, 0, 0, 0);
    EXPECT_EQ(normal.b[13], 99);   // always capped
    EXPECT_EQ(normal.b[12], 120);
    View best(90);
    // The top bit of this byte is a flag and the low seven bits are the value: 90 becomes 100
    // under the flag.
    best.b[27] = 90 | 0x80;
    mchAdjustAbilities(best.b, 0, 0, 0, 0, 0);
    EXPECT_EQ(best.b[2], 99);                 // 100, capped
    EXPECT_EQ(best.b[27], 0x80 | 100);        // not capped, its flag kept
    EXPECT_EQ(best.b[23], 90);                // never changed
    // a raise past 127 saturates before the cap instead of wrapping to a weak value
    View top(120);
    mchAdjustAbilities(top.b, 0, 0, 0, 0, 0);
    EXPECT_EQ(top.b[2], 99);
    // 127 is the most that seven bits hold; one more would spill into the flag bit.
    EXPECT_EQ(top.b[27], 127);
    View worst(100);
    mchAdjustAbilities(worst.b, 4, 0, 0, 0, 0);
    EXPECT_EQ(worst.b[2], 84);
    EXPECT_EQ(worst.b[7], 82);
    View one(100);
    mchAdjustAbilities(one.b, 1, 0, 0, 0, 0);
    // 4.8 % of 100 is cut to 4.
    EXPECT_EQ(one.b[6], 99);                  // +4.8 %: 104, capped
    View three(125);
    mchAdjustAbilities(three.b, 3, 0, 0, 0, 0);
    EXPECT_EQ(three.b[10], 119);              // -4.8 %: 125 - 6
}

TEST(EffectiveAbilities, AwayInjuryDerbyAndTuning) {
    struct { u8 shield, loss; } away[] = {{40, 12}, {75, 6}};   // 9.6 % and 4.8 % of 125
    for (auto a : away) {
        View v(125);
        // Byte 26 softens the loss away from home: at 40 the bytes lose 12, at 75 only 6.
        v.b[26] = a.shield;
        mchAdjustAbilities(v.b, 2, 0, 0, 1, 0);
        for (int k : {12, 14, 16, 18, 21}) EXPECT_EQ(v.b[k], 125 - a.loss) << k;
        // 7.5 is cut to 7, and the loss is the same for both shield values.
        EXPECT_EQ(v.b[5], 125 - 7);   // -6 %
    }
    View hurt(100);
    mchAdjustAbilities(hurt.b, 2, 2, 0, 0, 0);
    // This injury level sets the bytes to a fixed 4 instead of taking off a percentage.
    for (int k : {6, 7, 8, 9, 10, 11, 22}) EXPECT_EQ(hurt.b[k], 4) << k;
    EXPECT_EQ(hurt.b[27], 100);
    View derby(60);
    // Even the worst condition with the other arguments set does not keep these two bytes from 99.
    mchAdjustAbilities(derby.b, 4, 1, 1, 1, 1);
    EXPECT_EQ(derby.b[25], 99);
    EXPECT_EQ(derby.b[26], 99);
    mchSetAbilityFlagA(1);
    mchSetAbilityFlagB(1);
    View tuned(95);
    mchAdjustAbilities(tuned.b, 2, 0, 0, 0, 0);
    EXPECT_EQ(tuned.b[10], 99);
    EXPECT_EQ(tuned.b[27], 1);
    EXPECT_EQ(tuned.b[13], 99);
    // Put back so that later tests start without the flags.
    mchSetAbilityFlagA(0);
    mchSetAbilityFlagB(0);
}

class MatchAbilities : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(4));
    }
    void TearDown() override { matchrig::halt(); }

    static u8* ability(u32 side, u32 slot) { return mchPlayer(side, slot)->abilities.bytes; }
    static void reset(u32 side, u32 slot, u8 value, u8 condition) {
        MatchPlayer* p = mchPlayer(side, slot);
        // Fills bytes 2 to 27 and leaves the first two as they are.
        std::memset(p->abilities.bytes + 2, value, 26);
        p->condition = condition;
    }
};

TEST_F(MatchAbilities, TheUnderdogRule) {
    const u8 own[5] = {20, 20, 20, 20, 20};
    struct { u8 other[5]; u8 after; } cases[] = {
        {{30, 30, 30, 30, 30}, 70},   // 50 above: penalised
        {{30, 30, 30, 30, 29}, 100},  // 49 above: not
        {{9, 9, 9, 9, 9}, 70},        // an opponents' sum below 50 wraps round: penalised too
    };
    // The own sum is 100, and the opponents' sum less 50 is compared with it unsigned: 150 gives
    // 100 and is penalised, 149 gives 99 and is not, and 45 wraps to a huge number.
    for (auto& c : cases) {
        reset(0, 3, 100, 2);
        mchUnderdogAdjust(own, c.other, 0, 3);
        EXPECT_EQ(ability(0, 3)[25], c.after);
    }
}

// At option level 0 the computer's side plays in the worst condition against a human.
TEST_F(MatchAbilities, OptionLevelZeroAndRain) {
    // This makes side 0 human, which leaves side 1 to the computer.
    MatchUser* u = mchUser(0);
    u->userNo = 0;
    u->side = 0;
    mrlSetByte339(0);
    mtdSetOptionLevel(0);
    reset(0, 1, 100, 2);
    reset(1, 1, 100, 2);
    mchApplyEffectiveAbilities(0, 1);
    mchApplyEffectiveAbilities(1, 1);
    EXPECT_EQ(ability(0, 1)[2], 100);
    // The same 84 as for condition 4 in the tables, although the player's own condition is 2.
    EXPECT_EQ(ability(1, 1)[2], 84);
    mtdSetOptionLevel(3);
    // Filled again, as a second adjustment would otherwise start from the lowered values.
    reset(1, 1, 100, 2);
    mchBallPlay()->conditionWord |= 1;   // rain on the pitch
    mchApplyEffectiveAbilities(1, 1);
    EXPECT_EQ(ability(1, 1)[2], 100);
    // Rain lowers byte 7 to 82 and leaves byte 2 alone, which also shows that level 3 no longer
    // forces the worst condition.
    EXPECT_EQ(ability(1, 1)[7], 82);
    mchBallPlay()->conditionWord = 0;
    u->userNo = 0xff;
}

}  // namespace
