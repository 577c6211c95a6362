#include "overlays/netlib/netlib_pause.h"

#include "console/ctrl.h"
#include "console/log.h"
#include "match/match_host.h"
#include "net/match_sync.h"
#include "net/online.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_traffic.h"
#include "runtime/game_work.h"
#include "screens/misc/pause_menu.h"

#include <cstdio>

namespace {

constexpr u8 kOwn = 1;        // this console holds the pause
constexpr u8 kHostWord = 2;   // on a guest: the host says the match is paused
u8 gHolders = 0;
bool gStartHeld = false;      // the press that paused is not the one that resumes
// A guest frozen by the host's word, or that released its own hold, waits
// for the host's resume and asks again now and then in case it was lost.
bool gAwaitWord = false;
int gSinceAsked = 0;
// Copies of each message, against a lost packet or two.
constexpr int kCopies = 3;
// A peer's pause freezes the match here with no page of its own: the pause
// page opens for state 1 only.
constexpr s8 kFrozenForPeer = 2;

bool hosting() { return nloMatchRole() == 1; }

void sendTo(int peer, u8 word, int copies) {
    const u8 p[kNloPausePacketSize] = {kNloPausePacket, word, 0, 0};
    for (int n = 0; n < copies; ++n) nloSendToPeer(peer, 0, p, sizeof p);
}

// The host tells every guest; a guest tells the host.
void tell(u8 word) {
    if (!hosting()) return sendTo(1, word, kCopies);
    for (int k = 1; k <= 4; ++k) sendTo(k, word, kCopies);
}

// "this console", "peer 2", "this console and peers 2, 3" ...
const char* holdersText(u8 mask) {
    static char text[48];
    int at = 0, peers = 0;
    for (int k = 1; k <= 4; ++k) peers += (mask >> k) & 1;
    text[0] = 0;
    if (mask & kOwn) at = std::snprintf(text, sizeof text, "this console%s", peers ? " and " : "");
    if (peers) at += std::snprintf(text + at, sizeof text - size_t(at), "peer%s ", peers > 1 ? "s" : "");
    for (int k = 1, n = 0; k <= 4; ++k)
        if (mask & (1u << k)) at += std::snprintf(text + at, sizeof text - size_t(at), "%s%d", n++ ? ", " : "", k);
    return text;
}

// Whether a pause may freeze this match now: a break screen's freeze is no pause.
bool takeable(const MatchRunState* r) { return r->pauseAllowed && r->pauseState == 0 && !r->resultActive; }

void holdHere() {
    const u8 was = gHolders;
    gHolders |= kOwn;
    gAwaitWord = false;
    nloSyncFlags()->pause = 1;
    if (!hosting() || !was) tell(1);
}

void resumed() {
    gHolders = 0;
    gAwaitWord = false;
    MatchRunState* r = &gwbGet()->run;
    if (r->pauseState == kFrozenForPeer) r->pauseState = 0;
    nloSyncFlags()->pause = 0;
    logf("net: resumed");
}

// This console's own hold ends; the match plays on only once nobody holds it.
void releaseHere() {
    gHolders &= u8(~kOwn);
    if (!hosting()) tell(0);
    if (!gHolders) {
        if (hosting()) tell(0);
        resumed();
        return;
    }
    gwbGet()->run.pauseState = kFrozenForPeer;
    if (hosting()) {
        logf("net: pause released here, still held by %s", holdersText(gHolders));
        return;
    }
    // The host's word counts every console's hold, this one's too.
    gAwaitWord = true;
    gSinceAsked = 0;
    logf("net: pause released here, waiting for the host's word");
}

void hostTake(int peer, u8 word) {
    MatchRunState* r = &gwbGet()->run;
    const u8 bit = u8(1u << peer);
    if (word == 1) {
        if (gHolders & bit) return;   // a copy
        if (!gHolders) {
            if (!takeable(r)) {
                logf("net: a pause from peer %d is not taken here", peer);
                return;
            }
            r->pauseState = kFrozenForPeer;
            gHolders = bit;
            nloSyncFlags()->pause = 1;
            tell(1);
        } else {
            gHolders |= bit;
            sendTo(peer, 1, kCopies);   // its word may have crossed the first one
        }
        logf("net: paused by peer %d", peer);
        return;
    }
    if (!(gHolders & bit)) {
        // A guest waiting for a resume it missed.
        if (!gHolders) sendTo(peer, 0, 1);
        return;
    }
    gHolders &= u8(~bit);
    if (gHolders) {
        logf("net: peer %d released the pause, still held by %s", peer, holdersText(gHolders));
        return;
    }
    tell(0);
    resumed();
}

void guestTake(int peer, u8 word) {
    MatchRunState* r = &gwbGet()->run;
    if (word == 1) {
        if (gHolders & kHostWord) return;
        if (!gHolders) {
            if (!takeable(r)) {
                logf("net: a pause from peer %d is not taken here", peer);
                return;
            }
            r->pauseState = kFrozenForPeer;
            nloSyncFlags()->pause = 1;
            gAwaitWord = true;   // a lost resume would keep it frozen
            gSinceAsked = 0;
            logf("net: paused by peer %d", peer);
        }
        gHolders |= kHostWord;
        return;
    }
    if (!(gHolders & kHostWord)) return;
    gHolders &= u8(~kHostWord);
    if (!gHolders) resumed();   // with its own page up the pause is still this console's
}

}  // namespace

int nloPauseRequest(int pad) {
    logf("netlib: pause asked on pad %d", pad);
    if (!nloMatchRole()) return PauseRequest(pad);   // no match traffic: this console's own pause
    if (gHolders || mchGetPauseState() != 0) return 0;
    PauseRequest(pad);
    if (mchGetPauseState() != 1) return 0;
    gStartHeld = true;
    holdHere();
    logf("net: paused by this console (pad %d)", pad);
    return 0;
}

void nloPauseFrame(u16 buttons) {
    const MatchRunState* r = &gwbGet()->run;
    const bool start = (buttons & PSP_CTRL_START) != 0;
    const bool own = gHolders & kOwn;
    if (!own && r->pauseState == 1 && !r->resultActive) {
        // This console's own pause page, opened without the library.
        holdHere();
        logf("net: paused by this console (its pause page)");
    } else if (own && r->pauseState == 0) {
        releaseHere();   // its page played on
    } else if (own && start && !gStartHeld && onlIsOnline()) {
        // Online no page is up: START again resumes.
        mchSetPauseState(0);
        PausePadUnlock();
        releaseHere();
    } else if (gAwaitWord && ++gSinceAsked >= nsyLogicRate()) {
        gSinceAsked = 0;
        sendTo(1, 0, 1);
    }
    gStartHeld = start;
}

int nloPauseTake(int peer, const u8* p, int size) {
    if (!p || peer < 1 || peer > 4 || size != kNloPausePacketSize || p[0] != kNloPausePacket || p[1] > 1) {
        logf("net: pause message from peer %d dropped (%d bytes)", peer, size);
        return 0;
    }
    // Copies and messages crossing one another change nothing.
    if (hosting()) hostTake(peer, p[1]);
    else guestTake(peer, p[1]);
    return 1;
}

int nloPausedBy() {
    if (!gHolders) return -1;
    for (int k = 0; k <= 4; ++k)
        if (gHolders & (1u << k)) return k;
    return -1;
}

u8 nloPauseHolders() { return gHolders; }

void nloPauseClear() {
    gHolders = 0;
    gStartHeld = false;
    gAwaitWord = false;
    gSinceAsked = 0;
}
