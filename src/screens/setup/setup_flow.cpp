#include "screens/setup/setup_flow.h"

#include "console/memory.h"
#include "overlays/select/select.h"
#include "runtime/flow.h"
#include "runtime/overlay.h"

namespace {
MatchSetup* gSetup = nullptr;
u32 gMenuFrames = 0;
}  // namespace

MatchSetup* mstSetup() {
    if (!gSetup) gSetup = mem::staticRecord<MatchSetup>();
    return gSetup;
}
void flowModeMainMenu() {
    gMenuFrames++;
    // The set-up menus' overlay answers the main menu once it is in area 10.
    if (ovlGetAreaOverlay(kSloArea) != kSloOverlay || !ovlIsAreaReady(kSloArea)) {
        flowOvlLoad(kSloOverlay);
        return;
    }
    sloMenuFrame();
}
int mstPrepStep() { return 0; }
void flowModeEnter() {}
void flowModeEnding() {}
void flowModeTraining() {}
void mstEndingFocusSet(int actor, int side) {
    MatchSetup* s = mstSetup();
    s->endingActor[0] = s->endingActor[1] = u8(actor);
    s->endingSide = u8(side);
}
void mstSetEndingScene(u8 scene) { mstSetup()->endingScene = scene; }
void mstPrepReset() {}
void mstDataSetHook() {}
void mstHubHook() {}
int mstPrepCheck() { return 0; }
void mstMatchSetupHook() {}
u32 mstMenuFrames() { return gMenuFrames; }
