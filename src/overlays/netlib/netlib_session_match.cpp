// The library's match steps in an online session: each runs the match
// engine's step over the match traffic of the wireless set-up.
#include "console/log.h"
#include "net/match_sync.h"
#include "net/online.h"
#include "overlays/netlib/netlib.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_session.h"
#include "overlays/netlib/netlib_session_state.h"
#include "runtime/game_work.h"
#include "stadium/scene_conditions.h"

namespace {
// The engine's frame runs its own second step when the match is double
// stepped: a frame's further calls find it done.
bool gStepped = false;
// The stadium's load leaves the scene undrawn in an online session: the
// library shows it as its match starts, once, so that a pause that hides it
// keeps it hidden.
bool gShown = false;
bool gHeld = false;
}  // namespace

void nloMatchStep() {
    if (gStepped) return;
    gStepped = true;
    if (!gShown) {
        gShown = true;
        stsSetDrawEnabled(1);
    }
    if (nloMatchRole()) nloSessionTrafficFrame();
    if (const auto step = onlProgramHooks().matchEngineStep) step();
}

int nloMatchHeldForEnd() {
    if (!gwbGet()->run.matchOver || !nsyHoldsMatchEnd()) return 0;
    if (!gHeld) logf("net: the match is over here; it plays on until the host's ends");
    gHeld = true;
    return 1;
}

void nloMatchStepEnd() {
    if (!gStepped) return;
    gStepped = false;
    if (const auto tail = onlProgramHooks().matchFrameTail) tail();
}

void nloMatchEndView() {
    gStepped = false;
    gShown = false;
    gHeld = false;
    nloSessionTrafficEnd();
    nloSessionMatchOver();
}
