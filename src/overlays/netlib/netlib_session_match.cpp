// The library's match steps in an online session: each runs the match
// engine's step over the match traffic of the wireless set-up.
#include "net/online.h"
#include "overlays/netlib/netlib.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_session.h"
#include "overlays/netlib/netlib_session_state.h"
#include "stadium/scene_conditions.h"

namespace {
// The engine's frame runs its own second step when the match is double
// stepped: a frame's further calls find it done.
bool gStepped = false;
// The stadium's load leaves the scene undrawn in an online session: the
// library shows it as its match starts, once, so that a pause that hides it
// keeps it hidden.
bool gShown = false;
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

void nloMatchStepEnd() {
    if (!gStepped) return;
    gStepped = false;
    if (const auto tail = onlProgramHooks().matchFrameTail) tail();
}

void nloMatchEndView() {
    gStepped = false;
    gShown = false;
    nloSessionTrafficEnd();
    nloSessionMatchOver();
}
