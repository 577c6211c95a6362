#include "overlays/netlib/netlib_pause.h"

#include "console/ctrl.h"
#include "console/log.h"
#include "match/match_host.h"
#include "net/online.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_traffic.h"
#include "runtime/game_work.h"
#include "screens/misc/pause_menu.h"

namespace {

int gBy = -1;
bool gStartHeld = false;   // the press that paused is not the one that resumes
// Copies of each message, against a lost packet or two.
constexpr int kCopies = 3;
// A peer's pause freezes the match here with no page of its own: the pause
// page opens for state 1 only.
constexpr s8 kFrozenForPeer = 2;

void send(u8 paused, int except) {
    const u8 p[kNloPausePacketSize] = {kNloPausePacket, paused, 0, 0};
    for (int k = 1; k <= 4; ++k)
        if (k != except)
            for (int n = 0; n < kCopies; ++n) nloSendToPeer(k, 0, p, sizeof p);
}

void pausedHere(int by) {
    gBy = by;
    nloSyncFlags()->pause = 1;
    if (by == 0) send(1, 0);
}

void resumed(bool tell) {
    gBy = -1;
    nloSyncFlags()->pause = 0;
    if (tell) send(0, 0);
    logf("net: resumed");
}

}  // namespace

int nloPauseRequest(int pad) {
    logf("netlib: pause asked on pad %d", pad);
    if (!nloMatchRole()) return PauseRequest(pad);   // no match traffic: this console's own pause
    if (gBy >= 0 || mchGetPauseState() != 0) return 0;
    PauseRequest(pad);
    if (mchGetPauseState() != 1) return 0;
    gStartHeld = true;
    pausedHere(0);
    logf("net: paused by this console (pad %d)", pad);
    return 0;
}

void nloPauseFrame(u16 buttons) {
    const MatchRunState* r = &gwbGet()->run;
    const bool start = (buttons & PSP_CTRL_START) != 0;
    if (gBy < 0 && r->pauseState == 1 && !r->resultActive) {
        // This console's own pause page, opened without the library.
        pausedHere(0);
        logf("net: paused by this console (its pause page)");
    } else if (gBy == 0 && r->pauseState == 0) {
        resumed(true);   // its page played on
    } else if (gBy == 0 && start && !gStartHeld && onlIsOnline()) {
        // Online no page is up: START again resumes.
        mchSetPauseState(0);
        PausePadUnlock();
        resumed(true);
    }
    gStartHeld = start;
}

int nloPauseTake(int peer, const u8* p, int size) {
    if (!p || peer < 1 || peer > 4 || size != kNloPausePacketSize || p[0] != kNloPausePacket || p[1] > 1) {
        logf("net: pause message from peer %d dropped (%d bytes)", peer, size);
        return 0;
    }
    MatchRunState* r = &gwbGet()->run;
    // Copies and messages crossing one another change nothing.
    if (p[1] == 1 && gBy < 0) {
        if (!r->pauseAllowed || r->pauseState != 0 || r->resultActive) {   // a break screen's freeze is no pause
            logf("net: a pause from peer %d is not taken here", peer);
            return 1;
        }
        r->pauseState = kFrozenForPeer;
        pausedHere(peer);
        logf("net: paused by peer %d", peer);
    } else if (p[1] == 0 && gBy == peer) {
        if (r->pauseState == kFrozenForPeer) r->pauseState = 0;
        resumed(false);
    } else {
        return 1;
    }
    if (nloMatchRole() == 1) send(p[1], peer);
    return 1;
}

int nloPausedBy() { return gBy; }

void nloPauseClear() {
    gBy = -1;
    gStartHeld = false;
}
