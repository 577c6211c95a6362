// Restart and presentation modes: the kick-off zoom, the taker, behind-ball
// and goal-kick views, the event scene and the stadium's camera shots.
#include "gfx3d/fade.h"
#include "matchview/camera_inputs.h"
#include "matchview/cutscene.h"
#include "matchview/follow_camera.h"
#include "players/character_record.h"
#include "players/match_rate.h"
#include "runtime/game_work.h"
#include "stadium/camera_shots.h"
#include "stadium/scene_effects.h"
#include "stadium/scene_objects.h"
#include "stadium/scene_settings.h"

#include <algorithm>

using namespace mcam;

namespace {

// Drives the camera for restarts and staged scenes, keeping its progress in the shared settings:
// sceneStep for the stage, subMode for the variant or the request to leave, and timer for the
// frames. The restart views place eye and target from the ball and the kick direction, then hand
// over to mode 8 once the set piece is under way. The event scene and the stadium shots set
// themselves up while sceneStep is 0 and advance on later calls, so sceneStep must be back at 0
// before a new scene begins.
MatchCameraSettings& S() { return *mcmSettings(); }
// Picked in step 0 of the kick-off zoom and held here for the later calls that run step 2.
f32 gEndFocal = 1430.0f;
u32 gGoalKickFrames = 0;
bool gLocksHeld = false;

// Adds 16384, a quarter of the 16-bit range, to the kick direction. Callers then use the sine for
// x and the cosine for z.
f32 takerAngle() { return angleRad(u32(taker()->kickDir) + 16384); }

// Each mode that hands over to the fixed set-piece broadcast view re-runs the
// frame only when the request took effect, so an ignored request cannot loop.
void handOverTo8() {
    const u8 before = S().mode;
    mcmRequestMode(8);
    if (S().mode != before) mcmUpdate();
}

void keepLive() {
    liveEye(S().keptEye);
    liveTarget(S().keptTarget);
}

}  // namespace

// mcmRestartView only counts this up, so without a reset the next goal kick would start with its
// opening ease already spent.
void mcam::goalKickCounterReset() { gGoalKickFrames = 0; }

void mcam::releaseSetupLocks() {
    for (u32 i = 0; i < u32(kActorCount); ++i) {
        const MotionController* c = actor(i)->controller.get();
        if (c && c->character) chrSetSetupLock(c->character, 0);
    }
}

void mcmKickoffZoom() {
    MatchCameraSettings& s = S();
    if (s.cameraType == 12 || s.cameraType == 13) {
        s.shot = 3;
        mcmBroadcastLive();
        return;
    }
    // Read before the broadcast view runs, so the zoom in step 2 carries on from the last focal
    // length whatever that view does to it.
    f32 focal = camGetFocal();
    if (s.mode == 2) {
        s.shot = 3;
        mcmBroadcastLive();
        CameraPair live;
        readLive(&live);
        for (int i = 0; i < 3; ++i) {
            // Each call closes a fifth of the gap: a kept value of 1000 with the live one at 2000
            // goes to 1200, then 1360. The smoothed pair then replaces the live camera.
            s.keptEye[i] += (live.eye[i] - s.keptEye[i]) / 5.0f;
            s.keptTarget[i] += (live.target[i] - s.keptTarget[i]) / 5.0f;
        }
        camSetEyeXyz(s.keptEye[0], s.keptEye[1], s.keptEye[2]);
        camSetTargetXyz(s.keptTarget[0], s.keptTarget[1], s.keptTarget[2]);
    }
    switch (s.sceneStep) {
    case 0:
        s.timer = 0;
        if (s.subMode != 0) {
            s.sceneStep = 3;
            break;
        }
        s.shot = 3;
        mcmBroadcastKept();
        camSetEyeXyz(s.keptEye[0], s.keptEye[1], s.keptEye[2]);
        camSetTargetXyz(s.keptTarget[0], s.keptTarget[1], s.keptTarget[2]);
        camSetFocal(8800.0f);
        gEndFocal = (s.cameraType == 6 || s.cameraType == 7) ? 1960.0f : 1430.0f;
        s.sceneStep = 1;
        break;
    case 1:
        if (++s.timer >= mchRun()->kickoffWait) {
            s.timer = 0;
            s.sceneStep = 2;
        }
        break;
    case 2: {
        const s32 n = evsFramesFor60Hz(90);
        // The share of the gap closed grows with the timer. With n at 90, timer 0 changes nothing,
        // timer 2 takes 8800 to about 8718 and timer 45 closes a quarter of what is left. Such a
        // blend only creeps up on its end value, so the last 20 units go down by 1 per call.
        if (focal < gEndFocal + 20.0f) focal -= 1.0f;
        else focal = (focal * (f32(n) - f32(s.timer) / 2.0f) + gEndFocal * f32(s.timer) / 2.0f) / f32(n);
        camSetFocal(focal);
        s.timer = u16(s.timer + 1);
        // Running out of frames also ends the zoom, so the focal length is set to the exact end
        // value here and the final pose is kept for later calls.
        if (s32(s.timer) >= n || focal <= gEndFocal) {
            s.subMode = 1;
            keepLive();
            camSetFocal(gEndFocal);
            s.sceneStep = 255;
        }
        break;
    }
    default: break;
    }
}

