// The career overlays' cup played to its final: every tie decided once, the
// winners sent on, two-legged ties over both legs, a seed gives one cup.
#include "mode_rig.h"

#include "competition/career_calendar.h"
#include "competition/career_clubs.h"
#include "competition/career_save.h"
#include "competition/competition_record.h"
#include "competition/cup_bracket.h"
#include "competition/career_record.h"
#include "overlays/career/season_build.h"
#include "screens/setup/setup_flow.h"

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

namespace {

// Whole seasons through the overlay's season step, for odd and even club
// counts: the league to its last round, the cup to its final, one result a seed.
TEST_F(SeasonCup, WholeSeasonsOfOddAndEvenClubCounts) {
    for (u32 clubs : {5u, 6u}) {
        std::vector<u8> first;
        for (u32 run = 0; run < 2; ++run) {
            SCOPED_TRACE(testing::Message() << clubs << " clubs, run " << run);
            moderig::layBlocks();
            moderig::setWord(moderig::areaBase(5) + kModeBlockAPointersOffset + 16,
                             moderig::blockAAddr() + kCompRecordOffset);
            moderig::setWord(moderig::areaBase(5) + kModeBlockAPointersOffset + 24,
                             moderig::blockAAddr() + kCupBracketOffset);
            moderig::setWord(moderig::areaBase(5) + kModeBlockAPointersOffset + 8, moderig::areaBase(5) + 0x5300);
            u32 steps = 0;
            while (faoSeasonStep(clubs, 11) == 0 && steps < 100) ++steps;
            const StageRecord* st = compStageRecord(0);
            ASSERT_NE(st, nullptr);
            EXPECT_EQ(st->rounds, 2 * (clubs + (clubs & 1) - 1));
            EXPECT_EQ(steps, 1u + st->rounds);   // the build, then a round a step
            EXPECT_EQ(compStagePlayed(0), 1);
            EXPECT_LT(faoCupWinner(mdaSeasonByte1()), clubs);
            u32 points = 0, draws = 0;
            for (u32 i = 0; i < st->teams; ++i) {
                if (compTeamSlotOfIndex(i) == kCompFreePlace) continue;
                EXPECT_EQ(compIndexPoints(i), 3 * compIndexWins(i) + compIndexDraws(i));
                points += compIndexPoints(i);
                draws += compIndexDraws(i);
            }
            EXPECT_EQ(points, 3 * (clubs * (clubs - 1)) - draws / 2);   // 3 a decided match, 2 a draw
            std::vector<u8> now(mem::ptr(moderig::blockAAddr()), mem::ptr(moderig::blockAAddr()) + kModeBlockASize);
            if (run == 0) first = now;
            else EXPECT_EQ(now, first);
        }
    }
}

}  // namespace

namespace {

// A season saved half-way and put back into a cleared block A plays on to
// the same end as one played straight through.
TEST_F(SeasonCup, ASavedSeasonPlaysOnFromWhereItStood) {
    auto lay = [] {
        moderig::layBlocks();
        moderig::setWord(moderig::areaBase(5) + kModeBlockAPointersOffset + 16, moderig::blockAAddr() + kCompRecordOffset);
        moderig::setWord(moderig::areaBase(5) + kModeBlockAPointersOffset + 24, moderig::blockAAddr() + kCupBracketOffset);
        moderig::setWord(moderig::areaBase(5) + kModeBlockAPointersOffset + 8, moderig::areaBase(5) + 0x5300);
    };
    auto block = [] { return std::vector<u8>(moderig::a(0), moderig::a(0) + kModeBlockASize); };
    lay();
    for (u32 n = 0; n < 20 && faoSeasonStep(4, 3) == 0;) ++n;
    const std::vector<u8> straight = block();

    lay();
    for (u32 n = 0; n < 4; ++n) faoSeasonStep(4, 3);   // built and three rounds played
    std::vector<u8> saved(mdaCareerSaveSize());
    ASSERT_EQ(mdaCareerSaveImage(saved.data(), u32(saved.size())), saved.size());
    lay();
    ASSERT_EQ(mdaCareerLoadImage(saved.data(), u32(saved.size())), 1);
    EXPECT_EQ(compStageRecord(0)->currentRound, 3);
    for (u32 n = 0; n < 20 && faoSeasonStep(4, 3) == 0;) ++n;
    EXPECT_EQ(block(), straight);
}

}  // namespace

