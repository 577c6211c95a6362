// The career season from one club's side: membership, objectives, the club
// calendars over the career overlay's season and the next match.
#include "mode_rig.h"

#include "../overlays/overlay_rig.h"
#include "competition/career_calendar.h"
#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/competition_record.h"
#include "competition/cup_bracket.h"
#include "overlays/career/career.h"
#include "overlays/career/season_build.h"

#include <cstring>
#include <functional>
#include <vector>

extern const StandIn kFaoStandIn;

namespace {

using namespace moderig;

constexpr u32 kCompanionAt = 0x5300;   // from the base of area 5, below block A

class Season : public ovlrig::Rig {
protected:
    void SetUp() override {
        ovlrig::Rig::SetUp();
        putStandIn(kFaoStandIn);
        ASSERT_EQ(loadNow(kFaoOverlay), 1);
        layBlocks();
        setWord(areaBase(5) + kModeBlockAPointersOffset + 8, areaBase(5) + kCompanionAt);
        setWord(areaBase(5) + kModeBlockAPointersOffset + 16, blockAAddr() + kCompRecordOffset);
        setWord(areaBase(5) + kModeBlockAPointersOffset + 24, blockAAddr() + kCupBracketOffset);
        std::memset(mdaCompanion(), 0, kCompanionSize);
        for (u32 s = 0; s < kModeTeamSlots; ++s) wrU16(mdaTeamSlot(s), u16(100 + s));
        mdaSetSeasonByte1(0);
        mdaSetSeasonByte9(0);
    }
    void TearDown() override {
        onlSetOnline(0);
        ovlrig::Rig::TearDown();
    }
    // Clubs 0..n-1 in league 0 over `cycles`, tables ranked.
    void league(u32 n, u32 cycles) {
        std::vector<u8> slots(n);
        for (u32 i = 0; i < n; ++i) slots[i] = u8(i);
        ASSERT_EQ(faoBuildLeagueStage(slots.data(), n, cycles), 0);
        compSetCompStageCount(0, 1);
        compRecompute();
    }
    void cup(std::initializer_list<u8> clubs, bool twoLegs) {
        cupCreate(u32(clubs.size()), 0, 0, twoLegs, twoLegs);
        u32 n = 0;
        for (u8 c : clubs) cupSetTeamTableEntry(0, n++, c);
    }
    void match(u8 side0, u8 side1) {
        mdaCompanion()[kCompanionSide0Slot] = side0;
        mdaCompanion()[kCompanionSide0Slot + 1] = side1;
    }
    // Round r: club 0 wins 2:0, every other match is drawn 1:1.
    void playRound(u32 r) {
        const StageRecord* s = compStageRecord(0);
        for (u32 m = 0; m < s->matchesPerRound; ++m) {
            const u8 h = compFixtureTeam(r, m, 0, 0), w = compFixtureTeam(r, m, 1, 0);
            if (h == 0) faoEnterResult(0, r, m, 2, 0);
            else if (w == 0) faoEnterResult(0, r, m, 0, 2);
            else faoEnterResult(0, r, m, 1, 1);
        }
        compRecompute();
    }
    u8 opponentOf0(u32 r) {
        const u8 o = compOpponentInRound(r, 0);
        return compTeamSlotOfIndex(o);
    }
};

TEST_F(Season, KindsAnswerTheirUnitAndIndex) {
    league(4, 1);
    cup({2, 0, 3, 1}, false);
    EXPECT_EQ(compKindHasClub(0, 3), 1);
    EXPECT_EQ(compUnitOfClubInKind(0, 3), 0);
    EXPECT_EQ(compIndexOfClubInKind(0, 3), 3);
    EXPECT_EQ(compIndexOfClubInKind(2, 3), 2);   // its place in cup 0's team table
    EXPECT_EQ(compKindHasClub(0, 9), 0);
    EXPECT_EQ(compUnitOfClubInKind(0, 9), 255);
    EXPECT_EQ(compKindHasClub(5, 3), 0);
    EXPECT_EQ(compKindHasClub(22, 9), 1);
    EXPECT_EQ(compIndexOfSlotInEvent(0, 2), 2);
    EXPECT_EQ(compStageOfSlotInEvent(0, 2), 0);
    EXPECT_EQ(compFindSlotInEvent(14, 2, 0), 255);
    EXPECT_EQ(compLeagueOfSlot(3), 0);
    EXPECT_EQ(compLeagueOfSlot(9), 100);
    EXPECT_EQ(compClubInSeasonLeague(0, 3), 1);
    mdaSetSeasonByte9(1);
    EXPECT_EQ(compClubInSeasonLeague(0, 3), 0);
    EXPECT_EQ(compClubInSeasonLeague(8, 3), 1);

    // A season state byte of 1 knows only the first two of stage 0's table.
    playRound(0);
    mdaSetSeasonStateByte(1);
    const u8 top = compTeamSlotOfIndex(compStageTeamAt(0, 0));
    const u8 third = compTeamSlotOfIndex(compStageTeamAt(2, 0));
    EXPECT_EQ(compKindHasClub(0, top), 1);
    EXPECT_EQ(compKindHasClub(0, third), 0);
    EXPECT_EQ(compKindHasClub(8, top), 0);
    mdaSetSeasonStateByte(0);

    // The side in a round follows the fixtures; online hides it.
    for (u32 m = 0; m < 2; ++m) {
        EXPECT_EQ(compClubSideInRound(compFixtureTeam(1, m, 0, 0), 0, 1), 0);
        EXPECT_EQ(compClubSideInRound(compFixtureTeam(1, m, 1, 0), 0, 1), 1);
    }
    EXPECT_EQ(compClubSideInRound(0, 0, 3), 255);   // past the stage's rounds
    EXPECT_EQ(compClubSideInRound(0, 1, 0), 255);   // an event of kind 2
    onlSetOnline(1);
    EXPECT_EQ(compClubSideInRound(compFixtureTeam(1, 0, 0, 0), 0, 1), 255);
    EXPECT_EQ(compKindHasClub(0, 3), 0);
}

TEST_F(Season, ObjectivesWeighTheTrialResultAndTheMatchesLeft) {
    league(4, 2);   // six rounds
    for (u32 r = 0; r < 3; ++r) playRound(r);
    compStageRecord(0)->currentRound = 3;   // two rounds after this one
    const u8 opp = opponentOf0(3);
    match(0, opp);
    std::vector<u8> before(compRecord(), compRecord() + kCompRecordSize);

    // Club 0 stands on 9, every other club on 2.
    struct Case {
        u32 side, g1, g2, kind, mode;
        u8 want;
    } cases[] = {
        {0, 2, 0, 0, 0, 1},   // 12 against 2 + 6
        {0, 1, 1, 0, 0, 1},   // 10 against 3 + 6
        {0, 0, 1, 0, 0, 0},   // 9 against 5 + 6
        {1, 2, 0, 0, 1, 1},   // the opponent: 2 + 6 < 12
        {1, 0, 1, 0, 1, 0},   // 5 + 6 >= 9
        {0, 2, 0, 6, 0, 1},   // every club of four is inside the top 15
        {0, 2, 0, 7, 0, 0},   // no target
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compObjectiveCheck(c.side, c.g1, c.g2, c.kind, c.mode), c.want)
            << c.side << " " << c.g1 << ":" << c.g2 << " kind " << c.kind << " mode " << c.mode;
        EXPECT_EQ(std::memcmp(before.data(), compRecord(), kCompRecordSize), 0) << "the trial is put back";
    }
    EXPECT_EQ(compObjectiveSecured0(0, 2, 0), 1);
    EXPECT_EQ(compObjectiveOutOfReach0(1, 2, 0), 1);

