#include "overlays/netlib/netlib_pause.h"

#include "console/ctrl.h"
#include "console/log.h"
#include "match/match_host.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_traffic.h"
#include "screens/misc/pause_menu.h"

namespace {

int gBy = -1;
bool gStartHeld = false;   // the press that paused is not the one that resumes
// Copies of each message, against a lost packet or two.
constexpr int kCopies = 3;

void send(u8 paused, int except) {
    const u8 p[kNloPausePacketSize] = {kNloPausePacket, paused, 0, 0};
    for (int k = 1; k <= 4; ++k)
        if (k != except)
            for (int n = 0; n < kCopies; ++n) nloSendToPeer(k, 0, p, sizeof p);
}

// The engine stops here as it does for a pause of its own.
bool pauseHere(int by, int pad) {
    if (mchGetPauseState() != 0) return false;   // a break screen's freeze is not a pause
    PauseRequest(pad);
    if (mchGetPauseState() != 1) return false;
    gBy = by;
    nloSyncFlags()->pause = 1;
    return true;
}

void resumeHere() {
    gBy = -1;
    nloSyncFlags()->pause = 0;
    if (mchGetPauseState() == 1) {
        mchSetPauseState(0);
        PausePadUnlock();
    }
    logf("net: resumed");
}

}  // namespace

int nloPauseRequest(int pad) {
    logf("netlib: pause asked on pad %d", pad);
    if (!nloMatchRole()) return PauseRequest(pad);   // no match traffic: this console's own pause
    if (gBy >= 0 || !pauseHere(0, pad)) return 0;
    gStartHeld = true;
    send(1, 0);
    logf("net: paused by this console (pad %d)", pad);
    return 0;
}

void nloPauseFrame(u16 buttons) {
    const bool start = (buttons & PSP_CTRL_START) != 0;
    if (start && !gStartHeld && gBy == 0) {
        resumeHere();
        send(0, 0);
    }
    gStartHeld = start;
}

int nloPauseTake(int peer, const u8* p, int size) {
    if (!p || peer < 1 || peer > 4 || size != kNloPausePacketSize || p[0] != kNloPausePacket || p[1] > 1) {
        logf("net: pause message from peer %d dropped (%d bytes)", peer, size);
        return 0;
    }
    // Copies and messages crossing one another change nothing.
    if (p[1] == 1 && gBy < 0) {
        if (!pauseHere(peer, 0)) {
            logf("net: a pause from peer %d is not taken here", peer);
            return 1;
        }
        logf("net: paused by peer %d", peer);
    } else if (p[1] == 0 && gBy == peer) {
        resumeHere();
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
