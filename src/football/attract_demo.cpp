/*
 * Plays the unattended demos in rotation, each as a step machine that runs on within one call
 * until it has to wait. flowModeAttract picks the variant from the hub's demoKind and calls its
 * machine; 0 means call again, and 1 means finished, upon which the hub moves to the next kind.
 * The machines share gAtr, with one step counter for the running demo and one each for atrPrepare
 * and atrTeardown, which every demo runs near its start and end. In a step, a break goes straight
 * on to the next one, while return 0 hands the turn back with the place kept.
 */
#include "football/attract_demo.h"

#include "commentary/commentary.h"
#include "commentary/phrase_data.h"
#include "console/log.h"
#include "football/match_conditions.h"
#include "football/match_image_slots.h"
#include "football/name_text_lists.h"
#include "gfx2d/image_set.h"
#include "gfx3d/lights.h"
#include "gfx3d/model_passes.h"
#include "match/kickoff_setup.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "matchview/match_camera.h"
#include "menu/edit_mode.h"
#include "menu/now_loading.h"
#include "overlays/enter/enter.h"
#include "overlays/game/game.h"
#include "overlays/game/game_attract.h"
#include "overlays/game/game_playback.h"
#include "overlays/select1/select1.h"
#include "players/appearance_steps.h"
#include "players/ball_model.h"
#include "players/character_record.h"
#include "players/character_rebuild.h"
#include "players/character_build.h"
#include "players/character_resource.h"
#include "players/team_kits.h"
#include "players/special_match.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/match_sequences.h"
#include "runtime/memory_areas.h"
#include "runtime/overlay.h"
#include "runtime/pad.h"
#include "screens/misc/pause_menu.h"
#include "screens/setup/overlay_picture.h"
#include "screens/setup/setup_flow.h"
#include "screens/setup/match_load.h"
#include "sound/sound_front.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_effects.h"
#include "stadium/stadium_scene.h"

namespace {

constexpr s32 kSelect1Overlay = 26, kEnterOverlay = 29, kTitleOverlay = 30, kGameOverlay = 37;
constexpr s32 kLeagueWorkOverlay = 19;
constexpr u32 kPlaybackSound = 0x9A088414;
constexpr u32 kPlaybackLists = 7;
constexpr u32 kPlaySeconds = 70;

AttractState gAtr{};
AtrHooks gHooks{};

// Takes the kind by reference because an unknown value is put back to 0. flowModeAttract counts
// ATR_NONE as already ended, so the hub then goes on to kind 1.
u8 variantOf(u8& kind) {
    switch (kind) {
    case 0: return ATR_ENTRANCE;
    case 2: return ATR_MATCH;
    case 1:
    case 3: return ATR_PLAYBACK;
    default: kind = 0; return ATR_NONE;
    }
}

// Any of the eight pads has just pressed START or CROSS.
bool anyPadGoesOn() {
    for (int pad = 0; pad < 8; ++pad)
        if (padGetPressed(pad) & (PAD_START | PAD_CROSS)) return true;
    return false;
}

// Puts both sub-machines back to their first case, so that atrPrepare and atrTeardown run in full.
// The caller moves gAtr.step itself.
void commonStart() {
    gAtr.prepStep = gAtr.teardownStep = 0;
    gAtr.playFrames = 0;
    MatchRunState& run = gwbGet()->run;
    run.sceneStage = run.sceneSubStage = 0;
    mchSetResetWord(0);
    mchSetPauseState(0);
}

// The 1 returned is the demo's own result and tells flowModeAttract that it is over.
int commonEnd() {
    flowSetMode(1, 0);
    flowSetMode(2, 0);
    gAtr.prepStep = gAtr.teardownStep = gAtr.step = 0;
    return 1;
}

void modeMatch() {
    if (gHooks.modeMatch) gHooks.modeMatch();
}

// Image sets 2 and 1 of the presentation go to heap 9 while the stadium
// loads, then to heap 12.
void moveImageSets(s32 heap) {
    marMoveImageSet(2, heap);
    marMoveImageSet(1, heap);
}

}  // namespace

void atrSetHooks(const AtrHooks& hooks) { gHooks = hooks; }
AttractState& atrState() { return gAtr; }
// The hooks stay as they were set.
void atrResetForTest() {
    gAtr = {};
}

