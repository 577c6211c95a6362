#include "overlays/ending/ending_run.h"

#include "console/log.h"
#include "runtime/overlay.h"

namespace {
u32 gFrames = 0;
int gPhase = 0;
bool resident() { return ovlGetAreaOverlay(kNdoArea) == kNdoOverlay && ovlIsAreaReady(kNdoArea); }
}  // namespace

int ndoRun() {
    if (!resident()) return 0;
    if (gFrames == 0) logf("ending: the award scene begins");
    if (++gFrames < kNdoSceneFrames) return 0;
    logf("ending: the award scene ends after %u frames", gFrames);
    gFrames = 0;
    return 1;
}

int ndoQueryAsk() { return gFrames > 0 && gFrames < kNdoSceneFrames / 2 ? 1 : 0; }
int ndoQueryDone() { return gFrames >= kNdoSceneFrames / 2 ? 1 : 0; }
int ndoQueryDoneB() { return gFrames >= kNdoSceneFrames * 3 / 4 ? 1 : 0; }
void ndoPhaseNotify(int phase) { gPhase = phase; }
void ndoReset() {
    gFrames = 0;
    gPhase = 0;
}
