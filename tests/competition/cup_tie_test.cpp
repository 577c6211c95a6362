// Which cup matches need a winner and who wins a tie: a table of ties, the
// next leg read from a bracket slot laid byte by byte, a played leg entered
// with its shoot-out, and the tie handed to the rules record at the start.
#include "competition/cup_bracket.h"
#include "competition/cup_tie.h"
#include "football/match_rules.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CupTie, WhoWinsTheTie) {
    struct Case {
        const char* what;
        CupTie tie;
        u32 g0, g1;
        int needs, winner;
    };
    const Case cases[] = {
        {"league match level", {CUP_TIE_NONE, 0, {0, 0}}, 1, 1, 0, -1},
        {"league match won", {CUP_TIE_NONE, 1, {0, 0}}, 2, 0, 0, -1},
        {"first leg level", {CUP_TIE_FIRST_LEG, 1, {0, 0}}, 1, 1, 0, -1},
        {"first leg won", {CUP_TIE_FIRST_LEG, 0, {0, 0}}, 3, 0, 0, -1},
        {"one match level", {CUP_TIE_SINGLE, 0, {0, 0}}, 0, 0, 1, -1},
        {"one match, home wins", {CUP_TIE_SINGLE, 0, {0, 0}}, 2, 1, 1, 0},
        {"one match, away wins", {CUP_TIE_SINGLE, 1, {0, 0}}, 0, 1, 1, 1},
        // first leg 2-1 to today's away side, 1-0 today: 2-2 on aggregate
        {"level on aggregate", {CUP_TIE_SECOND_LEG, 0, {1, 2}}, 1, 0, 1, -1},
        {"level on aggregate, more away goals at home", {CUP_TIE_SECOND_LEG, 1, {1, 2}}, 1, 0, 1, 0},
        {"level on aggregate, away goals level", {CUP_TIE_SECOND_LEG, 1, {1, 1}}, 1, 1, 1, -1},
        {"level on aggregate, away side scored more away", {CUP_TIE_SECOND_LEG, 1, {0, 0}}, 1, 1, 1, 1},
        {"won on aggregate after losing today", {CUP_TIE_SECOND_LEG, 0, {3, 0}}, 0, 2, 1, 0},
        {"won on aggregate by the away side", {CUP_TIE_SECOND_LEG, 1, {0, 2}}, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cupTieNeedsWinner(c.tie), c.needs);
        EXPECT_EQ(cupTieWinner(c.tie, c.g0, c.g1), c.winner);
    }
}

// A slot as the bracket keeps it: sides at 5 and 6, score bytes 7-20, flags at 22.
struct Slot {
    u8 b[24];
    Slot(u8 side1, u8 side2, u8 flags) {
        std::memset(b, 0, sizeof b);
        b[2] = 255;
        b[3] = b[4] = 255;
        b[5] = side1;
        b[6] = side2;
        b[22] = u8(flags | CUP_BUILT);
    }
};

TEST(CupTie, TheNextLegOfASlot) {
    Slot single(4, 7, 0);
    CupLeg leg = cupLegOfSlot(single.b, 0);
    EXPECT_EQ(leg.tie.kind, CUP_TIE_SINGLE);
    EXPECT_EQ(leg.home, 4);
    EXPECT_EQ(leg.away, 7);

    Slot first(4, 7, CUP_TWO_LEGS);
    leg = cupLegOfSlot(first.b, 1);
    EXPECT_EQ(leg.tie.kind, CUP_TIE_FIRST_LEG);
    EXPECT_EQ(leg.home, 4);
    EXPECT_EQ(leg.tie.awayGoals, 1);

    Slot second(4, 7, CUP_TWO_LEGS | CUP_FIRST_LEG);
    second.b[7] = 2;   // side 1 (4) at home in the first leg
    second.b[9] = 1;   // side 2 (7)
    leg = cupLegOfSlot(second.b, 0);
    EXPECT_EQ(leg.tie.kind, CUP_TIE_SECOND_LEG);
    EXPECT_EQ(leg.home, 7);   // the return at side 2's ground
    EXPECT_EQ(leg.away, 4);
    EXPECT_EQ(leg.tie.firstLeg[0], 1);
    EXPECT_EQ(leg.tie.firstLeg[1], 2);

    for (const Slot& none : {Slot(4, 7, CUP_DECIDED), Slot(4, 4, CUP_BYE), Slot(4, 255, 0)})
        EXPECT_EQ(cupLegOfSlot(none.b, 0).tie.kind, CUP_TIE_NONE);
    EXPECT_EQ(cupLegOfSlot(nullptr, 0).tie.kind, CUP_TIE_NONE);
}

