// The match camera's settings and its 35 modes: request, force, reset and the
// enter, per-frame and leave columns.
#include "matchview/match_camera.h"

#include "console/log.h"
#include "console/memory.h"
#include "football/user_data.h"
#include "gfx3d/model_passes.h"
#include "matchview/camera_inputs.h"
#include "matchview/cutscene.h"
#include "matchview/follow_camera.h"
#include "players/camera_fog.h"
#include "runtime/heap.h"
#include "runtime/sys_utils.h"
#include "stadium/camera_shots.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_effects.h"
#include "stadium/scene_objects.h"
#include "stadium/scene_settings.h"

namespace {

// Built during static initialisation, so the settings hold camera type 2 and no focus user before
// a user record is loaded.
MatchCameraSettings gSet = [] {
    MatchCameraSettings s{};
    s.cameraType = 2;
    s.focusUser = kFocusNone;
    s.mipFlag = 1;
    return s;
}();
// Focal value stored on entering modes 18 to 20 and put back on leaving them.
f32 gSavedFocal = 1430.0f;
void (*gExternal)() = nullptr;
void (*gObserver)(int, int) = nullptr;
// One 32-bit word per actor holding a buffer address, or 0 when there is none. Allocated on first
// use by mcmActorBuffer.
u32* gActorBuffers = nullptr;

void clearSceneBytes() {
    gSet.subMode = 0;
    gSet.sceneFlag = 0;
    gSet.sceneStep = 0;
    gSet.sceneDone = 0;
}

// Clear scene bytes, fog n, near/far: the common opening of most modes.
void openScene(int fog) {
    clearSceneBytes();
    mcmApplySceneFog(fog);
    mcam::nearFar();
}

void liveBroadcastChecked() {
    mcmBroadcastLive();
    mcmTextureLevelCheck(3);
}

void resetFollow() { mcmResetWork(); }

// Modes not listed, such as 9, 11 or 24, get no per-frame work here, so the camera stays as it was
// last set.
void gmoHandler(int mode) {
    switch (mode) {
    case 12: gmoCameraMode12(); break;
    case 13: gmoCameraMode13(); break;
    case 14: gmoCameraMode14(); break;
    case 15: gmoCameraMode15(); break;
    case 16: gmoCameraMode16(); break;
    case 17: gmoCameraMode17(); break;
    case 18: gmoCameraMode18(); break;
    case 19: gmoCameraMode19(); break;
    case 20: gmoCameraMode20(); break;
    case 28: gmoCameraMode28(); break;
    case 29: gmoCameraMode29(); break;
    case 33: gmoCameraMode33(); break;
    default: break;
    }
}

}  // namespace

MatchCameraSettings* mcmSettings() { return &gSet; }

void mcmSetModeCallback(McmModeCallback fn) { gSet.modeCallback = fn; }
void mcmSetExternalCamera(void (*fn)()) { gExternal = fn; }
void mcmSetModeObserver(void (*fn)(int, int)) { gObserver = fn; }

// The order matters: the old mode is left while gSet.mode still names it, the new one is stored
// before its enter step runs, and the observer hears of the change last. Passing the current mode
// leaves and re-enters it.
void mcmChangeMode(int mode) {
    const int old = gSet.mode;
    mcmLeaveMode(old);
    gSet.mode = u8(mode);
    mcmEnterMode(mode);
    logf("camera: mode %d -> %d", old, int(u8(mode)));
    if (gObserver) gObserver(old, int(u8(mode)));
}

void mcmEnterMode(int mode) {
    switch (mode) {
    case 0: mcmApplySceneFog(0); break;
    case 1:
        openScene(3);
        mcmBroadcastSnap();
        break;
    case 2: openScene(3); break;
    case 3:
        openScene(3);
        // The broadcast view eases on from the current camera unless the hint is 27 or 6, when it
        // starts afresh.
        if (gSet.enterHint == 27 || gSet.enterHint == 6) mcmBroadcastSnap();
        break;
    case 4: mcmApplySceneFog(3); break;
    case 5:
        mcmApplySceneFog(1);
        mcam::nearFar();
        stsSetUpdateFlag();
        break;
    case 6:
        openScene(1);
        stsSetUpdateFlag();
        break;
    case 7:
        openScene(1);
        camSetFocal(714.972f);
        mcam::goalKickCounterReset();
        stsSetUpdateFlag();
        break;
    case 8:
        openScene(3);
        // Only type 12 snaps here; for the other types the per-frame step of mode 8 snaps on each
        // update.
        if (gSet.cameraType == 12) mcmBroadcastSnap();
        break;
    case 9:
    case 30:
    case 31:
    case 32:
        mcmApplySceneFog(1);
        stsSetUpdateFlag();
        break;
    case 10:
        if (gSet.shot == 6) mcmLineShotReset();
        openScene(3);
        break;
    case 11:
    case 12:
        openScene(3);
        mcmFollowClearFlags(kFollowFixedInUse);
        break;
    case 13:
    case 21:
    case 22:
    case 26:
    case 27:
    case 28:
    case 29:
    case 33: openScene(3); break;
    case 14:
    case 15:
    case 16: openScene(1); break;
    case 17:
        openScene(1);
        stsSetUpdateFlag();
        break;
    case 18:
    case 19:
    case 20:
        openScene(3);
        // Must be read before the scene alters the focal length, as mcmLeaveMode restores this
        // value.
        gSavedFocal = camGetFocal();
        break;
    case 23: openScene(2); break;
    case 24:
    case 25:
        mcmApplySceneFog(1);
        gSet.lodFlag = 0;
        break;
    default: break;
    }
}