void mcmTakerView() {
    MatchCameraSettings& s = S();
    camSetFocal(1430.0f);
    const MatchActor* t = taker();
    if ((t->setPieceFlag && situation() == 1) || setPieceOver()) s.subMode = 3;
    if (s.subMode == 3 || s.subMode == 2) {
        releaseSetupLocks();
        s.shot = 3;
        const u8 before = s.mode;
        mcmRequestMode(8);
        if (s.mode != before) {
            s.shot = 3;
            mcmBroadcastSnap();
            mcmUpdate();
        }
        return;
    }
    if (s.subMode == 1) {
        // Distances behind the ball for target and eye, then the target height. The defaults aim
        // at the ball itself from 5632 back; restart kind 2 moves both points further back.
        f32 tb = 0.0f, eb = 5632.0f, ty = -320.0f;
        if (situation() == 1) {
            if (t->restartKind == 2) tb = 2048.0f, eb = 6656.0f, ty = -448.0f;
            else if (gmoTakerLongFlag()) eb = 7168.0f;
        }
        const Ball b = ball();
        const f32 a = takerAngle();
        camSetTargetXyz(b.x - tb * std::sin(a), ty, b.z - tb * std::cos(a));
        camSetEyeXyz(b.x - eb * std::sin(a), -1024.0f, b.z - eb * std::cos(a));
        // Reads the live eye, so it has to follow the camera setters, and keepLive comes after it
        // to store the corrected position.
        mcmStadiumBounds(1);
    }
    keepLive();
}

