/*
 * Asks for the lobby view to cover or uncover the screen and polls until it has, for matches
 * reached through an online table. The checks return 0 while the wait runs and 1 once the caller
 * may go on, which is at once outside a lobby match.
 */
#include "overlays/netlib/netlib_lobby.h"

#include "net/online.h"
#include "overlays/netlib/netlib_result.h"
#include "overlays/netlib/netlib_session_state.h"

namespace {

constexpr s32 kStepMatchPrepare = 6, kStepMatchEnd = 9;

int viewTo(u8 covered) {
    NloSession* s = nloSessionLive();
    if (!s || !nloIsLobbyMatch()) return 1;
    if (s->viewMoving && s->viewTarget != covered) s->viewMoving = 0;   // asked back before it moved
    if (!s->viewMoving && s->viewCovered != covered) {
        s->viewMoving = 1;
        s->viewTarget = covered;
    }
    if (!s->viewWait.on && !s->viewMoving) return 1;
    // If a move to 1 is pending and 0 is asked for, the move was dropped above and this is true at
    // once.
    const bool there = !s->viewMoving && s->viewCovered == covered;
    const int end = nloWaitStep(&s->viewWait, covered ? "lobby view closed the screen" : "lobby view opened the screen",
                                there, nloNowMs());
    // At the limit the view is taken as moved, so the caller is not held forever, and the error
    // code records it.
    if (end == kNloWaitLimit) {
        s->viewCovered = covered;
        s->viewMoving = 0;
        s->errorCode = kNloWaitLimitCode;
    }
    return end != kNloWaiting ? 1 : 0;
}

}  // namespace

// The wireless set-up's matches have no lobby of the library: only the online
// table's session reaches a match through one.
int nloIsLobbyMatch() {
    if (!onlIsOnline() || onlGetKind() != kOnlKindOnline || nloSessionFlag() != 1) return 0;
    const s32 step = onlGetStep(0);
    return step >= kStepMatchPrepare && step <= kStepMatchEnd ? 1 : 0;
}

int nloLobbyCheckA() { return viewTo(1); }
int nloLobbyCheckB() { return viewTo(0); }
