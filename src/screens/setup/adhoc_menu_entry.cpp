#include "screens/setup/adhoc_menu_entry.h"

#include "console/log.h"
#include "football/teams.h"
#include "net/adhoc_game.h"
#include "net/adhoc_setup.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "screens/setup/main_menu.h"
#include "screens/setup/pad_sides.h"
#include "screens/setup/setup_flow.h"

namespace {
bool gActive = false;

}  // namespace

void mstAdhocStartMatch(u8 gameMode) {
    MatchSetup* s = mstSetup();
    gwbSetGameMode(gameMode);
    mstPadSidesSingleUser();
    s->matchCondition[0] = s->matchCondition[1] = 1;
    mstSetUpModeMatch(s->teamId[0], s->teamId[1]);
    logf("setup: network match: %s v %s", dbTeamName(s->teamId[0], 0, 0), dbTeamName(s->teamId[1], 0, 0));
    flowSetMode(0, FLOW_MATCH_PREP);
}

void mstAdhocPartyBegin() {
    gwbSetGameMode(GAME_MODE_PARTY);
    logf("setup: party chosen");
    mstMenuExitSet(MST_EXIT_SESSION);
    mstMenuExitStep();
}

void mstAdhocMenuBegin() {
    gActive = true;
    logf("setup: wireless match chosen");
}

int mstAdhocMenuStep() {
    if (!gActive) return adhAfterMatchStep();
    const int r = adhEntry();
    if (r == 0) return 1;
    gActive = false;
    if (r == 2) mstAdhocStartMatch(GAME_MODE_EXHIBITION);
    return 1;
}
