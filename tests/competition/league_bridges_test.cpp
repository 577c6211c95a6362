// The resident bridges to the league programme and the area-13 competition
// overlay: the game-mode and online checks, the squad lookups and the
// round label of the match presentation.
#include "mode_rig.h"

#include "../overlays/overlay_rig.h"
#include "competition/league_bridges.h"
#include "competition/mode_settings.h"
#include "overlays/common/mode_roster.h"
#include "overlays/league_prog/league_prog.h"

extern const StandIn kLpoStandIn, kCmoLeagueCupStandIn;

namespace {

class LeagueBridges : public ovlrig::Rig {
protected:
    void SetUp() override {
        ovlrig::Rig::SetUp();
        putStandIn(kLpoStandIn);
        putStandIn(kCmoLeagueCupStandIn);
        ASSERT_EQ(loadNow(kLpoOverlay), 1);
        moderig::layBlocks(false);
        lpoSetSlotTeam(2, kRosterFirstTeam);   // team slot 2 plays with players 6000-6022
    }
    void TearDown() override {
        onlSetOnline(0);
        ovlrig::Rig::TearDown();
    }
    void setCurrent(u8 id) { moderig::b(12 + 2)[0] = id; }
};

TEST_F(LeagueBridges, PlayerValuesByGameMode) {
    u8* e = lpoEditSquadEntry(2, 5);   // squad position 5 (identity order)
    wrU16(e + 4, 1234);
    wrU16(e + 8, 0xABC7);
    wrU16(e + 10, 0x1230);
    lpoSetPlayerValues(6005, 11, 22, 33);
    struct Case {
        u8 mode;
        u32 id, v4, v10, v8;
    } cases[] = {
        {GAME_MODE_CUP, 6005, 1234, 0x123, 0xABC},
        {GAME_MODE_LEAGUE, 6005, 1234, 0x123, 0xABC},
        {GAME_MODE_LEAGUE, 6030, 0, 0, 0},                // not among the 32 positions
        {GAME_MODE_CAREER_LEAGUE, 6005, 11, 22, 33},      // the career league's own values
        {GAME_MODE_TRAINING, 6005, 0, 0, 0},
    };
    for (const Case& c : cases) {
        gwbSetGameMode(c.mode);
        EXPECT_EQ(mdbPlayerValue4(2, c.id), c.v4) << int(c.mode) << " " << c.id;
        EXPECT_EQ(mdbPlayerValue10(2, c.id), c.v10) << int(c.mode) << " " << c.id;
        EXPECT_EQ(mdbPlayerValue8(2, c.id), c.v8) << int(c.mode) << " " << c.id;
    }
    gwbSetGameMode(GAME_MODE_CAREER_LEAGUE);
    EXPECT_EQ(mdbDynastyQuery(0x7003, 0, 0), 0u);   // the switch is off
    mdbSetQuerySwitch(1);
    EXPECT_EQ(mdbDynastyQuery(0x7003, 0, 0), 1u);
    onlSetOnline(1);
    EXPECT_EQ(mdbDynastyQuery(0x7003, 0, 0), 0u);
}

TEST_F(LeagueBridges, ProgrammeStateAndRecordBytes) {
    EXPECT_EQ(mdbProgAnswer(), 0u);          // no competition in progress
    lpoSetProgState(2);
    EXPECT_EQ(mdbProgAnswer(), 0u);          // the area-13 overlay is not loaded
    ASSERT_EQ(loadNow(47), 1);
    EXPECT_EQ(mdbProgAnswer(), 1u);
    lpoSetProgState(1);
    EXPECT_EQ(mdbProgAnswer(), 0u);

    mdbSetProgByte268604(7);
    mdbSetProgByte267699(9);
    EXPECT_EQ(mdbProgByte268604(), 7);
    EXPECT_EQ(mdbProgByte267699(), 9);
    EXPECT_EQ(mdbProgFlag35764(), 0);
    gwbSetGameMode(GAME_MODE_CUP);
    mdbSetProgSwitch(1);
    moderig::b(kLpoCompetitionRecordOffset + 35764)[0] = 1;
    EXPECT_EQ(mdbProgFlag35764(), 1);
    EXPECT_EQ(mdbSpecialPlayerPos(), 255);
    onlSetOnline(1);
    EXPECT_EQ(mdbProgFlag35764(), 0);
}

// The round label: the stage's round, the header's label, or the bracket's
// rule over the current match-up's cup.
TEST_F(LeagueBridges, RoundLabelByCompetition) {
    lpoSetStage(0, 4, 19, 38);
    moderig::b(12 + 45)[0] = 77;
    u8* m = lpoEditMatchUp();
    m[1] = 1;   // cup 1
    u8* h = lpoEditBracketHeader(1);
    wrU16(h + 2, 3);   // current slot 3
    wrU16(h + 6, 4);
    lpoEditBracketSlot(1, 3)[0] = 2;   // its round
    struct Case {
        u8 competition;
        u8 slot22;   // byte 22 of slot 3
        u8 label;
    } cases[] = {
        {0, 0, 4},     // the stage's round
        {44, 0, 4},
        {3, 0, 1},     // round taken as 0: 0 + 2 - 1
        {9, 0, 5},     // 4 + 2 - 1
        {9, 2, 6},     // the final
        {9, 4, 6},     // flagged: 4 + 2 x 2 - 1 - 1
        {9, 4 | 0x40, 7},
        {9, 4 | 2, 11},
        {10, 2, 5},
        {20, 0, 77},   // the overlay's stored label
    };
    for (const Case& c : cases) {
        setCurrent(c.competition);
        lpoEditBracketSlot(1, 3)[22] = c.slot22;
        EXPECT_EQ(mdbRoundLabel(), c.label) << int(c.competition) << " " << int(c.slot22);
    }
    lpoSetFlags(1, 0);
    setCurrent(10);
    lpoEditBracketSlot(1, 3)[22] = 0;
    EXPECT_EQ(mdbRoundLabel(), 6);   // a pending event
    m[1] = 9;                         // no such cup
    EXPECT_EQ(mdbRoundLabel(), 0);
}

TEST_F(LeagueBridges, KnockoutRoundFourAndThePlaceholders) {
    EXPECT_EQ(mdbKnockoutRound4Slot(), 0);   // no match-up
    EXPECT_EQ(mdbNoRecord(), 0);
    EXPECT_EQ(mdbNullRecord(), nullptr);
    EXPECT_EQ(mdbSpecialPlayerRecord(), nullptr);
}

}  // namespace