namespace {

void layCareerBlocks() {
    moderig::layBlocks();
    moderig::setWord(moderig::areaBase(5) + kModeBlockAPointersOffset + 8, moderig::areaBase(5) + 0x5300);
    moderig::setWord(moderig::areaBase(5) + kModeBlockAPointersOffset + 16, moderig::blockAAddr() + kCompRecordOffset);
    moderig::setWord(moderig::areaBase(5) + kModeBlockAPointersOffset + 24, moderig::blockAAddr() + kCupBracketOffset);
}

// The player's match sent to be played holds its round back; the goals it
// brings stand for the home and away clubs the companion record named, and
// the rest of the round is played around them.
TEST_F(SeasonCup, AnOwnMatchWaitsForItsPlayedResult) {
    struct { u8 home, away, homePoints, awayPoints; } cases[] = {{4, 1, 3, 0}, {2, 2, 1, 1}, {0, 3, 0, 3}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.home) << "-" << int(c.away));
        layCareerBlocks();
        ASSERT_EQ(faoSeasonStep(4, 3), 0);   // the build
        EXPECT_EQ(faoSeasonStep(4, 3, {FAO_OWN_PLAY, {}}), 2);
        EXPECT_EQ(compStageRecord(0)->currentRound, 0);
        for (u32 i = 0; i < 4; ++i) EXPECT_EQ(compRoundDecided(i, 0), 0) << i;
        const u8* companion = mdaCompanion();
        ASSERT_NE(companion, nullptr);
        const u8 home = companion[kCompanionSide0Slot], away = companion[kCompanionSide0Slot + 1];
        ASSERT_TRUE(home == 0 || away == 0);
        EXPECT_EQ(faoSeasonStep(4, 3, {FAO_OWN_RESULT, {c.home, c.away}}), 0);
        EXPECT_EQ(compStageRecord(0)->currentRound, 1);
        const u8 h = compStageIndexOfSlot(0, home), a = compStageIndexOfSlot(0, away);
        EXPECT_EQ(compIndexScored(h), c.home);
        EXPECT_EQ(compIndexConceded(h), c.away);
        EXPECT_EQ(compIndexPoints(h), c.homePoints);
        EXPECT_EQ(compIndexPoints(a), c.awayPoints);
        for (u32 i = 0; i < 4; ++i) EXPECT_EQ(compRoundDecided(i, 0), 1) << i;
    }
}

}  // namespace

namespace {

// A cup leg sent to be played is the national cup's match: its event and the
// set-up's tie bytes say so until the season's next step, where the league's
// event stands again; the league's own match carries no tie.
TEST_F(SeasonCup, TheOwnCupLegIsTheCupsMatchAndTheLeagueMatchIsNot) {
    layCareerBlocks();
    MatchSetup* setup = mstSetup();
    ASSERT_EQ(faoSeasonStep(4, 3), 0);   // the build
    EXPECT_EQ(mdaCurrentEvent(), 0);
    setup->legFlag = setup->legValue = setup->legKind = 9;   // left by an earlier match
    FaoOwnMatch quick{};
    quick.cupPlay = 1;
    ASSERT_EQ(faoSeasonStep(4, 3, quick), 3);
    EXPECT_EQ(mdaCurrentEvent(), 2);
    EXPECT_EQ(cupOfEvent(), mdaSeasonByte1());
    EXPECT_EQ(setup->legFlag, 1);
    EXPECT_EQ(setup->legValue, 0);
    EXPECT_EQ(setup->legKind, 1);

    FaoOwnMatch back{FAO_OWN_RESULT, {1, 0}};
    back.cup = 1;
    faoSeasonStep(4, 3, back);
    EXPECT_EQ(mdaCurrentEvent(), 0);
    ASSERT_EQ(faoSeasonStep(4, 3, {FAO_OWN_PLAY, {}}), 2);
    EXPECT_EQ(mdaCurrentEvent(), 0);
    EXPECT_EQ(setup->legFlag + setup->legValue + setup->legKind, 0);
}

}  // namespace
