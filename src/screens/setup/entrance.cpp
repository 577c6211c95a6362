/*
 * Walks the entrance from loading the enter overlay to the hand-over to the match, with the
 * level-1 flow word as its step. Steps fall through within one frame as far as they can; one that
 * has to wait stores its own number and returns, and the next frame resumes there.
 */
#include "screens/setup/entrance.h"

#include "console/audio.h"
#include "console/log.h"
#include "football/match_conditions.h"
#include "match/match_host.h"
#include "matchview/match_camera.h"
#include "menu/screen_transition.h"
#include "overlays/enter/enter.h"
#include "players/kit_image_sets.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"
#include "runtime/sys_utils.h"
#include "screens/setup/setup_flow.h"

namespace {

constexpr u8 kEntranceOver = 6;
constexpr u8 kCamEnterMode = 23;

s32 gWords[3] = {};
u8 gCamActive = 0;

bool enterResident() { return ovlGetAreaOverlay(kEnoArea) == kEnoOverlay && ovlIsAreaReady(kEnoArea); }

void setStep(s32 step) {
    // A step that waits for many frames doesn't set the flow word again.
    if (flowGetMode(1) != step) flowSetMode(1, step);
}

void clearEntranceBytes() {
    MatchRunState& r = gwbGet()->run;
    r.sceneStage = r.sceneSubStage = 0;
}

}  // namespace

const s32* mstEntranceWords() { return gWords; }
int mstEnterCamActiveGet() { return gCamActive; }

// The argument only reaches the log; it reads 4 when the camera mode had to be switched.
void mstEnterCamStart(int a) {
    if (mcmGetMode() != kCamEnterMode) {
        mcmRequestMode(kCamEnterMode);
        mcmSetSubMode(4);
        a = 4;
    }
    logf("setup: the enter camera takes over (%d)", a);
    gCamActive = 1;
}

// The exhibition match keeps its entrance whatever the options say.
int mstEntranceDecide() {
    if (sysIsNetSession()) return 0;
    return mstSetup()->entranceOn ? 1 : 0;
}

void flowModeEnter() {
    if (gCamActive) mcmUpdate();
    s32 step = flowGetMode(1);
    switch (step) {
    case 0:
        gWords[0] = 11;
        gWords[1] = 2;
        gWords[2] = 0;
        step = 1;
        [[fallthrough]];
    case 1: {
        cndSetMatchFlag(4);
        const u8 mode = gwbGameMode();
        if (mode == GAME_MODE_TRAINING || mode == GAME_MODE_FULL_LOAD) {
            setStep(2);   // the overlays move the step on
            return;
        }
        // Step 5 takes a scene stage of 6 as the end of the show, so an old value has to go first.
        clearEntranceBytes();
        step = 3;
        [[fallthrough]];
    }
    case 3:
        if (!enterResident() && !flowOvlLoad(kEnoOverlay)) {
            setStep(3);
            return;
        }
        step = 4;
        [[fallthrough]];
    case 4:
        // The area's readiness stands for its files: the show starts on the
        // frame the enter overlay is in.
        if (!enterResident()) {
            setStep(4);
            return;
        }
        step = 5;
        [[fallthrough]];
    case 5:
        enoStart();
        // The show ends either by this answer or by the stage byte having become 6 in another way.
        if (mstEntranceShowFrame()) gwbGet()->run.sceneStage = kEntranceOver;
        if (gwbGet()->run.sceneStage != kEntranceOver) {
            setStep(5);
            return;
        }
        ovlClearArea(kEnoArea);
        // With the enter camera active this waits until step 6 has faded the picture out.
        if (!gCamActive) mcmApplyMode(mcmGetMode());
        clearEntranceBytes();
        step = 6;
        [[fallthrough]];
    case 6:
    case 7:
        if (gCamActive) {
            // The camera mode changes only after the fade-out is complete, so the cut stays
            // hidden. Step 7 repeats this check each frame until then.
            if (!mnTransFadeOut(1)) {
                setStep(7);
                return;
            }
            mcmApplyMode(mcmGetMode());
            mnTransRelease();
            gCamActive = 0;
        }
        step = 8;
        [[fallthrough]];
    case 8:
        // Only entries 0 and 2 of the table are raised, and a null entry is skipped.
        for (int i : {0, 2})
            if (u8* flag = mchFlagPointerTable()[i]) *flag = 1;
        step = 9;
        [[fallthrough]];
    case 9:
        mchSetEntranceWord(0);
        // Back to 0 before the mode changes, so the next entrance starts from its beginning.
        setStep(0);
        flowSetMode(2, 0);
        cndSetMatchFlag(0);
        unxReleaseKitImageSets();   // the stage emblems are done with the match start's kit sets
        logf("setup: entrance over (sound frame %llu)", static_cast<unsigned long long>(audio::runFrames()));
        flowSetMode(0, FLOW_MATCH);
        return;
    default:
        setStep(0);
        return;
    }
}