    // A club not in the stage has no verdict either way.
    match(7, opp);
    EXPECT_EQ(compObjectiveSecured0(0, 5, 0), 0);
    EXPECT_EQ(compObjectiveOutOfReach0(0, 0, 5), 0);

    // A round already played keeps its real result: the trial does not count.
    match(0, opp);
    playRound(3);
    EXPECT_EQ(compObjectiveSecured0(0, 0, 9), 1);
}

TEST_F(Season, LastRoundGivesThePlainPositionsAndRecordsTheFlags) {
    league(4, 1);   // three rounds
    for (u32 r = 0; r < 2; ++r) playRound(r);
    compStageRecord(0)->currentRound = 2;
    const u8 opp = opponentOf0(2);
    match(opp, 0);   // club 0 plays on side 1: 6 points and the rest 2
    wrU16(mdaMatchUpHeader() + 0, 0);
    mdaMatchUpHeader()[1] = 0;
    EXPECT_EQ(compObjectiveCheck(1, 3, 0, 1, 0), 1);   // loses 0:3: 6 against 5, still top two
    EXPECT_EQ(compObjectiveCheck(1, 3, 0, 0, 0), 1);
    EXPECT_EQ(compObjectiveCheck(0, 3, 0, 3, 0), 0);
    EXPECT_EQ(compObjectiveCheck(0, 3, 0, 1, 0), 1);   // the opponent on 5 is second
    mdaSetCurrentEvent(12);
    EXPECT_EQ(compObjectiveCheck(0, 3, 0, 1, 0), 0);   // event 12 wants first place
    mdaSetCurrentEvent(0);

    u8* h = mdaHeader();
    EXPECT_EQ(compObjectiveSecured5(1, 0, 0), 1);
    EXPECT_TRUE(h[kObjectiveFlags41] & 0x20);
    h[kObjectiveFlags41] = 0x40;
    EXPECT_EQ(compObjectiveSecured5(1, 0, 0), 0);
    EXPECT_EQ(compObjectiveSecured4(1, 0, 0), 1);
    EXPECT_TRUE(h[kObjectiveFlags40] & 0x04);
    h[kObjectiveFlags40] = 0x08;
    EXPECT_EQ(compObjectiveSecured4(1, 0, 0), 0);
    EXPECT_EQ(compObjectiveOutOfReach4(1, 0, 0), 0);
}

