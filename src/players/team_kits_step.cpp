// Flow mode 12: the pre-match step of game mode 10's road into a match.
#include "commentary/phrase_data.h"
#include "football/match_conditions.h"
#include "menu/now_loading.h"
#include "overlays/game/game.h"
#include "players/team_kits.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/overlay.h"
#include "sound/bgm.h"
#include "sound/sound_front.h"

namespace {
// Kept between calls: each call works on one stage, and a stage that is not done is tried again on
// the next.
int gStep = 0;
}

void unxPreMatchStep() {
    switch (gStep) {
    case 0:
        if (mnKitImageLoadStep()) gStep = 1;
        break;
    case 1: {
        // Both loads run before the test, so neither waits for the other; they are called again
        // until both succeed in one pass.
        const int overlay = ovlLoad(37);
        const int phrases = cmtLoadPhraseData();
        if (overlay && phrases) gStep = 2;
        break;
    }
    case 2:
        if (fileAllDone()) gStep = 3;
        break;
    case 3: gStep = 4; break;
    default:
        if (bgmIsBusy()) bgmPlaylistStop();
        else if (SD_isBgmPlaying()) SD_call(0x82000010);
        gmoFlowSet(0, 0);
        cndSetMatchFlag(3);
        flowSetMode(0, FLOW_MATCH);
        gmoStepHook(11, 0);
        // Back to the start for the next match.
        gStep = 0;
        break;
    }
}
