// The career's knock-out brackets: shapes for several team counts, byes,
// extra slots, the play order and the questions asked while a cup runs.
#include "mode_rig.h"

#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/cup_bracket.h"

#include <vector>

namespace {

using namespace moderig;
using CupBracket = Fixture;

u32 teamsUnder(u32 cup, u32 n) {
    // Teams placed in the first-round slots below relative slot n (byes once).
    const u8* s = cupSlot(cup, n);
    if (!s) return 0;
    if (s[3] == 255) return (s[22] & CUP_BYE) ? 1 : (s[5] == 255 ? 0 : 2);
    return teamsUnder(cup, s[3]) + teamsUnder(cup, s[4]);
}

TEST_F(CupBracket, EightTeamsMakeThreeRoundsPlayedUpwards) {
    cupCreate(8, 0, 0, 0, 0);
    const u8* h = cupHeader(0);
    EXPECT_EQ(rdU16(h + 6), 7);
    EXPECT_EQ(rdU16(h + 14), 8);
    for (u32 n = 3; n <= 6; ++n) {
        const u8* s = cupSlot(0, n);
        EXPECT_EQ(s[0], 1);
        EXPECT_EQ(s[5], 2 * (n - 3));
        EXPECT_EQ(s[6], 2 * (n - 3) + 1);
        EXPECT_TRUE(s[22] & CUP_FIRST_ROUND);
        EXPECT_TRUE(s[22] & CUP_BUILT);
    }
    EXPECT_EQ(cupSlot(0, 0)[0], 3);
    EXPECT_EQ(cupSlot(0, 0)[2], 255);
    EXPECT_EQ(cupSlot(0, 1)[2], 0);
    EXPECT_EQ(cupSlot(0, 5)[2], 2);
    const u8 order[] = {3, 4, 5, 6, 1, 2, 0};
    EXPECT_EQ(rdU16(h + 10), 7);
    for (u32 i = 0; i < 7; ++i) EXPECT_EQ(cupPlayOrderEntry(0, i), order[i]);
    EXPECT_EQ(cupCurrentSlotIndex(0), 3);
    cupAdvance(0);
    EXPECT_EQ(cupCurrentSlotIndex(0), 4);
    EXPECT_EQ(h[17], 1);
}

TEST_F(CupBracket, TwoLeggedTiesArePlayedAgainInTheirRound) {
    cupCreate(4, 0, 0, 1, 0);
    const u8 order[] = {1, 2, 1, 2, 0};
    EXPECT_EQ(rdU16(cupHeader(0) + 10), 5);
    for (u32 i = 0; i < 5; ++i) EXPECT_EQ(cupPlayOrderEntry(0, i), order[i]);
    EXPECT_FALSE(cupSlot(0, 0)[22] & CUP_TWO_LEGS);
    EXPECT_TRUE(cupSlot(0, 1)[22] & CUP_TWO_LEGS);
}

TEST_F(CupBracket, SixTeamsGiveTwoByes) {
    cupCreate(6, 0, 1, 0, 0);
    EXPECT_TRUE(cupSlot(0, 3)[22] & CUP_BYE);
    EXPECT_TRUE(cupSlot(0, 6)[22] & CUP_BYE);
    EXPECT_FALSE(cupSlot(0, 4)[22] & CUP_BYE);
    EXPECT_EQ(cupSlot(0, 3)[5], cupSlot(0, 3)[6]);
    EXPECT_EQ(rdU16(cupHeader(0) + 14), 6);
    const u8* third = cupSlot(0, 7);
    EXPECT_EQ(third[0], 2);
    EXPECT_EQ(third[3], 4);
    EXPECT_EQ(third[4], 5);
    EXPECT_TRUE(third[22] & CUP_THIRD_PLACE);
    EXPECT_EQ(cupHeader(0)[20], 1);
}

TEST_F(CupBracket, ThirdPlaceSlotOfASmallCupLeavesTheHeaderFlag) {
    cupCreate(4, 1, 1, 0, 0);
    const u8* h = cupHeader(0);
    EXPECT_EQ(h[20], 0);
    EXPECT_EQ(h[19], 0);
    EXPECT_EQ(rdU16(h + 6), 5);   // three ties, the third place and the extra final
    EXPECT_TRUE(cupSlot(0, 3)[22] & CUP_THIRD_PLACE);
    EXPECT_EQ(cupSlot(0, 3)[0], 1);
    EXPECT_TRUE(cupSlot(0, 4)[22] & CUP_EXTRA_FINAL);
    EXPECT_EQ(cupSlot(0, 4)[0], 2);
}

TEST_F(CupBracket, LargeCupsSplitTheirTeamsByTheRules) {
    cupCreate(20, 0, 0, 0, 0);
    EXPECT_EQ(teamsUnder(0, 1), 10u);
    EXPECT_EQ(teamsUnder(0, 2), 10u);
    EXPECT_EQ(teamsUnder(0, 3), 5u);   // on the first two levels the first child takes the smaller half
    EXPECT_EQ(teamsUnder(0, 4), 5u);
    EXPECT_EQ(rdU16(cupHeader(0) + 14), 20);
    cupCreate(24, 0, 0, 0, 0);
    EXPECT_EQ(teamsUnder(1, 1), 12u);
    EXPECT_EQ(teamsUnder(1, 2), 12u);
    EXPECT_EQ(teamsUnder(1, 3), 6u);
    EXPECT_EQ(rdU16(cupHeader(1) + 4), rdU16(cupHeader(0) + 6));   // the second cup follows the first
    EXPECT_EQ(rdU16(cupHeader(1) + 12), 20);
    EXPECT_EQ(cupSlot(1, 15)[5], 20);   // its first team is entry 20 of the team table
}

TEST_F(CupBracket, RoundsForAndTheTenthCup) {
    const u32 cases[][2] = {{1, 1}, {2, 1}, {3, 2}, {8, 3}, {17, 5}};
    for (auto c : cases) EXPECT_EQ(cupRoundsFor(c[0]), c[1]) << c[0];
    for (int i = 0; i < 12; ++i) cupCreate(2, 0, 0, 0, 0);
    EXPECT_EQ(cupRecord()[0], 10);
}

TEST_F(CupBracket, QuestionsWhileACupRuns) {
    for (u32 t = 0; t < 8; ++t) {
        wrU16(mdaTeamSlot(t), u16(70 + t));
        cupRecord()[kCupTeamTableOffset + t] = u8(t);
    }
    mdaTeamSlot(5)[2] = 1;   // the player's club
    cupCreate(8, 0, 0, 0, 0);
    EXPECT_EQ(cupHeader(0)[18], 1);
    EXPECT_EQ(cupFindTieOfSlot(0, 5, 1), cupSlot(0, 5));
    EXPECT_EQ(cupFindTieOfTeamId(0, 75, 1), cupSlot(0, 5));
    EXPECT_EQ(cupTeamStillIn(0, 5), 1);
    cupSlot(0, 5)[22] |= CUP_DECIDED;
    EXPECT_EQ(cupTeamStillIn(0, 5), 0);
    EXPECT_EQ(cupRoundDecided(0, 1), 0);
    for (u32 n = 3; n <= 6; ++n) cupSlot(0, n)[22] |= CUP_DECIDED;
    EXPECT_EQ(cupRoundDecided(0, 1), 1);
    EXPECT_EQ(cupAllDecided(0), 0);
    cupSlot(0, 5)[9] = 2;   // club 4 on side 1 ... club 5 is side 2: its bytes 7, 8, 11-14
    cupSlot(0, 5)[7] = 3;
    cupSlot(0, 5)[12] = 1;
    EXPECT_EQ(cupOpponentScoreTotal(0, 5), 4);
    EXPECT_EQ(cupOpponentScoreTotal(0, 4), 2);
    for (int i = 0; i < 6; ++i) cupAdvance(0);
    EXPECT_EQ(cupCurrentSlotIndex(0), 0);
    EXPECT_EQ(cupAtFinal(), 1);
    cupSlot(0, 0)[5] = 5;
    mdaMatchUpHeader()[2] = 5;
    EXPECT_EQ(cupPlayerInFinal(), 1);
    mdaSetCurrentEvent(15);
    EXPECT_EQ(cupOfEvent(), 6);
    mdaSetCurrentEvent(2);   // the national cup: season byte 1 names it
    mdaSetSeasonByte1(0);
    EXPECT_EQ(cupOfEvent(), 0);
    EXPECT_EQ(cupPlayerAtFinalOfEvent(), 1);
    cupSlot(0, 0)[22] |= CUP_TWO_LEGS;   // two legs, the first not played yet
    EXPECT_EQ(cupPlayerAtFinalOfEvent(), 0);
    EXPECT_EQ(cupSecondLegNext(), 0);
    cupSlot(0, 0)[22] |= CUP_FIRST_LEG;
    EXPECT_EQ(cupSecondLegNext(), 1);
    EXPECT_EQ(cupPlayerAtFinalOfEvent(), 0);   // side 2 of the second leg is not the player's
    mdaSetSeasonStateByte(1);
    EXPECT_EQ(cupOfEvent(), 0);
    onlSetOnline(1);
    EXPECT_EQ(cupRecord(), nullptr);
    EXPECT_EQ(cupCurrentSlotIndex(0), 255);
    EXPECT_EQ(cupAtFinal(), 0);
}

}  // namespace
