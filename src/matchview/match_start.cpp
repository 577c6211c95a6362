/*
 * Runs the loading before a match as a small state machine driven by repeated calls. gStep holds
 * the current wait, and a step whose loader reports not ready is tried again on the next call. The
 * last step starts the commentary and crowd before it hands the flow to the match mode.
 */
#include "matchview/match_start.h"

#include "commentary/lifecycle.h"
#include "commentary/phrase_data.h"
#include "console/log.h"
#include "football/match_conditions.h"
#include "menu/now_loading.h"
#include "overlays/game/game.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/overlay.h"
#include "sound/crowd_director.h"
#include "sound/sound_front.h"

namespace {
s32 gStep;
}

s32 flowMatchStartStepNumber() { return gStep; }

void flowMatchStartEnd() {
    SD_call(0x82000010);
    cmtStart();
    crwdInit();
    gmoFlowSet(0, 0);
    cndSetMatchFlag(2);
}

void flowMatchStartStep() {
    switch (gStep) {
    case 0:
        if (ovlLoad(OverlayId(kGmoOverlay))) gStep = 1;   // a refused request is retried next frame
        break;
    case 1:
        if (cmtLoadPhraseData()) gStep = 2;
        break;
    case 2:
        if (mnNowLoadingMatchLoadStep()) gStep = 3;
        break;
    case 3:
        if (fileAllDone()) gStep = 4;
        break;
    case 4: gStep = 5; break;
    case 5:
        flowMatchStartEnd();
        flowSetMode(0, 9);
        // Back to the first step, so the next match goes through all the loading again.
        gStep = 0;
        logf("match: loading done, the match begins");
        break;
    default: gStep = 0; break;
    }
}
