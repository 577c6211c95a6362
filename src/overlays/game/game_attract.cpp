#include "overlays/game/game_attract.h"

#include "overlays/game/game.h"
#include "runtime/overlay.h"

// Without the engine there is nothing of its own to reset.
int gmoAttractQuery() { return ovlGetAreaOverlay(kGmoArea) == kGmoOverlay && ovlIsAreaReady(kGmoArea) ? 0 : 1; }
void gmoAttractReset(s32) {}
int gmoExitStep() { return 1; }
