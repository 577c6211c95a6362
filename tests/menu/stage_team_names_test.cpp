// The names the screens show of the sides' teams, a stage's teams and the
// current stage, with the competition programme stand-in in its area.
#include "../football/db_rig.h"

#include "competition/competition_catalogue.h"
#include "competition/mode_blocks.h"

#include "football/teams.h"
#include "football/user_data.h"
#include "menu/mode_support.h"
#include "overlays/league_prog/league_prog.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_flow.h"

#include <cstring>
#include <string>

namespace {

class StageTeamNames : public dbrig::Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        install();
        languageOverlay(3);   // region names "Team NNN f"
        standIn(kLpoOverlay);
        gwbSetGameMode(0);
    }
    void TearDown() override {
        gwbSetGameMode(0);
        Rig::TearDown();
    }
};

TEST_F(StageTeamNames, SideTeamsFromTheProgrammeInCupAndLeagueElseFromTheSetUp) {
    MatchSetup* s = mstSetup();
    s->teamId[0] = 120;
    s->teamId[1] = 371;   // the first user team, its record still empty
    lpoSetSideTeams(100, 101);
    struct { u8 mode; int side; const char* name; } cases[] = {
        {1, 0, "Team 100 f"}, {1, 3, "Team 101 f"}, {2, 1, "Team 101 f"}, {2, -2, "Team 100 f"},
        {0, 0, "Team 120 f"}, {0, 1, " "},          {13, 2, "Team 120 f"},
    };
    for (auto c : cases) {
        gwbSetGameMode(c.mode);
        EXPECT_STREQ(mnSideTeamName(c.side), c.name) << int(c.mode) << " side " << c.side;
    }
    lpoSetSideTeams(0xffff, 102);   // the programme has no team on side 0
    gwbSetGameMode(2);
    EXPECT_STREQ(mnSideTeamName(0), " ");
    EXPECT_STREQ(mnSideTeamName(1), "Team 102 f");
    // The stage's teams: the programme's list outside the career.
    EXPECT_STREQ(mnStageTeamText(2), dbTeamName(69, 0, 0));
    EXPECT_STREQ(mnStageTeamText(8), " ");   // past the stage's eight
}

// A cup competition takes its league from the programme's phase answer.
TEST_F(StageTeamNames, CurrentStageNameFollowsThePhase) {
    // Block B in area 6 with the cup's competition 28 current.
    const u32 b = ovlAreaFixedBase(6) + kModeBlockBOffset;
    std::memset(mem::ptr(b), 0, kModeBlockBSize);
    wrU32(mem::ptr(ovlAreaFixedBase(6) + kModeBlockBPointersOffset), b);
    mdbSetCurrentCompetition(28);
    ASSERT_EQ(mdbCurrentCompetition(), 28);
    ASSERT_EQ(dbSetLeagueName(11, 0, "First Variant", 0), 1);
    ASSERT_EQ(dbSetLeagueName(2, 0, "Fourth Variant", 0), 1);
    gwbSetGameMode(1);
    struct { u32 phase; const char* name; } cases[] = {{0, "First Variant"}, {3, "Fourth Variant"}};
    for (auto c : cases) {
        lpoSetPhaseKind(c.phase);
        EXPECT_STREQ(mnCurrentStageName(), c.name) << c.phase;
    }
}

}  // namespace
