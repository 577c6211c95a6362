#include "overlays/party/party.h"

#include "console/log.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_game.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/party_result.h"
#include "net/session_bytes.h"
#include "net/session_data.h"
#include "net/session_exchange.h"
#include "net/session_records.h"
#include "runtime/game_work.h"
#include "screens/setup/adhoc_menu_entry.h"
#include "screens/setup/setup_flow.h"

namespace {
bool gRunning = false;
bool gPlayed = false;   // a match of the session has been played
int gMatches = 0;       // the session's matches so far
bool gAsking = false;
bool gLadder = false;    // Yes was chosen: the ladder shows before the next match
int gAnswer = -1;        // the own answer: 1 Yes, 0 No, -1 not yet
bool gWaiting = false;   // a split party's round without a match of its own
bool gLeaving = false;   // the members agreed in the online session to end the party
u32 gAskedAt = 0;
constexpr u32 kAskMs = 30000;

void nextMatch() {
    const u8* course = sessCourseState();
    logf("party: match %d begins: ladder stage %u match %u", ++gMatches, sbRd32(course + 4), sbRd32(course + 8));
    partyMembersNote();
    gPlayed = true;
}

void leave() {
    logf("party: the party's match is over after %d match%s", gMatches, gMatches == 1 ? "" : "es");
    gMatches = 0;
    sessSetExitMenu();
}

enum After { kAsking, kNextMatch, kLeave, kWaitRound };

// After a match the pad chooses: the next match or leaving the party. The
// cursor starts on leaving; the question gives up after 30 s the same way.
// The members tell each other through the host: the party goes on only when
// every member said Yes, and ends for all when one leaves.
After afterMatch() {
    if (gLadder) {
        const s32 values[8] = {};
        if (!sessLadderStep(values)) return kAsking;
        gLadder = false;
        gPlayed = false;
        if (adhMatchTrafficBegin() == 0) {
            nextMatch();
            return kNextMatch;
        }
        // With no match this round the console waits for the round's results,
        // then goes on to the next round like the others.
        if (partyWaitsOutRound() && sexBeginWait()) {
            gWaiting = true;
            logf("party: member %d waits for the round's results", am_get_own_index());
            return kWaitRound;
        }
        return kLeave;
    }
    if (!gAsking) {
        gAsking = true;
        gAnswer = -1;
        gAskedAt = adhocMsTime();
        if (!sexAskOpen()) logf("party: the members' answers have no channel");
        logf("party: next match or leave?");
        // With the match's link gone the party cannot play on: the console
        // answers No itself, which the members still reachable hear.
        if (adhMatchLinkLost()) {
            logf("party: the link was lost in the match: no next match");
            gAnswer = 0;
            sexAskAnswer(0);
        }
    }
    if (gAnswer < 0) {
        int r = mod_adhoc_dialog(0, 2, "Play the next match?");
        if (r == 0 && adhocMsTime() - gAskedAt >= kAskMs) {
            mod_adhoc_dialog_close();
            r = 2;
        }
        if (r != 0) {
            gAnswer = r == 1 ? 1 : 0;
            sexAskAnswer(gAnswer);
        }
    }
    const int d = sexAskStep();
    if (d == 0) return kAsking;
    if (gAnswer < 0) mod_adhoc_dialog_close();   // the party ended while the question was open
    sexAskClose();
    gAsking = false;
    if (d == 1 && gAnswer == 1) {
        gLadder = true;
        return kAsking;
    }
    gPlayed = false;
    return kLeave;
}

void waitOutRound() {
    if (!sexStep()) return;
    gWaiting = false;
    if (partyResultsComplete())
        logf("party: the round's results are in");
    else
        logf("party: the round's results did not come (code %u)", sexLastCode());
    // The next round's question, as after a match.
    gPlayed = true;
}
}  // namespace

// The party's menus are the wireless set-up: host or join, the room, the
// lobby of up to eight members, the teams and kits. A set-up that ends on the
// menu ends the session there; one that ends towards the match moves the
// session on to an online session, which plays the match and comes back
// here; the pad then chooses the next match with the same members or the
// menu.
void pyoSessionStep() {
    if (gWaiting) return waitOutRound();
    if (gLeaving) {
        gLeaving = false;
        return leave();
    }
    // A match whose online session closed before its members agreed (a lost
    // link) asks here.
    if (gPlayed) {
        const After a = afterMatch();
        if (a == kNextMatch) sessSetExitContinue();
        if (a == kLeave) leave();
        return;
    }
    if (!gRunning) {
        gRunning = true;
        gMatches = 0;
        partyPlanForget();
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
    gMatches = 1;
    partyMembersNote();
    gPlayed = true;
    sessSetExitContinue();
}

// The online session asks once its match is over: the party's next match
// then plays in the same session, and a party that ends, or a member that
// waits out the round, leaves it for the party's menus.
s32 pyoAfterMatchStep() {
    switch (afterMatch()) {
    case kAsking: return 0;
    case kNextMatch:
        // The records of the match before are not this one's: the host would
        // hand them round as if they had come in.
        sessBeginVersus();
        return 1;
    case kLeave: gLeaving = true; return 2;
    case kWaitRound: return 2;
    }
    return 2;
}

void pyoSessionEnd() {
    gRunning = false;
    gLeaving = false;
    if (gAsking) sexAskClose(), gAsking = false;
    if (gWaiting) sexEnd(), gWaiting = false;
}
s32 pyoNetSessionStep() { return 1; }

void pyoMatchBegin() {
    partySideClubs();
    mstAdhocMatchSetUp(GAME_MODE_PARTY);
    logf("party: clubs %u v %u", mstSetup()->teamId[0], mstSetup()->teamId[1]);
}
