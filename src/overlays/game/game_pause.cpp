#include "overlays/game/game_pause.h"

#include "overlays/game/game.h"

#include "console/log.h"
#include "gfx2d/layout.h"
#include "runtime/game_work.h"
#include "screens/misc/pause_menu.h"
#include "screens/misc/result_menu.h"

s32 gmoPauseFlagGet() {
    GmoEngine* e = gmoEngine("gmoPauseFlagGet");
    return e ? e->pauseFlag : 0;
}

s32 gmoPauseValueGet() {
    GmoEngine* e = gmoEngine("gmoPauseValueGet");
    return e ? e->pauseValue : 0;
}

void gmoPauseValueRestore(s32 value) {
    if (GmoEngine* e = gmoEngine("gmoPauseValueRestore")) e->pauseValue = value;
}

s32 gmoUserSideGet() {
    GmoRecords* d = gmoRecords();
    return d ? d->userSide : 0;
}

// Whether the engine holds blocks in heap 11 while the menu opens: it keeps
// none there today, so the byte stays 0.
int gmoHeap11Busy() {
    const GmoEngine* e = gmoEngine("gmoHeap11Busy");
    return e && e->heap11Busy ? 1 : 0;
}

void gmoResultPrepare() {
    if (GmoEngine* e = gmoEngine("gmoResultPrepare"))
        logf("game: result at %u - %u, stoppage %u", u32(e->goals[0]), u32(e->goals[1]), u32(e->resultStoppage));
}

void gmoResultStoppageClear() {
    if (GmoEngine* e = gmoEngine("gmoResultStoppageClear")) e->resultStoppage = 0;
}

s32 gmoStepValue(s32 value, s32 count, s32 dir) {
    if (count <= 0) return 0;
    const s32 v = (value + dir) % count;
    return v < 0 ? v + count : v;
}

namespace {
// The preview orbits for a fixed number of asks, then reports it has finished.
constexpr int kPreviewFrames = 30;
int gPreviewLeft = -1;
}  // namespace

void gmoPreviewStart(s32 cameraType) {
    if (!gmoEngine("gmoPreviewStart")) return;
    gPreviewLeft = kPreviewFrames;
    logf("game: camera preview of type %d", int(cameraType));
}

int gmoPreviewState() {
    if (!gmoEngine("gmoPreviewState") || gPreviewLeft < 0) return 0;
    if (gPreviewLeft > 0) --gPreviewLeft;
    return gPreviewLeft == 0 ? 2 : 1;
}

void gmoPreviewClear() {
    gmoEngine("gmoPreviewClear");
    gPreviewLeft = -1;
}

void gmoScreensFrame() {
    GmoEngine* e = gmoEngine("gmoScreensFrame");
    if (!e || e->pauseSetupDone || gmoFlowGet(0) != 4) return;
    if (pauseState()->menuKind == -1) PauseLoad();
    if (!lytFind(pauseLayoutId())) return;   // the pause layout is still on its way
    MatchRunState* r = &gwbGet()->run;
    const s8 allowed = r->pauseAllowed;
    if (!Pausesetup()) return;
    Resultsetup();
    r->pauseAllowed = allowed;   // the kick-off has allowed it already
    e->pauseSetupDone = 1;
}