void mcmRestartView(int kind) {
    MatchCameraSettings& s = S();
    if (kind == 0) {
        mcmKickoffZoom();
        return;
    }
    const MatchActor* t = taker();
    const Ball b = ball();
    if (kind == 1) {
        if (s.subMode == 2) {
            mcmFixedViewReset(0);
            handOverTo8();
            return;
        }
        u16 h = t->kickDir;
        if (t->setPieceFlag) {
            // A markerX of 32767 means no marker is set, and the ball then supplies both
            // coordinates; markerZ is not tested on its own.
            const f32 ax = mchRun()->markerX == 32767 ? b.x : f32(mchRun()->markerX);
            const f32 az = mchRun()->markerX == 32767 ? b.z : f32(mchRun()->markerZ);
            const u16 h0 = gmoAngleBetween(balGet(), ax, az, 0.0f, 0.0f);
            const u16 h1 = gmoAngleBetween(balGet(), ax, az, ax, 0.0f);
            h = gmoAngleApproach(h0, h1, 1024);
        }
        const f32 a = angleRad(u32(h) + 16384);
        camSetTargetXyz(b.x, -345.0f, b.z);
        camSetEyeXyz(b.x - 3340.0f * std::sin(a), -600.0f, b.z - 3340.0f * std::cos(a));
        camSetFocal(1127.5f);
        releaseSetupLocks();
        return;
    }
    if (t->setPieceFlag || s.subMode == 2) {
        mcmFixedViewReset(0);
        handOverTo8();
        return;
    }
    // Picks the end and the side from the ball's position; a coordinate of exactly 0 counts as
    // positive.
    const f32 sx = b.x < 0.0f ? -1.0f : 1.0f, sz = b.z < 0.0f ? -1.0f : 1.0f;
    const f32 a = takerAngle();
    CameraPair p;
    p.target[0] = 12057.0f * sx + 1024.0f * std::sin(a), p.target[1] = -364.0f,
    p.target[2] = 2344.0f * sz + 1024.0f * std::cos(a);
    p.eye[0] = 12057.0f * sx - 3008.0f * std::sin(a), p.eye[1] = -360.0f, p.eye[2] = 2344.0f * sz - 3008.0f * std::cos(a);
    // Writes the settled pose first. It stands as it is once the opening frames are used up or
    // subMode is 1; otherwise the eased pose below replaces it.
    writeLive(&p);
    const u32 N = gwbGet()->frameMode == 1 ? 75 : 90;
    if (gGoalKickFrames < N && s.subMode != 1) {
        ++gGoalKickFrames;
        // The offset fades with the square of the remaining time. With N at 90, frame 45 gives q
        // 0.5 and f 0.25, so the 500-unit offsets are down to 125, and frame 90 gives 0.
        const f32 q = 1.0f - f32(gGoalKickFrames) / f32(N), f = q * q;
        p.target[1] -= 500.0f * f;
        if (t->restartWord2) {
            // These blends amount to shifts of 300 * f and 200 * f in opposite z directions, which
            // vanish as the ease ends.
            p.target[2] = f * (p.target[2] - 300.0f * sz) + (1.0f - f) * p.target[2];
            p.eye[2] = f * (p.eye[2] + 200.0f * sz) + (1.0f - f) * p.eye[2];
        }
        camSetTargetXyz(p.target[0], p.target[1], p.target[2]);
        const f32 dx = p.eye[0] - p.target[0], dz = p.eye[2] - p.target[2];
        const f32 len = std::sqrt(dx * dx + dz * dz);
        if (len > 0.0f) p.eye[0] += 500.0f * f * dx / len, p.eye[2] += 500.0f * f * dz / len;
        camSetEyeXyz(p.eye[0], p.eye[1], p.eye[2]);
    }
}

void mcmStadiumBounds(int inner) {
    const f32 lim[2] = {inner ? 9113.0f : 10521.0f, inner ? 13849.0f : 15257.0f};   // z, x
    f32 e[3];
    liveEye(e);
    f32 most = 0.0f;
    bool moved = false;
    const int axes[2] = {2, 0};
    for (int k = 0; k < 2; ++k) {
        f32& v = e[axes[k]];
        const f32 l = lim[k];
        if (std::fabs(v) <= l) continue;
        // A soft limit: the further out the eye is, the more it is drawn to a point 2048 beyond
        // the limit. With the limit at 9113 and z at 12113, ex is 750 and z becomes 11399; from
        // 4000 past the limit onward the eye lands exactly on that point. The height then shifts
        // by half the larger ex.
        const f32 ex = std::min((std::fabs(v) - l) / 4.0f, 1000.0f);
        const f32 sign = v < 0.0f ? -1.0f : 1.0f;
        v = (v * (1000.0f - ex) + ex * (l + 2048.0f) * sign) / 1000.0f;
        most = std::max(most, ex);
        moved = true;
    }
    if (moved) e[1] += most / 2.0f;
    camSetEyeXyz(e[0], e[1], e[2]);
}

