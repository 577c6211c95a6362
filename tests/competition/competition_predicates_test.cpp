// The questions about block B's running competition, over the league
// programme stand-in's records.
#include "mode_rig.h"

#include "../overlays/overlay_rig.h"
#include "competition/competition_catalogue.h"
#include "competition/competition_predicates.h"
#include "competition/mode_settings.h"
#include "overlays/league_prog/league_prog.h"

extern const StandIn kLpoStandIn;

namespace {

class Predicates : public ovlrig::Rig {
protected:
    void SetUp() override {
        ovlrig::Rig::SetUp();
        putStandIn(kLpoStandIn);
        ASSERT_EQ(loadNow(kLpoOverlay), 1);
        moderig::layBlocks(false);
    }
    void setCurrent(u8 id) { moderig::b(12 + 2)[0] = id; }
};

TEST_F(Predicates, TrainingWithTheCompanionFlagIsALeagueContext) {
    gwbSetGameMode(GAME_MODE_TRAINING);
    setCurrent(30);
    // Bit 4 of this byte is not enough by itself: the context stays 0 until the companion word
    // below also has 0x20000.
    moderig::b(12 + 14)[0] = 0x10;
    EXPECT_EQ(mdbIsLeagueContext(), 0);
    wrU32(mem::ptr(moderig::areaBase(6) + moderig::kCompanionBAt + 32), 0x20000);
    EXPECT_EQ(mdbIsLeagueContext(), 1);
    EXPECT_EQ(mdbIsLeagueClass2(), 1);
    EXPECT_EQ(mdbLeagueFlag14(), 1);
    EXPECT_EQ(mdbLeagueClass(), 2);
    // The reset runs while the league context still holds, and the league kind is 1 afterwards.
    mdbReset();
    EXPECT_EQ(mdbGetLeagueKind(), 1u);
    onlSetOnline(1);
    EXPECT_EQ(mdbIsLeagueContext(), 0);
}

TEST_F(Predicates, KindsAndTheCupFlag) {
    // 255 means the question has no answer in that mode. Competition 12 shows it: mode 2 answers
    // both, mode 14 keeps only the kind flag, and mode 0 gives neither.
    struct Case {
        u8 mode, competition, kindFlag, matchKind;
    } cases[] = {{2, 59, 0, 6}, {2, 6, 0, 3}, {2, 12, 1, 1}, {2, 31, 0, 0}, {14, 12, 1, 255}, {0, 12, 255, 255}};
    for (const Case& c : cases) {
        gwbSetGameMode(c.mode);
        setCurrent(c.competition);
        EXPECT_EQ(mdbEventKindFlag(), c.kindFlag) << int(c.mode) << " " << int(c.competition);
        EXPECT_EQ(mdbEventMatchKind(), c.matchKind) << int(c.mode) << " " << int(c.competition);
    }
    EXPECT_EQ(mdbIsCupCompetition(70), 255);
    EXPECT_EQ(mdbCompetitionClassB(44), 1);
    // Competition 44 changes class once block B's first byte is 0 and bit 4 of the companion's
    // byte 39 is set.
    moderig::b(0)[0] = 0;
    mem::ptr(moderig::areaBase(6) + moderig::kCompanionBAt)[39] = 0x10;
    EXPECT_EQ(mdbCompetitionClassB(44), 0);
    gwbSetGameMode(GAME_MODE_CUP);
    setCurrent(12);
    lpoSetFlags(0, 7);
    EXPECT_EQ(mdbCupQuery(), 7u);
    // The flags are still 7, so the 0 comes from the change of competition alone.
    setCurrent(11);
    EXPECT_EQ(mdbCupQuery(), 0u);
}

TEST_F(Predicates, StageProgressOnlyForItsSets) {
    // Rounds count from 0, so 37 is the last of 38. Competition 30 still answers 0 because it is
    // outside the set this question covers.
    lpoSetStage(0, 37, 19, 38);   // the current stage at its last round
    setCurrent(30);
    EXPECT_EQ(mdbStageAtLastRound(), 0);
    setCurrent(28);
    EXPECT_EQ(mdbStageAtLastRound(), 1);
    EXPECT_EQ(mdbStageNotStarted(), 0);
    setCurrent(7);
    EXPECT_EQ(mdbGroupAtLastRound(), 1);
    lpoSetStage(0, 0, 3, 6);
    EXPECT_EQ(mdbGroupNotStarted(), 1);
    EXPECT_EQ(mdbGroupAtLastRound(), 0);
}

TEST_F(Predicates, OnlyOneEntryCountsMarkedSlots) {
    gwbSetGameMode(GAME_MODE_CUP);
    setCurrent(13);
    // Two slots are marked, so competition 13 has more than one entry. Competition 14 answers 1
    // with the same two marks.
    lpoSetTeamSlot(3, 1, 1, 0, 3);
    lpoSetTeamSlot(9, 1, 1, 0, 9);
    EXPECT_EQ(mdbOnlyOneEntry(), 0);
    setCurrent(14);
    EXPECT_EQ(mdbOnlyOneEntry(), 1);
    gwbSetGameMode(GAME_MODE_LEAGUE);
    // Unmarking slot 9 leaves slot 3 as the single entry, which league mode accepts; exhibition
    // mode answers 0 for the same slots.
    lpoSetTeamSlot(9, 0, 1, 0, 9);
    EXPECT_EQ(mdbOnlyOneEntry(), 1);
    gwbSetGameMode(GAME_MODE_EXHIBITION);
    EXPECT_EQ(mdbOnlyOneEntry(), 0);
}

TEST_F(Predicates, ATeamsSideInARound) {
    // Stage entries are 12 bytes each, and this is the entry of stage 1, the stage the two teams
    // are put in.
    u8* p = moderig::b(kLpoCompetitionRecordOffset + kLpoStageEntriesOffset + 12 * 1);
    p[3] = 2;   // rounds
    p[4] = 2;   // matches a round
    lpoSetTeamSlot(5, 1, 1, 1, 15);
    lpoSetTeamSlot(6, 1, 1, 1, 16);
    // Fixtures name the teams by their indices 15 and 16, not by slots 5 and 6. Round 0's pair is
    // stored in match 1, so the search has to go past the first match; slot 5 is second there and
    // gets side 1.
    lpoSetFixture(0, 1, 1, 16, 15);
    lpoSetFixture(1, 0, 1, 15, 16);
    EXPECT_EQ(mdbTeamSideInRound(5, 11, 0), 1);
    EXPECT_EQ(mdbTeamSideInRound(6, 11, 0), 0);
    EXPECT_EQ(mdbTeamSideInRound(5, 11, 1), 0);
    EXPECT_EQ(mdbTeamSideInRound(5, 11, 2), 255);   // the round count itself
    EXPECT_EQ(mdbTeamSideInRound(5, 12, 0), 255);   // a cup
    setCurrent(11);
    EXPECT_EQ(mdbTeamSideInCurrent(6, 1), 1);
}

TEST_F(Predicates, CupTiesDecidedInTheBracket) {
    gwbSetGameMode(GAME_MODE_CUP);
    setCurrent(12);
    EXPECT_EQ(mdbCupTieDecided(), 0);   // no match-up
    // Byte 1 of the match-up selects bracket 2, whose header and slots are filled in below.
    lpoEditMatchUp()[1] = 2;
    u8* h = lpoEditBracketHeader(2);
    wrU16(h + 2, 1);    // the current slot
    wrU16(h + 6, 3);    // slots
    wrU16(h + 10, 2);   // order entries
    u8* x = lpoEditBracketSlot(2, 1);
    x[5] = 10;
    x[6] = 11;
    lpoSetEntrant(10, 40);
    lpoSetEntrant(11, 41);
    lpoSetTeamSlot(40, 0, 1, 0, 40);
    // Slot 2 shares entrant 10 with slot 1, so team 40 is in both slots while team 41 is in slot 1
    // only.
    u8* y = lpoEditBracketSlot(2, 2);
    y[5] = 10;
    y[6] = 12;
    // With 2 in this byte the tie stays open until byte 22 of slot 2 is set.
    h[16] = 2;
    EXPECT_EQ(mdbCupTieDecided(), 0);
    y[22] = 1;
    EXPECT_EQ(mdbCupTieDecided(), 1);
    // Byte 22 of slot 2 stays set from here on, so the changing answers come from this header byte
    // alone: 0 is undecided, 1 is decided.
    h[16] = 0;
    EXPECT_EQ(mdbCupTieDecided(), 0);
    h[16] = 1;
    EXPECT_EQ(mdbCupTieDecided(), 1);
    lpoSetBracketOrder(2, 1, 2);
    EXPECT_EQ(mdbTeamInDecidedTie(40), 1);
    EXPECT_EQ(mdbTeamInDecidedTie(41), 0);
    // The bracket is unchanged, but competition 11 is not a cup, so team 40 no longer counts as
    // being in a decided tie.
    setCurrent(11);
    EXPECT_EQ(mdbTeamInDecidedTie(40), 0);
}

}  // namespace