// variant keeps its last value after a demo has ended, so the flow mode has to be tested as well.
int atrIsMatchDemo() { return flowGetMode(0) == FLOW_ATTRACT && gAtr.variant == ATR_MATCH ? 1 : 0; }
int atrIsEntranceDemo() { return flowGetMode(0) == FLOW_ATTRACT && gAtr.variant == ATR_ENTRANCE ? 1 : 0; }

void flowModeAttract() {
    FlowHubState& hub = flowHub();
    // With the attract mode off, the hub is entered again without moving demoKind on.
    if (!flowAttractOn()) {
        hub.demoFinished = 0;
        flowSetMode(0, FLOW_START_HUB);
        return;
    }
    gAtr.variant = variantOf(hub.demoKind);
    int ended = 1;
    switch (gAtr.variant) {
    case ATR_ENTRANCE: ended = atrEntranceDemo(); break;
    case ATR_MATCH: ended = atrMatchDemo(); break;
    case ATR_PLAYBACK: ended = atrPlaybackDemo(); break;
    default: break;
    }
    if (!ended) return;
    // The round is 0 entrance, 1 playback, 2 match, 3 playback, then 0 again, so the playback
    // comes up twice in four.
    hub.demoKind = u8((hub.demoKind + 1) % 4);
    gAtr.step = 0;
    gAtr.playFrames = 0;
    flowSetMode(0, FLOW_START_HUB);
}

// Returns 1 when everything is loaded. Each load request is followed by a step that waits for
// fileAllDone, since the calls after it use what was loaded. The counter stays at 7 at the end,
// and commonStart or commonEnd sets it back.
int atrPrepare() {
    for (;;) {
        switch (gAtr.prepStep) {
        case 0:
            // Nothing is loaded until the Now-Loading screen has reported 1, so the changes below
            // happen behind it.
            if (mnNowLoadingOpen(0) != 1) return 0;
            mmsSetSpecialFlagA(0);
            mmsSetSpecialFlagB(0);
            cndSetMatchFlag(kMatchFlagDemo);
            gAtr.prepStep = 1;
            break;
        case 1:
            chrFreeResource(1);
            ovlLoad(kSelect1Overlay);
            gAtr.prepStep = 2;
            break;
        case 2:
            if (!fileAllDone()) return 0;
            cmtLoadPhraseData();
            ovlLoad(kGameOverlay);
            s1oAttractBegin();
            s1oAttractLoad();
            gAtr.prepStep = 3;
            break;
        case 3:
            if (!fileAllDone()) return 0;
            s1oAttractLoaded();
            gAtr.prepStep = 4;
            break;
        case 4: {
            const MatchCameraSettings* cam = mcmSettings();
            // Saved before s1oAttractChoose runs and put back in step 0 of atrTeardown, so the
            // camera settings outlast the demo.
            gAtr.savedCameraA = cam->cameraType;
            gAtr.savedCameraB = cam->zoomLevel;
            s1oAttractChoose(s8(flowHub().demoCount));
            gAtr.prepStep = 6;   // step 5 only moves on
            break;
        }
        case 5: gAtr.prepStep = 6; break;
        case 6:
            if (!fileAllDone()) return 0;
            s1oAttractLoadMore();
            gAtr.prepStep = 7;
            break;
        default:
            if (!fileAllDone()) return 0;
            mstOverlayPicCreateB();
            mstOverlayPicSetMode(1);
            gAtr.prepStep = 7;
            return 1;
        }
    }
}