TEST_F(Season, CalendarsListLeagueRoundsAndCupLegsWeekByWeek) {
    league(4, 1);   // weeks 0-2, day slot 0
    cup({1, 0, 2}, true);   // three clubs: one bye; legs in weeks 1-2, then the final in 3-4
    match(0, 1);
    ASSERT_NE(mdaClearClubCalendar(), nullptr);
    EXPECT_EQ(mdaClubCalendar(1)[103].event, 255);
    mdaBuildClubCalendar();

    // Which club sits out the first round.
    u32 byeClub = 255;
    for (u32 n = 0; n < rdU16(cupHeader(0) + 6); ++n)
        if (const u8* s = cupSlot(0, n); s[0] == 1 && (s[22] & CUP_BYE)) byeClub = cupTeamSlotOf(s[5]);
    ASSERT_LT(byeClub, 3u);

    for (u32 side = 0; side < 2; ++side) {
        const u8 club = u8(side);
        const ClubCalendarEntry* e = mdaClubCalendar(side);
        std::vector<ClubCalendarEntry> got;
        for (u32 n = 0; n < kCalendarEntries && e[n].event != 255; ++n) got.push_back(e[n]);
        ASSERT_EQ(got.size(), 5u) << "club " << int(club);   // three rounds, two legs
        const u32 order[5][2] = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};   // week, kind 0/2
        for (u32 k = 0; k < 5; ++k) {
            const ClubCalendarEntry& x = got[k];
            EXPECT_EQ(x.week & 0x3f, order[k][0]);
            if (order[k][1] == 0) {
                const u32 r = order[k][0];
                EXPECT_EQ(x.event, 0);
                EXPECT_EQ(x.week >> 6, 1) << "day slot 0 + 1";
                EXPECT_EQ(x.round & 0x3f, r);
                EXPECT_EQ(x.opponent, compTeamSlotOfIndex(compOpponentInRound(r, club)));
                EXPECT_EQ(bool(x.round & 0x80), compClubSideInRound(club, 0, r) == 1);
            } else {
                EXPECT_EQ(x.event, 2);
                EXPECT_EQ(x.week >> 6, 0) << "cup entries keep the cleared bits";
                EXPECT_EQ(x.round & 0x3f, 0);
                const bool bye = club == byeClub;
                EXPECT_EQ(bool(x.round & 0x40), bye);
                if (bye) {
                    EXPECT_EQ(x.opponent, 255);
                } else {
                    const u8* tie = cupFindTieOfSlot(0, club, 1);
                    const bool side1 = cupTeamSlotOf(tie[5]) == club;
                    EXPECT_EQ(x.opponent, cupTeamSlotOf(side1 ? tie[6] : tie[5]));
                    const bool secondLeg = (x.week & 0x3f) == 2;
                    EXPECT_EQ(bool(x.round & 0x80), side1 == secondLeg);
                }
            }
        }
    }

    // Day slot 0 finds the league entry, day slot bits 2 nothing here.
    EXPECT_EQ(mdaFindCalendarEntry(1, 2, 0)->event, 0);
    EXPECT_EQ(mdaFindCalendarEntry(1, 2, 1)->event, 0);
    EXPECT_EQ(mdaFindCalendarEntry(1, 2, 2), nullptr);
    EXPECT_EQ(mdaFindCalendarEntry(1, 7, 0), nullptr);
    EXPECT_EQ(mdaFindCalendarEntry(1, 104, 0), nullptr);
    EXPECT_EQ(mdaFindCalendarEntry(5, 2, 0), nullptr);
    EXPECT_EQ(mdaFindCalendarEntry(1, 2, 3), nullptr);
}

