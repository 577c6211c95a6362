/*
 * Loads the match scene as a resumable sequence: gStep remembers the stage to resume, finished
 * stages fall through to the next within one call, and a return of 0 asks the caller to call
 * again.
 */
#include "stadium/match_load.h"

#include "runtime/file_loader.h"
#include "runtime/memory_areas.h"
#include "stadium/scene_conditions.h"
#include "stadium/stadium_scene.h"

namespace {
int gStep = 0;
constexpr int kGameModeFullLoad = 7;
}  // namespace

int stsMatchLoadStep(int gameMode, int online) {
    switch (gStep) {
    case 0:
        gStep = 1;
        [[fallthrough]];
    case 1:
        marMergeHeap10();
        stsResetLoadState();
        stsLoadSceneFiles();
        gStep = 2;
        return 0;
    case 2:
        if (!fileAllDone()) return 0;
        gStep = 3;
        [[fallthrough]];
    case 3:
        stsSetPlayGameMode(gameMode);
        stsStartMatchScene();
        gStep = 4;
        [[fallthrough]];
    case 4:
        if (!stsIsReady()) return 0;
        gStep = 5;
        [[fallthrough]];
    case 5:
        // A split that fails leaves gStep at 5, so the next call retries the split alone.
        if (!marSplitHeap10()) return 0;
        gStep = 6;
        [[fallthrough]];
    default:
        stsSetDrawEnabled(gameMode == kGameModeFullLoad || online ? 0 : 1);
        // Rewound so that the next load starts again from the heap merge.
        gStep = 0;
        return 1;
    }
}

void stsMatchUnload() {
    stsSetDrawEnabled(0);
    stsStop();
    gStep = 0;
}
