#include "overlays/party/party.h"

#include "console/log.h"
#include "net/adhoc_game.h"
#include "net/adhoc_setup.h"
#include "net/party_result.h"
#include "net/session_data.h"
#include "runtime/game_work.h"
#include "screens/setup/adhoc_menu_entry.h"

namespace {
bool gRunning = false;
bool gPlayed = false;   // the session's match has been played
}  // namespace

// The party's menus are the wireless set-up: host or join, the room, the
// lobby of up to eight members, the teams and kits. A set-up that ends on the
// menu ends the session there; one that ends towards the match moves the
// session on to an online session, which plays the match and comes back
// here; the party then ends on the menu.
void pyoSessionStep() {
    if (gPlayed) {
        gPlayed = false;
        logf("party: the party's match is over");
        sessSetExitMenu();
        return;
    }
    if (!gRunning) {
        gRunning = true;
        logf("party: session begins");
    }
    const int r = adhEntry();
    if (r == 0) return;
    gRunning = false;
    if (r != 2) {
        logf("party: session ends on the menu");
        sessSetExitMenu();
        return;
    }
    logf("party: the party's match begins");
    partyMembersNote();
    gPlayed = true;
    sessSetExitContinue();
}

void pyoSessionEnd() { gRunning = false; }
s32 pyoNetSessionStep() { return 1; }

void pyoMatchBegin() { mstAdhocMatchSetUp(GAME_MODE_PARTY); }