TEST(CupTie, APlayedLegGoesInWithItsShootOut) {
    const u8 level[2] = {1, 1}, series[2] = {4, 2}, none[2] = {0, 0};

    Slot s(4, 7, CUP_TWO_LEGS);
    const u8 firstLeg[2] = {2, 1};
    EXPECT_EQ(cupEnterLeg(s.b, firstLeg, nullptr, 0), 255);   // a first leg decides nothing
    EXPECT_EQ(s.b[7], 2);
    EXPECT_EQ(s.b[9], 1);
    EXPECT_TRUE(s.b[22] & CUP_FIRST_LEG);
    EXPECT_FALSE(s.b[22] & CUP_DECIDED);

    // The return at 7's ground ends 2-1 to 7: 3-3 on aggregate; 7 wins 4-2 from the spot.
    const u8 returnLeg[2] = {2, 1};
    EXPECT_EQ(cupEnterLeg(s.b, returnLeg, series, 0), 7);
    EXPECT_EQ(s.b[8], 1);    // side 1's second-leg goals
    EXPECT_EQ(s.b[10], 2);   // side 2's
    EXPECT_EQ(s.b[11], 2);   // side 1's tally
    EXPECT_EQ(s.b[16], 4);   // side 2's
    EXPECT_TRUE(s.b[22] & CUP_DECIDED);

    // A 1-0 return: 2-2, and with away goals 7's goal at 4's ground settles it;
    // the tallies are not kept.
    const u8 narrow[2] = {1, 0};
    Slot a(4, 7, CUP_TWO_LEGS);
    cupEnterLeg(a.b, firstLeg, nullptr, 1);
    EXPECT_EQ(cupEnterLeg(a.b, narrow, series, 1), 7);
    EXPECT_EQ(a.b[11] + a.b[16], 0);
    Slot b(4, 7, CUP_TWO_LEGS);
    cupEnterLeg(b.b, firstLeg, nullptr, 0);
    const u8 homeSeries[2] = {2, 4};   // without them the series: 4 wins it
    EXPECT_EQ(cupEnterLeg(b.b, narrow, homeSeries, 0), 4);

    // One match left level with no series stays open; one won stands.
    Slot open(4, 7, 0);
    EXPECT_EQ(cupEnterLeg(open.b, level, none, 0), 255);
    EXPECT_FALSE(open.b[22] & CUP_DECIDED);
    EXPECT_EQ(cupEnterLeg(open.b, level, series, 0), 4);
    Slot done(4, 7, CUP_DECIDED);
    EXPECT_EQ(cupEnterLeg(done.b, level, series, 0), 255);
    EXPECT_EQ(done.b[7] + done.b[9], 0);   // a decided tie is left alone
}

TEST(CupTie, TheMatchStartTellsTheRulesRecordOnce) {
    mrlReset();
    cupTieSetNext({CUP_TIE_SECOND_LEG, 1, {1, 2}});
    cupTieApply();
    EXPECT_EQ(mrlIsSecondLeg(), 1);
    EXPECT_EQ(mrlFirstLegGoals(0), 1);
    EXPECT_EQ(mrlFirstLegGoals(1), 2);
    EXPECT_EQ(mrlAwayGoalRule(), 1);

    mrlReset();
    cupTieSetNext({CUP_TIE_FIRST_LEG, 0, {0, 0}});
    cupTieApply();
    EXPECT_EQ(mrlHasTie(), 1);
    EXPECT_EQ(mrlIsSecondLeg(), 0);

    // Nothing held: the next match is no tie.
    mrlReset();
    cupTieApply();
    EXPECT_EQ(mrlKind(), 0);
}

}  // namespace
