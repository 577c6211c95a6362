#include "screens/setup/adhoc_menu_entry.h"

#include "console/log.h"
#include "football/teams.h"
#include "net/adhoc_game.h"
#include "net/adhoc_setup.h"
#include "net/online.h"
#include "net/session_records.h"
#include "overlays/select/select_menu_state.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/pad.h"
#include "screens/setup/main_menu.h"
#include "screens/setup/menu_state.h"
#include "screens/setup/pad_sides.h"
#include "screens/setup/setup_flow.h"

namespace {
bool gActive = false;
bool gRecords = false;   // the match counts into both consoles' records
constexpr u16 kGridFirstClub = 67;

}  // namespace

void mstAdhocMatchSetUp(u8 gameMode) {
    MatchSetup* s = mstSetup();
    // A side whose club is not known would load no team at all, so it takes
    // the team grid's first club.
    for (u16& team : s->teamId)
        if (team == 0xFFFF || !dbTeamRecord(team)) team = kGridFirstClub;
    if (s->teamId[0] == s->teamId[1] && s->sideKitChoice[0] == s->sideKitChoice[1]) s->sideKitChoice[1] ^= 1;
    gwbSetGameMode(gameMode);
    mstPadSidesSingleUser();
    s->matchCondition[0] = s->matchCondition[1] = 1;
    mstSetUpModeMatch(s->teamId[0], s->teamId[1]);
    logf("setup: network match: %s v %s", dbTeamName(s->teamId[0], 0, 0), dbTeamName(s->teamId[1], 0, 0));
}

void mstAdhocStartMatch(u8 gameMode) {
    mstAdhocMatchSetUp(gameMode);
    flowSetMode(0, FLOW_MATCH_PREP);
}

void mstAdhocPartyBegin() {
    gwbSetGameMode(GAME_MODE_PARTY);
    logf("setup: party chosen");
    // Shoulder buttons held as the row is decided choose menu screen 6's
    // variants: L the pairing (state 0, variant 1), R the extra stages
    // (state 2), both state 1; neither keeps the plain party.
    const u32 held = padGetHeld(0) & (PAD_L1 | PAD_R1);
    if (held) {
        mstSetMenuScreen(6);
        sloSetMenuState(held == PAD_L1 ? 0 : held == PAD_R1 ? 2 : 1, held == PAD_L1 ? 1 : 0);
        logf("setup: party on menu screen 6, state %d variant %d", sloMenuState(), sloMenuVariant());
    } else {
        mstSetMenuScreen(0);
        sloSetMenuState(-1, 0);
    }
    mstMenuExitSet(MST_EXIT_SESSION);
    mstMenuExitStep();
}

void mstAdhocMenuBegin() {
    gActive = true;
    mstSetMenuScreen(0);
    sloSetMenuState(-1, 0);
    logf("setup: wireless match chosen");
    // L held as the row is decided plays with records (match option 2): the
    // set-up then trades the sides' team blocks in place of the team select;
    // without it the match is a friendly.
    gRecords = (padGetHeld(0) & PAD_L1) != 0;
    onlSetMatchOption1(0);
    onlSetMatchOption2(gRecords ? 1 : 0);
    if (gRecords) sessPrepareProfile();
    logf("setup: wireless match %s (match option 2 = %d)", gRecords ? "with records" : "friendly", gRecords ? 1 : 0);
}

int mstAdhocMenuStep() {
    if (!gActive) return adhAfterMatchStep();
    const int r = adhEntry();
    if (r == 0) return 1;
    gActive = false;
    if (r != 2) return 1;
    if (!gRecords) {
        mstAdhocStartMatch(GAME_MODE_EXHIBITION);
        return 1;
    }
    // With records the menu leaves for the local session, which plays the
    // match, exchanges the records at its end and shows the points.
    mstAdhocMatchSetUp(GAME_MODE_EXHIBITION);
    mstMenuExitSet(MST_EXIT_ONLINE);
    logf("setup: the records match goes to the local session");
    return 1;
}