void mcmLeaveMode(int mode) {
    switch (mode) {
    case 9:
    case 11:
    case 12:
    case 14:
    case 15:
    case 16:
    case 17:
    case 24:
    case 25:
    case 28:
    case 29:
    case 30:
    case 32:
    case 33: resetFollow(); break;
    case 13:
        gmoCameraLeave13();
        resetFollow();
        mcmBroadcastSnap();
        break;
    case 18:
    case 19:
    case 20:
        evsLeaveScene();
        resetFollow();
        gmoSceneEnd();
        // Pairs with the save in mcmEnterMode. Switching directly between modes 18, 19 and 20
        // restores first and then saves the same focal setting again.
        camSetFocal(gSavedFocal);
        break;
    case 21:
        evsLeaveScene();
        resetFollow();
        gmoSceneEnd();
        break;
    case 23:
        stsShotStop();
        resetFollow();
        break;
    case 27:
        resetFollow();
        mcmBroadcastSnap();
        break;
    case 31:
        // Set before the snap, so that the broadcast camera is placed with shot 3.
        gSet.shot = 3;
        mcmBroadcastSnap();
        break;
    default: break;
    }
}

// Does not switch by itself: the registered callback must do that, and without one the request is
// dropped. The comparison uses the low byte, so 256 counts as mode 0.
void mcmRequestMode(int mode) {
    if (u8(mode) != gSet.mode && gSet.modeCallback) gSet.modeCallback(u8(mode));
}

// Unlike mcmRequestMode, this also passes on the current mode, which lets a caller restart it.
void mcmForceMode(int mode) {
    if (gSet.modeCallback) gSet.modeCallback(u8(mode));
}

u8 mcmGetMode() { return gSet.mode; }
void mcmSetSubMode(u8 v) { gSet.subMode = v; }
u8 mcmGetSubMode() { return gSet.subMode; }

void mcmReset() {
    camSetDefaults();
    // Cleared before the callback so that a mode entered from it sees no old hint.
    gSet.enterHint = 0;
    // The callback leaves the current mode before mode 0 is stored and entered.
    if (gSet.modeCallback) gSet.modeCallback(0);
    // Covers the case where no callback is registered; mode 0 then becomes current without leave
    // or enter steps.
    gSet.mode = 0;
    mcmLoadPresets();
    mcam::nearFar();
    // Must follow the callback, because leaving modes 18 to 20 puts the saved focal length back.
    camSetFocal(1430.0f);
    camSetEyeXyz(0.0f, -10000.0f, 5000.0f);
    camSetTargetXyz(0.0f, 0.0f, 0.0f);
    gSet.subMode = 0;
    gSet.sceneFlag = 0;
    gSet.sceneStep = 0;
    gSet.mipFlag = 1;
    gSet.sceneDone = 0;
}

// Takes type, zoom and focus user from bytes 5, 6 and 7 of the settings. Without a record the
// current values stay.
void mcmLoadUserSettings() {
    const u8* u = dbUserDataRecord() ? reinterpret_cast<const u8*>(dbUserDataSettings()) : nullptr;
    if (!u) return;
    // Types above 13 fall back to 2, the same default as at start-up.
    gSet.cameraType = u[5] <= 13 ? u[5] : 2;
    gSet.zoomLevel = u[6];
    gSet.focusUser = u[7] <= kFocusNone ? u[7] : kFocusNone;
    logf("camera: type %u, zoom %u, focus %u", u32(gSet.cameraType), u32(gSet.zoomLevel), gSet.focusUser);
}