// Takes at least three calls: step 0 releases and returns, steps 1 and 2 load and return even when
// the files are already there, and the last call clears the flags and answers 1.
int atrTeardown() {
    for (;;) {
        switch (gAtr.teardownStep) {
        case 0: {
            gwbGet()->run.runFlag = 0;
            MatchCameraSettings* cam = mcmSettings();
            // Undoes what atrPrepare saved in its step 4, so a teardown needs a finished
            // preparation before it.
            cam->cameraType = gAtr.savedCameraA;
            cam->zoomLevel = gAtr.savedCameraB;
            mchSetPoseOverride(0);
            if (gmoAttractQuery() == 0) {
                gmoAttractReset(0);
                gmoViewReset();
            }
            unxReleaseTeamKits(0);
            unxReleaseTeamKits(1);
            marRecreateHeap(12);
            cmtReleasePhraseData();
            ntxFreeAll();
            gAtr.teardownStep = 1;
            return 0;
        }
        case 1:
            ovlClearArea(3);
            chrFreeResource(1);
            ovlLoad(kSelect1Overlay);
            gAtr.teardownStep = 2;
            break;
        case 2:
            if (!fileAllDone()) return 0;
            gAtr.teardownStep = 3;
            return 0;
        default:
            mstOverlayPicDelete();
            cndSetMatchFlag(0);
            mmsSetSpecialFlagA(0);
            mmsSetSpecialFlagB(0);
            gAtr.teardownStep = 3;
            return 1;
        }
    }
}

int atrEntranceDemo() {
    MatchRunState& run = gwbGet()->run;
    for (;;) {
        switch (gAtr.step) {
        case 0:
            commonStart();   // the entrance's start values come with its first step (5)
            gAtr.step = 1;
            break;
        case 1:
            if (!atrPrepare()) return 0;
            // This variant drops image sets 2 and 1 before the stadium loads, where the others
            // carry them over on heap 9.
            imsUnload(2);
            imsUnload(1);
            s1oAttractRelease();
            gAtr.step = 2;
            break;
        case 2:
            ovlClearArea(9);
            gAtr.step = 3;
            break;
        case 3:
            if (!ovlLoad(kEnterOverlay)) return 0;
            // Has to come before the first mstStadiumLoadStep, and only once, so it sits in the
            // step before the one that repeats.
            mstStadiumLoadReset();
            gAtr.step = 4;
            break;
        case 4:
            if (!mstStadiumLoadStep(0)) return 0;
            gAtr.step = 5;
            break;
        case 5:
            // Called on every turn until sceneStage stands at 6. commonStart zeroed that stage,
            // since a 6 left by an earlier scene could end the entrance after a single call.
            enoStart();
            if (run.sceneStage != 6) return 0;
            ovlClearArea(9);
            run.sceneStage = run.sceneSubStage = 0;
            mcmLeaveMode(24);
            logf("attract: the entrance is over");
            gAtr.step = 6;
            return 0;
        case 6:
            // The releases below wait until the sound has ended, and then all run once in one
            // turn.
            if (!mldSoundEnd()) return 0;
            mcmReset();
            lgtClearPresets();
            mdiSet3dOn(0);
            gmoAfterMatchStep();
            chrReleaseShared();
            chrReleaseAll();
            timgMatchSlotsReleaseReset();
            stsSetDrawEnabled(0);
            stsStop();
            pmdBallRelease();
            chrFreeResource(2);
            pauseFlagsClear();
            gAtr.step = 7;
            break;
        case 7: {
            // Both are called on every turn and tested afterwards. Joining the calls with && would
            // hold back the image slots until the exit step was done.
            const int exited = gmoExitStep();
            const int released = timgMatchSlotsRelease();
            if (!exited || !released) return 0;
            timgMatchSlotsReleaseReset();
            gAtr.step = 8;
            break;
        }
        case 8:
            if (!atrTeardown()) return 0;
            gAtr.step = 9;
            break;
        case 9:
            ovlClearArea(10);
            gAtr.step = 10;
            break;
        case 10:
            if (!ovlLoad(kTitleOverlay)) return 0;
            gAtr.step = 11;
            break;
        case 11:
            if (!fileAllDone()) return 0;
            gAtr.step = 12;
            break;
        default: return commonEnd();
        }
    }
}