void mcmEventScene() {
    MatchCameraSettings& s = S();
    if (mcmFollowEventFlag()) {
        mcmFollowUpdate();
        return;
    }
    EvsState* e = evsState();
    if (s.sceneStep == 0) {
        evsReset();
        const u32 fps = gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30;
        // Frames divided by the frame rate give seconds, so 150 frames at 30 make 5. A rate of 0
        // is read as 30.
        evsSetMaxShotTime(f32(gmoSceneTime()) / f32(fps));
        const EventScript* root = evsScriptByName("TmupTSC_Sel00");
        evsSetScript(root);
        const u8 side = gmoSceneSide();
        for (int i = 0; i < 2; ++i) {
            const u8 k = gmoSceneActorKind(i);
            // One actor of kind 4 to 6 is enough to lock all characters, and the break keeps this
            // from running twice.
            if (k < 4 || k > 6) continue;
            evsSetDefaultFlags(0x2000);
            for (u32 a = 0; a < u32(kActorCount); ++a) {
                const u32 ch = actor(a)->controller->character;
                chrCallHandler(ch, 2);
                chrSetSetupLock(ch, 1);
            }
            gLocksHeld = true;
            break;
        }
        u8* table = gmoSceneSideTable(side ? 1 : 0);
        if (u8* other = gmoSceneSideTable(side ? 0 : 1)) other[0] = 0;
        // base priorities: the time-up rule list, then the engine's per-actor values
        u8 base[kSubjectCount] = {};
        if (root)
            if (const u8* rules = evsRuleListAfter(evsScriptByName("TmupCSZ_Normal"))) evsApplyPriorityRules(base, rules);
        for (u32 a = 0; a < kSubjectCount; ++a) {
            if (table && a < u32(kActorCount)) base[a] = u8(base[a] + table[a]);
            evsSetBasePriority(a, base[a]);
            evsSetPriority(a, base[a]);
        }
        evsSetExcludedMask(0x1f800000u);
        s.sceneFlag = 0;
        s.sceneStep = 1;
    }
    const f32 fps = f32(gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30);
    u32 mask = evsGetExcludedMask();
    for (u32 i = 0; i < u32(kActorCount); ++i) {
        const MatchActor* a = actor(i);
        f32 pos[4], vx, vz;
        actorPos(a, pos);
        actorVel(a, vx, vz);
        // Blends 40 percent base priority with 60 percent current weight, so 100 and 50 give 70.
        // Actors beyond z 5237.4 get 0.
        const s32 w = pos[2] > 5237.4f ? 0 : s32(f32(e->basePriority[i]) * 0.4f + f32(gmoSceneActorWeight(i)) * 0.6f);
        evsSetPriority(i, u8(w));
        // Projects the position 2.5 seconds ahead from a per-frame velocity: 10 units a frame at
        // 30 frames a second adds 750. An actor heading out of the area is excluded, and since
        // this loop only adds bits it does not bring one back. The id test keeps the shift inside
        // 32 bits.
        const f32 fx = pos[0] + vx * fps * 2.5f, fz = pos[2] + vz * fps * 2.5f;
        if ((i == 0 || !a->controller->active || std::fabs(fx) > 13465.0f || std::fabs(fz) > 8729.0f) && a->id < 32)
            mask |= 1u << a->id;
    }
    evsSetExcludedMask(mask);
    evsFrame();
    // The locks taken during setup last through the first shot and are dropped once, when the shot
    // count passes one.
    if (gLocksHeld && e->shotCount > 1) {
        releaseSetupLocks();
        gLocksHeld = false;
    }
}

void mcmStadiumShots() {
    MatchCameraSettings& s = S();
    if (s.subMode > 4) return;   // a sub-mode from a peer that names no variant
    // subMode 1 to 4 selects variant 0 to 3, and 0 also means variant 3, the one that runs looped.
    const int variant = s.subMode == 0 ? 3 : s.subMode - 1;
    if (s.sceneStep == 0) {
        stsShotLoad(variant);
        stsShotStart();
        s.sceneStep = 1;
    } else if (s.sceneStep == 1) {
        s.sceneDone = u8(variant == 3 ? stsShotFrameLooped() : stsShotFrameCounted());
    } else {
        s.sceneStep = 0;
    }
}
