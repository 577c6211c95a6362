#include "overlays/party/party.h"

#include "console/log.h"
#include "net/adhoc_game.h"
#include "net/adhoc_setup.h"
#include "net/party_result.h"
#include "net/session_data.h"
#include "runtime/game_work.h"
#include "screens/setup/adhoc_menu_entry.h"

u8& sessFlow16StepRef();

namespace {
bool gRunning = false;
}  // namespace

// The party's menus are the wireless set-up: host or join, the room, the
// lobby of up to eight members, the teams and kits. A set-up that ends on the
// menu ends the session there; one that ends towards the match hands the
// party's match to the match flow, and the session starts afresh next time.
void pyoSessionStep() {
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
    sessFlow16StepRef() = 0;
    partyMembersNote();
    mstAdhocStartMatch(GAME_MODE_PARTY);
}

void pyoSessionEnd() { gRunning = false; }
s32 pyoNetSessionStep() { return 1; }
