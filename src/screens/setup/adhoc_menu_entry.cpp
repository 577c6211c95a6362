#include "screens/setup/adhoc_menu_entry.h"

#include "console/log.h"
#include "football/teams.h"
#include "net/adhoc_game.h"
#include "net/adhoc_group.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "net/party_result.h"
#include "net/online.h"
#include "net/session_records.h"
#include "overlays/select/select_menu_state.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/pad.h"
#include "screens/setup/main_menu.h"
#include "screens/setup/menu_state.h"
#include "screens/setup/side_select.h"
#include "screens/setup/pad_sides.h"
#include "screens/setup/setup_flow.h"

#include <algorithm>

namespace {
bool gActive = false;
bool gRecords = false;   // the match counts into both consoles' records
constexpr u16 kGridFirstClub = 67;

// Each member's side in the match about to be played: 0 left, 1 right, -1
// none (a split party's members outside this console's match).
int memberSides(s8* side) {
    const int members = std::min(adhocMatchingGetClientNum() + 1, 8);
    for (int m = 0; m < members; ++m) side[m] = -1;
    if (const PartyPlan* plan = partyPlan()) {
        const PartyRole role = partyPlanRole(*plan, am_get_own_index());
        if (role.entry < 0 || role.entry >= kPartyPlanEntries) return members;
        for (int k = 0; k < 2; ++k)
            if (plan->entry[role.entry][k] < members) side[plan->entry[role.entry][k]] = s8(k);
        return members;
    }
    for (int m = 0; m < members; ++m) {
        const s8 at = cselSide(m);
        side[m] = at < 0 ? 0 : at > 0 ? 1 : -1;
    }
    return members;
}

}  // namespace

namespace {
void endRecords() {
    gRecords = false;
    onlSetMatchOption2(0);
    logf("setup: wireless session over (match option 2 = 0)");
}
}  // namespace

void mstAdhocMatchSetUp(u8 gameMode) {
    MatchSetup* s = mstSetup();
    // A side whose club is not known would load no team at all, so it takes
    // the team grid's first club.
    for (u16& team : s->teamId)
        if (team == 0xFFFF || !dbTeamRecord(team)) team = kGridFirstClub;
    if (s->teamId[0] == s->teamId[1] && s->sideKitChoice[0] == s->sideKitChoice[1]) s->sideKitChoice[1] ^= 1;
    gwbSetGameMode(gameMode);
    s8 sides[8];
    const int members = memberSides(sides);
    mod_adhoc_auction_join_squads(sides, members);
    mstPadSidesSingleUser();
    s->matchCondition[0] = s->matchCondition[1] = 1;
    mstSetUpModeMatch(s->teamId[0], s->teamId[1]);
    logf("setup: network match: %s v %s", dbTeamName(s->teamId[0], 0, 0), dbTeamName(s->teamId[1], 0, 0));
}

void mstAdhocStartMatch(u8 gameMode) {
    mstAdhocMatchSetUp(gameMode);
    // The menu's data go back before the match loads, as on the quick road.
    mstMenuDataDrop();
    flowSetMode(0, FLOW_MATCH_PREP);
}

void mstAdhocPartyBegin() {
    gwbSetGameMode(GAME_MODE_PARTY);
    logf("setup: party chosen");
    // Buttons held as the row is decided choose menu screen 6's variants: L
    // the pairing (state 0, variant 1), R the extra stages (state 2), both
    // state 1, SQUARE the cursor lock (state 0, variant 0); none keeps the
    // plain party.
    const u32 held = padGetHeld(0) & (PAD_L1 | PAD_R1);
    const bool square = !held && (padGetHeld(0) & PAD_SQUARE);
    if (held || square) {
        mstSetMenuScreen(6);
        sloSetMenuState(held == PAD_L1 || square ? 0 : held == PAD_R1 ? 2 : 1, held == PAD_L1 ? 1 : 0);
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
    if (!gActive) {
        // The menu is back: the wireless session is over, and a later
        // friendly must not count as a records match.
        if (gRecords) endRecords();
        return adhAfterMatchStep();
    }
    const int r = adhEntry();
    if (r == 0) return 1;
    gActive = false;
    if (r != 2) {
        if (gRecords) endRecords();
        return 1;
    }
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