TEST_F(Season, ScriptedCalendarCarriesTheDaySlotBitsAndStopsAt104) {
    league(4, 1);
    match(0, 200);   // side 1 has no club
    // Week 0: kind 1 in day slot 1 carries d + 1; kind 22 after a kind-0 entry
    // carries its bits.
    faoScriptCalendar(0, 0, 0, 1, 0);
    faoScriptCalendar(22, 0, 0, 4, 0);
    faoScriptCalendar(1, 0, 1, 2, 0);
    mdaClearClubCalendar();
    mdaBuildClubCalendar();
    const ClubCalendarEntry* e = mdaClubCalendar(0);
    EXPECT_EQ(e[0].event, 0);
    EXPECT_EQ(e[0].week, 0x40);
    EXPECT_EQ(e[1].event, 5);
    EXPECT_EQ(e[1].week, 0x40);
    EXPECT_EQ(e[1].round, 3);
    EXPECT_EQ(e[1].opponent, 255);
    EXPECT_EQ(e[2].event, 1);
    EXPECT_EQ(e[2].week, 0x80);
    EXPECT_EQ(e[3].event, 255);
    EXPECT_EQ(mdaClubCalendar(1)[0].event, 255);
    EXPECT_EQ(mdaFindCalendarEntry(0, 0, 2)->event, 1);

    // An open date in every slot of the year besides week 0's two others:
    // 108 dates, 104 entries, the last in week 50.
    for (u32 w = 0; w <= 52; ++w)
        for (u32 d = 0; d < 2; ++d) faoScriptCalendar(22, w, d, 1, 0);
    mdaClearClubCalendar();
    mdaBuildClubCalendar();
    EXPECT_EQ(e[103].event, 5);
    EXPECT_EQ(e[103].week & 0x3f, 50);
    EXPECT_EQ(mdaClubCalendar(1)[0].event, 255) << "side 1's list is left alone";
}

TEST_F(Season, NextMatchIsTheUserClubsFirstOpenFixture) {
    league(4, 1);
    mdaTeamSlot(2)[2] = 1;   // the player's club
    mdaMatchUpHeader()[1] = 9;
    mdaFindNextMatch();
    u8 home = 255, away = 255;
    for (u32 m = 0; m < 2; ++m) {
        const u8 h = compTeamSlotOfIndex(compFixtureTeam(0, m, 0, 0)), w = compTeamSlotOfIndex(compFixtureTeam(0, m, 1, 0));
        if (h == 2 || w == 2) home = h, away = w;
    }
    EXPECT_EQ(mdaNextMatchSlot(0), home);
    EXPECT_EQ(mdaNextMatchSlot(1), away);
    playRound(0);
    mdaFindNextMatch();
    EXPECT_EQ(mdaNextMatchSlot(0), 9) << "the round is played: the match-up's club";
    EXPECT_EQ(mdaNextMatchSlot(3), 9);

    // A two-legged cup tie: the first leg at home of side 1, then the swap.
    compClear();
    cup({3, 2, 1, 0}, true);
    cupRecord()[1] = 0;
    mdaSetCurrentEvent(2);
    const u8* tie = cupFindTieOfSlot(0, 2, 1);
    ASSERT_NE(tie, nullptr);
    const u8 s1 = cupTeamSlotOf(tie[5]), s2 = cupTeamSlotOf(tie[6]);
    mdaFindNextMatch();
    EXPECT_EQ(mdaNextMatchSlot(0), s1);
    EXPECT_EQ(mdaNextMatchSlot(1), s2);
    const_cast<u8*>(tie)[22] |= CUP_FIRST_LEG;
    mdaFindNextMatch();
    EXPECT_EQ(mdaNextMatchSlot(0), s2);
    EXPECT_EQ(mdaNextMatchSlot(1), s1);
    const_cast<u8*>(tie)[22] |= CUP_DECIDED;
    mdaFindNextMatch();
    EXPECT_EQ(mdaNextMatchSlot(0), 9);
    mdaSetCurrentEvent(5);
    mdaFindNextMatch();
    EXPECT_EQ(mdaNextMatchSlot(1), 9);
}

