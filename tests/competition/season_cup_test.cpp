// The career overlays' cup played to its final: every tie decided once, the
// winners sent on, two-legged ties over both legs, a seed gives one cup.
#include "mode_rig.h"

#include "competition/cup_bracket.h"
#include "overlays/career/season_build.h"

#include <set>
#include <vector>

namespace {

using SeasonCup = moderig::Fixture;

u32 playOut(u32 cup, u32 seed) {
    u32 legs = 0;
    while (faoPlayCupLeg(cup, seed) && legs < 1000) ++legs;
    return legs;
}

TEST_F(SeasonCup, CupsOfEverySizeReachTheirFinal) {
    for (u32 n : {2u, 6u, 8u, 20u, 24u})
        for (u32 twoLegs : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << n << " clubs, two legs " << twoLegs);
            moderig::layBlocks();
            std::vector<u8> slots(n);
            for (u32 i = 0; i < n; ++i) slots[i] = u8(40 + i);
            ASSERT_EQ(faoBuildCup(slots.data(), n, twoLegs), 0);
            EXPECT_EQ(faoCupWinner(0), 255);
            const u32 legs = playOut(0, 7);
            const u8* h = cupHeader(0);
            EXPECT_EQ(legs, rdU16(h + 10));   // one leg per play-order entry
            const u8 winner = faoCupWinner(0);
            EXPECT_GE(winner, 40);
            EXPECT_LT(winner, 40 + n);
            // Every tie is decided, has both its sides and, over two legs, its first leg.
            u32 ties = 0;
            for (u32 s = 0; s < rdU16(h + 6); ++s) {
                const u8* t = cupSlot(0, s);
                EXPECT_TRUE(t[22] & CUP_DECIDED) << s;
                if (t[22] & CUP_BYE) continue;
                ++ties;
                EXPECT_NE(t[5], 255);
                EXPECT_NE(t[6], 255);
                if (t[22] & CUP_TWO_LEGS) {
                    EXPECT_TRUE(t[22] & CUP_FIRST_LEG) << s;
                }
                EXPECT_NE(t[7] + t[8] * 1000 + t[11] * 100, t[9] + t[10] * 1000 + t[16] * 100) << s;   // never level
            }
            EXPECT_EQ(ties, n - 1);   // each tie puts one club out
            EXPECT_EQ(faoPlayCupLeg(0, 7), 0);
        }
}

TEST_F(SeasonCup, ASeedGivesOneCup) {
    std::vector<u8> first;
    for (u32 run = 0; run < 2; ++run) {
        moderig::layBlocks();
        std::vector<u8> slots(12);
        for (u32 i = 0; i < 12; ++i) slots[i] = u8(i);
        ASSERT_EQ(faoBuildCup(slots.data(), 12, 1), 0);
        playOut(0, 99);
        std::vector<u8> now(cupRecord(), cupRecord() + kCupBracketSize);
        if (run == 0) first = now;
        else EXPECT_EQ(now, first);
    }
    EXPECT_EQ(faoBuildCup(nullptr, 4, 0), -1);
}

}  // namespace
