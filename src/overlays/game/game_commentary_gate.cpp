/*
 * Opens a commentary gate still shut at play's start, unless it has a function or mode data waits.
 */
#include "overlays/game/game_commentary_gate.h"

#include "commentary/lifecycle.h"
#include "commentary/scheduler.h"
#include "console/log.h"
#include "runtime/game_work.h"

void gmoCommentaryGateAtPlay() {
    if (!cmtTaskGateShut() || cmtTaskGateHasFn() || cmtModeDataWaits(gwbGameMode())) return;
    cmtGateOpen(1);
    logf("game: the commentary's gate opens as play begins");
}