// The standings and positions asked by club slot: the club's own figures in
// its event, 0 for a club the event does not hold and while block A is
// refused. A round at or past the last reads the last round's position.
TEST_F(Season, StandingsByClubSlotAndTheirAbsentAnswers) {
    league(4, 2);   // 6 rounds of 3 per cycle
    mdaSetCurrentEvent(0);
    const u8 i0 = compStageIndexOfSlot(0, 0), o0 = compOpponentInRound(0, i0);
    u8 rest[2], n = 0;
    for (u8 i = 0; i < 4; ++i)
        if (i != i0 && i != o0) rest[n++] = i;
    const u8 goals[4][2] = {{i0, 2}, {o0, 0}, {rest[0], 1}, {rest[1], 1}};
    for (auto [i, g] : goals) {
        compSetGoals(i, 0, 0, g);
        compSetRoundDecided(i, 0, 1);
    }
    compRecompute();
    const u8 oSlot = compTeamSlotOfIndex(o0), dSlot = compTeamSlotOfIndex(rest[0]);
    struct Reader { const char* name; std::function<u32(u32 slot)> read; u32 own, beaten; } readers[] = {
        {"points", [](u32 s) { return compSlotPoints(0, s); }, 3, 0},
        {"wins", [](u32 s) { return compSlotWins(0, s); }, 1, 0},
        {"draws", [](u32 s) { return compSlotDraws(0, s); }, 0, 0},
        {"losses", [](u32 s) { return compSlotLosses(0, s); }, 0, 1},
        {"scored", [](u32 s) { return compSlotScored(0, s); }, 2, 0},
        {"conceded", [](u32 s) { return compSlotConceded(0, s); }, 0, 2},
        {"position after round 1", [](u32 s) { return compTeamPositionAtRound(0, 0, s); }, 1, 4},
        {"position at round R", [](u32 s) { return compTeamPositionAtRound(6, 0, s); }, 1, 4},
        {"position past R", [](u32 s) { return compTeamPositionAtRound(40, 0, s); }, 1, 4},
        {"final position", [](u32 s) { return compFinalPositionOfSlot(0, s); }, 1, 4},
    };
    for (const Reader& r : readers) {
        EXPECT_EQ(r.read(0), r.own) << r.name;
        EXPECT_EQ(r.read(oSlot), r.beaten) << r.name;
        EXPECT_EQ(r.read(50), 0u) << r.name << ": a club the event does not hold";
    }
    // The round results of the league, by slot.
    struct { u32 slot, round; u8 event, result; } results[] = {
        {0, 0, 0, 1}, {oSlot, 0, 0, 2}, {dSlot, 0, 0, 3}, {0, 1, 0, 0},   // won, lost, drawn, unplayed
        {0, 6, 0, 0}, {50, 0, 0, 0}, {0, 0, 3, 0},                      // r = R, no club, event 3
    };
    for (auto c : results) {
        mdaSetCurrentEvent(c.event);
        EXPECT_EQ(compLeagueRoundResult(c.slot, c.round), c.result) << c.slot << " " << c.round << " " << int(c.event);
    }
    mdaSetCurrentEvent(6);   // event 6: team index 0's first meeting with itself
    *compMatchResult(0, 0, 0) = 3;
    EXPECT_EQ(compLeagueRoundResult(50, 9), 3);
    mdaSetCurrentEvent(0);
    onlSetOnline(1);
    for (const Reader& r : readers) EXPECT_EQ(r.read(0), 0u) << r.name << " while refused";
    EXPECT_EQ(compLeagueRoundResult(0, 0), 0);
    onlSetOnline(0);
}

TEST_F(Season, AFreeRoundHasNoLeagueResult) {
    league(5, 1);   // six places, one free
    mdaSetCurrentEvent(0);
    const u8 i0 = compStageIndexOfSlot(0, 0);
    u32 free = 99;
    for (u32 r = 0; r < compStageRecord(0)->rounds; ++r)
        if (compTeamSlotOfIndex(compOpponentInRound(r, i0)) == kCompFreePlace) free = r;
    ASSERT_NE(free, 99u);
    compSetRoundDecided(i0, free, 1);
    compRecompute();
    EXPECT_EQ(compLeagueRoundResult(0, free), 0);
}

// The previous round's information is the career's round query, low byte
// only, and nothing at the stage's first round.
TEST_F(Season, ThePreviousRoundInfoIsTheLowByteOfTheRoundQuery) {
    league(4, 1);
    faoScriptRoundAnswer(1, 0x1234);
    compStageRecord(0)->currentRound = 0;
    EXPECT_EQ(compPreviousRoundInfo(), 0);
    compStageRecord(0)->currentRound = 2;
    EXPECT_EQ(compPreviousRoundInfo(), 0x34);
    faoScriptRoundAnswer(1, 300);
    EXPECT_EQ(compPreviousRoundInfo(), 300 & 0xff);
    faoScriptRoundAnswer(0, 0);
}

}  // namespace
