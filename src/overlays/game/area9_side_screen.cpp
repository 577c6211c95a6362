// The side select in a match in progress, as the overlay in area 9 sees it:
// the result overlay hides its page for the screen and answers when the page
// is back; the in-match screens have nothing to hide.
#include "overlays/game/area9_screen_hooks.h"

#include "overlays/result/result_screen.h"
#include "runtime/overlay.h"

namespace {
bool resultResident() { return ovlGetAreaOverlay(kRsoArea) == kRsoOverlay; }
}  // namespace

void a9oSideScreenHook(int when) {
    if (resultResident()) rsoSideScreenHook(when);
}

int a9oSideScreenReady() { return resultResident() ? rsoSideScreenReady() : 1; }