// Steps 1 and 2 of the match and playback variants: the stadium's loading
// with the presentation's image sets kept on heap 9.
namespace {
// Serves steps 1 and 2. The call that finishes the preparation goes straight on to the stadium
// loading; later calls come in at step 2 and skip the part that must happen once. Returns 1 only
// with the step at 3.
int stadiumPrepStep() {
    if (gAtr.step == 1) {
        if (!atrPrepare()) return 0;
        stsSetDrawEnabled(0);
        marCreateHeap(9);
        moveImageSets(9);
        mstStadiumLoadReset();
        gAtr.step = 2;
    }
    if (!mstStadiumLoadStep(0)) return 0;
    // The sets have to leave heap 9 before it is destroyed.
    moveImageSets(12);
    marDestroyHeap(9);
    // Only asks for the shared sets; imageSlotsStep polls for them in step 3.
    timgSharedResRequest();
    gAtr.step = 3;
    return 1;
}

// Steps 3-5 of the match and playback variants: the match image slots filled
// over the shared image sets (the playback also resets the kick-off first).
int imageSlotsStep(bool kickoffReset) {
    // The tests follow one another without else, so one call can run all three steps when nothing
    // has to wait, and a wait resumes at its own step.
    if (gAtr.step == 3) {
        if (!timgSharedResPoll()) return 0;
        if (kickoffReset) mchResetForKickoff();
        timgMatchSlotsReset();
        gAtr.step = 4;
    }
    if (gAtr.step == 4) {
        if (!timgMatchSlotsStep()) return 0;
        gAtr.step = 5;
    }
    // The slots are filled over the shared sets, so these may go only when timgMatchSlotsStep is
    // done.
    timgSharedResRelease();
    gAtr.step = 6;
    return 1;
}

}  // namespace

int atrMatchDemo() {
    GameWorkBlock* g = gwbGet();
    for (;;) {
        switch (gAtr.step) {
        case 0:
            commonStart();
            // Step 9 waits for this to become 1; a 1 left from an earlier demo would end that wait
            // at once.
            flowHub().demoFinished = 0;
            gAtr.step = 1;
            break;
        case 1:
        case 2:
            if (!stadiumPrepStep()) return 0;
            break;
        case 3:
        case 4:
        case 5:
            if (!imageSlotsStep(false)) return 0;
            break;
        case 6:
            ovlLoad(kGameOverlay);
            cmtLoadPhraseData();
            gAtr.step = 7;
            break;
        case 7:
            if (!fileAllDone()) return 0;
            mstSetup()->entranceOn = 0;
            mchResetForKickoff();
            // The stadium stays loaded from the preparation, so the match's
            // short loading never reaches the stadium step that draws it.
            stsSetDrawEnabled(1);
            gAtr.loadingClosed = 0;
            logf("attract: the demonstration match plays (step 8)");
            gAtr.step = 8;
            break;
        case 8: {
            mchSetDoubleStep(0);
            modeMatch();
            // Switched off again after every modeMatch, so pausing stays off whatever that turn
            // did.
            mchSetPauseEnabled(0);
            // Once the engine has taken the match up, the Now-Loading screen
            // uncovers it.
            if (!gAtr.loadingClosed && gmoFlowGet(0) != 0) gAtr.loadingClosed = mnNowLoadingClose(64) == 1;
            // During a replay, or in these two states, neither the pads nor the time limit is
            // looked at, and no play frame is counted.
            if (gmoReplayActive() || gmoFlowGet(1) == 12 || g->run.situation == 5) return 0;
            if (anyPadGoesOn()) {
                // The match is not torn down here; step 9 keeps running it until it has come to
                // its own end.
                g->run.frameModeByte = 1;
                logf("attract: the demonstration is stopped after %u play frames", u32(gAtr.playFrames));
                gAtr.step = 9;
                return 0;
            }
            // Only turns with the flow at 4 count, so loading and other phases do not use up the
            // playing time.
            if (gmoFlowGet(0) == 4) ++gAtr.playFrames;
            // At a logicFrameRate of 60, for example, the limit is 70 * 60 = 4200, and the demo
            // stops at frame 4201.
            if (gAtr.playFrames > kPlaySeconds * g->logicFrameRate) {
                g->run.frameModeByte = 1;
                logf("attract: the demonstration has played its %u frames", u32(gAtr.playFrames));
                gAtr.step = 9;
            }
            return 0;
        }
        case 9:
            // modeMatch is still called on each turn, with frameModeByte held at 1, until
            // demoFinished reads 1; the teardown then starts on the following call.
            mchSetDoubleStep(0);
            g->run.frameModeByte = 1;
            modeMatch();
            if (flowHub().demoFinished != 1) return 0;
            gAtr.step = 10;
            return 0;
        case 10:
            if (!atrTeardown()) return 0;
            gAtr.step = 11;
            break;
        case 11:
            ovlClearArea(10);
            gAtr.step = 12;
            break;
        default: return commonEnd();
        }
    }
}

