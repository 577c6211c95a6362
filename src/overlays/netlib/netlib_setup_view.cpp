/*
 * Holds the set-up's view switches in one static record and times a count-down and the exit gate
 * on the millisecond clock. Neither runs by itself: time left is worked out from the start time
 * when a caller asks, and the count-down ends in the call that finds it over.
 */
#include "overlays/netlib/netlib_setup_view.h"

#include "console/display.h"
#include "console/log.h"
#include "net/adhoc_group.h"
#include "net/adhoc_msg.h"
#include "overlays/netlib/netlib_session_state.h"
#include "overlays/netlib/netlib_wait.h"

namespace {
struct View {
    int lobbyShown = 0;
    int counting = 0;
    int shown = 0;
    s32 seconds = 0;
    u32 startMs = 0;
    int mode = 0, enabled = 0;
    f32 depth = 0;
    u32 exitVcount = 0;
    NloWait exitWait{};
    u32 careerTeam[2] = {};
};
View gView;

// The set-up's timer runs on this clock too, so that both end together.
u32 viewMs() { return am_ms_time(); }
// Unsigned subtraction stays right when the clock wraps: from 0xffffff00 to 0x100 is 0x200, or 512
// ms.
u32 elapsedMs() { return viewMs() - gView.startMs; }
}  // namespace

int nloLobbyReady() { return 1; }
int nloLobbyShown() { return gView.lobbyShown; }
void nloLobbyShow(int on) { gView.lobbyShown = on != 0; }
void nloCountdownStart(s32 seconds) {
    // A negative length becomes 0, over at the first poll; cast to u32 later, it would count for a
    // huge time.
    gView.seconds = seconds > 0 ? seconds : 0;
    gView.startMs = viewMs();
    gView.counting = 1;
}
void nloCountdownStop() { gView.counting = 0; }
void nloCountdownShow(int on) { gView.shown = on != 0; }
void nloCountdownSetDepth(f32 depth) { gView.depth = depth; }
void nloViewMode(int mode) { gView.mode = mode; }
void nloViewEnable(int on) { gView.enabled = on; }

int nloCountdownActive() {
    // Clearing the flag here makes the log line come once per count-down. With 3 seconds, 2999 ms
    // still counts and 3000 ms is over.
    if (gView.counting && elapsedMs() >= u32(gView.seconds) * 1000u) {
        gView.counting = 0;
        logf("net: count-down of %d s over", gView.seconds);
    }
    return gView.counting;
}

s32 nloCountdownSeconds() {
    if (!nloCountdownActive()) return 0;
    // Rounds up, so 1 shows until the end: of 3 s, 2999 ms gone gives 1000 / 1000 = 1. The clock
    // is read again after the check above; the added 999 keeps a slightly late reading at 0.
    return s32((u32(gView.seconds) * 1000u - elapsedMs() + 999) / 1000);
}

int nloCountdownShownNow() { return gView.shown; }

int nloExitReady() {
    const u32 now = viewMs();
    // The count must be noted before the comparison below, which takes a changed count as the sign
    // that a frame has passed.
    if (nloWaitFresh(&gView.exitWait, now)) gView.exitVcount = u32(sceDisplayGetVcount());
    // The library says its goodbye to the peers at its next tick (a frame);
    // with none left in the group there is nobody to tell.
    const bool closed = adhocMatchingGetClientNum() == 0 || u32(sceDisplayGetVcount()) != gView.exitVcount;
    const int end = nloWaitStep(&gView.exitWait, "exit ready", closed, now);
    if (end == kNloWaiting) return 0;
    // The limit also lets the set-up leave; the code is recorded only while the library is
    // resident.
    if (end == kNloWaitLimit)
        if (NloSession* s = nloSessionLive()) s->errorCode = kNloWaitLimitCode;
    return 1;
}

void nloAuctionTick() {}

// The mask keeps the index within the two slots, so side 2 lands in slot 0.
void nloSetCareerTeam(int side, u32 word) { gView.careerTeam[side & 1] = word; }
u32 nloCareerTeam(int side) { return gView.careerTeam[side & 1]; }

namespace {
s32 gLinkTest = 1;
}  // namespace
s32 nloLinkTest() { return gLinkTest; }
void nloSetLinkTest(s32 value) { gLinkTest = value; }
