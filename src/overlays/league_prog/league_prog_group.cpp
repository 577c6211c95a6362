// The group match of game mode 14: five sample clubs with squads make a
// group whose first leg has been played; the first two meet in the second
// leg, loaded behind the Now-Loading screen with the group's standings card
// and played in full, then the main menu comes back.
#include "competition/mode_blocks.h"
#include "console/log.h"
#include "football/database.h"
#include "football/teams.h"
#include "menu/now_loading.h"
#include "competition/competition_catalogue.h"
#include "overlays/league_prog/league_prog_state.h"
#include "overlays/league_prog/league_standings.h"
#include "overlays/league_work/league_work.h"
#include "runtime/flow_state.h"
#include "screens/setup/kit_choice.h"
#include "screens/setup/pad_sides.h"
#include "screens/setup/setup_flow.h"

namespace {

// The group's five clubs; false when the data set has fewer with a squad.
bool chooseClubs(u32* teams) {
    u16 clubs[kLpoGroupTeams];
    if (mstSampleClubs(clubs, int(kLpoGroupTeams), 0) != int(kLpoGroupTeams)) return false;
    for (u32 i = 0; i < kLpoGroupTeams; ++i) teams[i] = clubs[i];
    return true;
}

void logGroup() {
    for (u32 p = 0; p < kLpoGroupTeams; ++p) {
        const u32 t = lpoStageTeamIndexAt(0, p);
        logf("group:   %u. %s  W%d D%d L%d  %d:%d  %d pts", p + 1, dbTeamName(TeamId(lpoStageTeamIdAt(0, p)), 0, 0),
             lpoStandingWins(t), lpoStandingDraws(t), lpoStandingLosses(t), lpoStandingGoalsFor(t),
             lpoStandingGoalsAgainst(t), lpoStandingPoints(t));
    }
}

// The first two clubs meet, one user on side 0, kits as the kit select offers them.
void setUpMatch(u32 home, u32 away) {
    MatchSetup* s = mstSetup();
    mstPadSidesSingleUser();
    s->matchCondition[0] = s->matchCondition[1] = 1;
    s->teamId[0] = TeamId(home);
    s->teamId[1] = TeamId(away);
    lpoSetSideTeams(home, away);
    kitChooseOutfieldKits();
    mstSetUpModeMatch(TeamId(home), TeamId(away));
}

}  // namespace

constexpr u8 kGroupCompetition = 7;

int lpoGroupStep(LpoState* s) {
    LpoGroupMatch& g = s->group;
    if (g.step == 0) {
        u32 teams[kLpoGroupTeams];
        if (!chooseClubs(teams)) {
            logf("group: fewer than %u clubs with a squad; no group match", kLpoGroupTeams);
            flowSetMode(0, FLOW_MAIN_MENU);
            return 1;
        }
        lwoLayBlockB();
        mdbReset();
        // A group stage of the catalogue, so the panels name the competition and its round.
        mdbSetCurrentCompetition(kGroupCompetition);
        lpoSampleGroupOf(teams, 2);
        // Second leg, its first round: every club has played four.
        lpoSetStage(0, 5, 5, 10);
        logf("group: five clubs, the first leg played");
        logGroup();
        setUpMatch(teams[0], teams[1]);
        logf("group: match chosen: %s v %s", dbTeamName(TeamId(teams[0]), 0, 0), dbTeamName(TeamId(teams[1]), 0, 0));
        mnNowLoadingOpen(0);
        g.step = 1;
        flowSetMode(0, FLOW_MATCH_PREP);
        return 0;
    }
    logf("group: the match is over; back to the main menu");
    g = LpoGroupMatch{};
    flowSetMode(0, FLOW_MAIN_MENU);
    return 1;
}