int atrPlaybackDemo() {
    for (;;) {
        switch (gAtr.step) {
        case 0:
            commonStart();
            // Kept for the whole playback and destroyed in step 15.
            marCreateHeap17();
            gAtr.step = 1;
            break;
        case 1:
        case 2:
            if (!stadiumPrepStep()) return 0;
            break;
        case 3:
        case 4:
        case 5:
            if (!imageSlotsStep(true)) return 0;
            break;
        case 6:
            if (!ovlLoad(kGameOverlay) && !cmtLoadPhraseData()) return 0;
            gAtr.step = 7;
            break;
        case 7:
            if (!fileAllDone()) return 0;
            gAtr.step = 8;
            break;
        case 8:
            if (gHooks.startValues) gHooks.startValues();
            // Flow mode 1 goes back to 0 here and between the later stages, so that each one
            // starts from 0.
            flowSetMode(1, 0);
            gmoFlowSet(1, 0);
            gAtr.step = 9;
            break;
        case 9:
            if (!mldFull()) return 0;
            // The actors and effects are set up only after mldFull has finished, and once, because
            // the step moves on before the next wait.
            mchSetupActors();
            chrMarkAllDirty();
            chrRestoreKindData();
            stsEffectsStart();
            stsEffectsFlags();
            flowSetMode(1, 0);
            gAtr.step = 10;
            break;
        case 10:
            if (!fileAllDone()) return 0;
            mldMatchSetup();
            gmoMatchRelease();
            // Kept in gAtr so that step 15 stops the same sound.
            gAtr.soundId = kPlaybackSound;
            SD_call(gAtr.soundId);
            flowSetMode(1, 0);
            // The remainder walks through the lists as demoCount grows: a count of 9 gives list 2.
            // The cast to unsigned keeps it within 0 to 6.
            mnDemoPlaybackStart(u32(flowHub().demoCount) % kPlaybackLists);
            // The stadium stays undrawn while the Now-Loading screen closes and the transition
            // runs; step 12 turns it on again.
            stsSetDrawEnabled(0);
            gAtr.step = 11;
            break;
        case 11:
            if (mnNowLoadingClose(64) != 1) return 0;
            gAtr.step = 12;
            break;
        case 12:
            // Unlike the other hooks, this one has to be set for the demo to go on: without it the
            // step keeps waiting.
            if (!gHooks.transition || !gHooks.transition(1, 64)) return 0;
            stsSetDrawEnabled(1);
            flowSetMode(1, 0);
            gAtr.step = 13;
            break;
        case 13:
            if (gmoPlaybackFinished()) {
                flowSetMode(1, 0);
                gAtr.step = 15;
            } else if (anyPadGoesOn()) {
                // The skip is only a request. Step 14 waits until the playback reports its end, so
                // both ways meet in step 15 with the playback over.
                gmoPlaybackSkip();
                gAtr.step = 14;
            }
            return 0;
        case 14:
            if (!gmoPlaybackFinished()) return 0;
            flowSetMode(1, 0);
            gmoFlowSet(1, 0);
            gAtr.step = 15;
            return 0;
        case 15:
            // Heap 17 and the sound go only when mldUnload has finished, as this step repeats from
            // the top until then.
            if (!mldUnload()) return 0;
            marDestroyHeap17();
            SD_stop(gAtr.soundId);
            flowSetMode(1, 0);
            gAtr.step = 16;
            break;
        case 16:
            if (!atrTeardown()) return 0;
            gAtr.step = 17;
            break;
        case 17:
            ovlClearArea(10);
            ovlClearArea(6);
            gAtr.step = 18;
            break;
        case 18:
            // Where the match demo ends once area 10 is cleared, this one also clears area 6 and
            // then loads an overlay and waits for its files, so the hub is not entered with that
            // load still running.
            if (!ovlLoad(kLeagueWorkOverlay)) return 0;
            gAtr.step = 19;
            break;
        case 19:
            if (!fileAllDone()) return 0;
            gAtr.step = 20;
            break;
        default: return commonEnd();
        }
    }
}