void mcmUpdate() {
    // In a net session, updates are skipped while drawing follows the update and the match value
    // is 0.
    if (sysIsNetSession() && mchIsDrawAfterUpdate() == 1 && mdiGetMatchValue() == 0) return;
    switch (gSet.mode) {
    case 1:
        mcmKickoffZoom();
        mcmTextureLevelCheck(3);
        break;
    case 2:
        if (gSet.cameraType == 6 || gSet.cameraType == 7) {
            CameraPair p;
            mcam::readLive(&p);
            const f32 goal[3] = {0.0f, -3584.0f, 16640.0f};
            // Each call covers a fifth of the remaining way: z goes from 0 to 3328, then to about
            // 5990. The approach therefore slows down and the target is not moved by this step.
            for (int i = 0; i < 3; ++i) p.eye[i] += (goal[i] - p.eye[i]) / 5.0f;
            mcam::writeLive(&p);
            gSet.viewAngle = 16384;
            gSet.flightRise = 0;
            mcmFixedViewReset(0);
        }
        liveBroadcastChecked();
        break;
    case 3: liveBroadcastChecked(); break;
    case 4:
        // An active follow camera takes over mode 4; the broadcast camera returns once its flags
        // are all clear.
        if (mcmFollowFlags() != 0) mcmFollowUpdate();
        else liveBroadcastChecked();
        break;
    case 5:
        mcmTakerView();
        mcmTextureLevelCheck(1);
        break;
    case 6:
        mcmRestartView(1);
        mcmTextureLevelCheck(1);
        break;
    case 7:
        mcmRestartView(2);
        mcmTextureLevelCheck(1);
        break;
    case 8: {
        gSet.shot = 3;
        // Type 12 is left out so that its spring keeps running after the single snap made on
        // entering mode 8.
        if (gSet.cameraType != 12) mcmBroadcastSnap();
        mcmBroadcastLive();
        // mcmPlayerViewCheck puts this kept pair back in mode 1 when it has to abandon the player
        // view.
        mcam::liveEye(gSet.keptEye);
        mcam::liveTarget(gSet.keptTarget);
        mcmTextureLevelCheck(3);
        break;
    }
    case 10:
        mcmCloseup();
        mcmTextureLevelCheck(1);
        break;
    case 21: mcmEventScene(); break;
    case 22: mcmBallView(); break;
    case 23: mcmStadiumShots(); break;
    case 27:
        if (gExternal) gExternal();
        break;
    case 34: mcmFollowUpdate(); break;
    default:
        if (gSet.mode < kCamModeCount) gmoHandler(gSet.mode);
        break;
    }
}

// Updates only while unpaused and with match flag 0 or 6. Beyond that it needs situation 0 or 7,
// or one of modes 2, 3 and 8, which run in the other situations too.
void mcmUpdateInPlay() {
    const GameWorkBlock* g = gwbGet();
    const u8 flag = cndGetMatchFlag();
    (void)g;
    if (mchRun()->pauseState != 0 || (flag != 0 && flag != 6)) return;
    const u8 s = mcam::situation();
    if (s == 0 || s == 7 || gSet.mode == 8 || gSet.mode == 3 || gSet.mode == 2) mcmUpdate();
}

void mcmBallView() {
    // Types 0 to 8 and 12 use a quarter-turn view angle, the rest 0; the eye position below is
    // derived from it.
    gSet.viewAngle = (gSet.cameraType < 9 || gSet.cameraType == 12) ? 16384 : 0;
    const mcam::Ball b = mcam::ball();
    const f32 bx = std::trunc(b.x), bz = std::trunc(b.z);
    camSetTargetXyz(bx, 0.0f, bz);
    const f32 a = mcam::angleRad(u32(gSet.viewAngle) + 16384);
    // The eye stays 10240 from the ball horizontally whatever the angle, at a fixed height of
    // 6144, negative being up.
    camSetEyeXyz(b.x - 10240.0f * std::sin(a), -6144.0f, b.z - 10240.0f * std::cos(a));
    camSetFocal(1430.0f);
}

void mcmSetPresetTable() {}
void mcmReloadModeFrame() {}

// ---- per-actor camera buffers and the camera clock

u32* mcmActorBuffer(u32 actor) {
    if (!gActorBuffers) gActorBuffers = static_cast<u32*>(mem::staticAlloc(4 * kActorCount));
    return actor < u32(kActorCount) ? &gActorBuffers[actor] : nullptr;
}

void mcmActorBuffersFree() {
    for (u32 i = 0; i < u32(kActorCount); ++i) {
        u32* w = mcmActorBuffer(i);
        // Zeroing the word afterwards makes a second call harmless. The table itself is kept for
        // reuse.
        if (*w) memFree(reinterpret_cast<void*>(uintptr_t(*w)));
        *w = 0;
    }
}
