// The broadcast camera: side and end views that follow the ball with lead,
// smoothing and the flight framing, and the user's focus lock.
#include "gfx3d/fade.h"
#include "matchview/camera_inputs.h"
#include "football/user_data.h"
#include "screens/setup/setup_submode.h"
#include "runtime/game_work.h"

#include <algorithm>

using namespace mcam;

namespace {

// Indexed by camera type: 0 to 5 and 8 feed sideView, 9 to 11 endView, while 6 and 7 are drawn by
// mcmFixedView and use their entry for the focus lock. Types 12 and 13 have no entry, so an
// unchecked type must go through mcmTypeRecord, which returns null for them.
constexpr CameraTypeRecord kTypes[12] = {
    {256, -142, 0, -2432, 7417, -8448, 7168, 13056, 144},
    {496, -128, 0, -3835, 9439, -8960, 7168, 12544, 144},
    {656, -100, 0, -5800, 12426, -6400, 6656, 12544, 132},
    {656, -100, 0, -6735, 15894, -5888, 5632, 11776, 132},
    {656, -224, 0, -23552, 16512, -5888, 6656, 11008, 128},
    {656, -128, 0, -3835, 12907, -6144, 5632, 12288, 144},
    {0, -196, 0, -4608, 21376, -6144, 8192, 11520, 144},
    {0, -196, 0, -4608, 21376, -6144, 8192, 13056, 144},
    {416, -228, 0, -2151, 7417, -6656, 8192, 13056, 112},
    {0, 0, -7320, -1894, 0, -8192, 8292, 10831, 49152},
    {0, 100, -10017, -2642, 0, -7936, 7936, 9954, 65535},
    {0, 100, -13485, -4069, 0, -7408, 7408, 9040, 65535},
};

// One-shot request: mcmBroadcastSnap sets it, and the next mcmBroadcastCompute clears it and skips
// smoothing.
u32 gSnap = 0;

MatchCameraSettings& S() { return *mcmSettings(); }

struct Goal {
    f32 x, z;
};

void clampGoal(const CameraTypeRecord& t, Goal& g) {
    g.x = clampf(g.x, -f32(t.maxTargetX), f32(t.maxTargetX));
    g.z = clampf(g.z, f32(t.minTargetZ), f32(t.maxTargetZ));
}

// The eye covers only part of the target's way along x: a divisor of 256 gives half of it. Zoom
// raises the divisor, so the camera stays nearer the middle and turns more.
void sideGoal(const CameraTypeRecord& t, f32 x, f32 z, u32 zoomAdd, CameraPair* p) {
    p->target[0] = x, p->target[1] = t.targetHeight, p->target[2] = z;
    p->eye[0] = x * 128.0f / f32(u32(t.eyeXDivisor) + zoomAdd);
    p->eye[1] = t.eyeHeight;
    p->eye[2] = z + f32(t.eyeOffsetZ);
}

void endGoal(const CameraTypeRecord& t, f32 x, f32 z, CameraPair* p) {
    p->target[0] = x, p->target[1] = t.targetHeight, p->target[2] = z;
    p->eye[0] = x + f32(t.endEyeOffsetX), p->eye[1] = t.eyeHeight, p->eye[2] = z;
}

void smoothPair(CameraPair* p, const CameraPair& goal, const CameraPair& old, f32 w) {
    for (int i = 0; i < 3; ++i) {
        p->eye[i] = smooth(goal.eye[i], old.eye[i], w);
        p->target[i] = smooth(goal.target[i], old.target[i], w);
    }
}

f32 takerSideFactor() { return sideFactor(taker()); }

Goal situationPoint(u32 actor) {
    Goal g{};
    gmoSituationPoint(&g.x, &g.z, actor);
    return g;
}

void moveLead(const CameraTypeRecord& t, u8 actorId) { mcam::moveLead(t.leadDistance, actorId); }

// Chooses a goal by shot: 3 frames the situation point or the ball, 1 a ball on its way to a
// predicted landing, 0 open play; other values leave the pair alone. Shot 3 smooths from the pair
// passed in, the others from live, which matters in mcmBroadcastKept, where the two can differ.
void sideView(const CameraTypeRecord& t, CameraPair* p, bool smoothed, u32 zoomAdd, const CameraPair& live) {
    MatchCameraSettings& s = S();
    camSetFocal(1430.0f);
    s.viewAngle = 16384;
    const Ball b = ball();
    if (s.shot == 3) {
        s.smoothWeight = 20.0f;
        Goal g;
        const u8 sit = situation();
        if ((sit == 6 || sit == 2) && situationActive()) {
            s.leadOffset = s16(takerSideFactor() * t.leadDistance);
            g = situationPoint(mchRun()->setPieceTaker);
            g.x += s.leadOffset;
        } else if (sit == 7) {
            g = {b.x, b.z};
        } else {
            s.leadOffset = s16(takerSideFactor() * t.leadDistance);
            g = {b.x + s.leadOffset, b.z};
        }
        clampGoal(t, g);
        CameraPair goal;
        sideGoal(t, g.x, g.z, zoomAdd, &goal);
        const bool direct = (sit == 6 || sit == 7 || sit == 2) && situationActive();
        if (direct || !smoothed) {
            *p = goal;
            if (direct) s.flightRise = 0;
        } else {
            const CameraPair old = *p;
            smoothPair(p, goal, old, 5.0f);
        }
        return;
    }
    if (s.shot == 1) {
        if (s.holdFrames != 0) {
            s.flightRise = 0;
            s.smoothWeight = 20.0f / ff();
            return;
        }
        // Without a landing point the shot falls back to open play, but that branch takes over
        // only on the next call, so this frame keeps its pair.
        if (!landingPredicted()) {
            s.shot = 0;
            return;
        }
        // Along x the ball counts 8 parts to 2, along z both count the same: with ball plus lead
        // at 1000 and the landing at 6000, x becomes 2000.
        Goal g{((b.x + s.leadOffset) * 8.0f + landingX() * 2.0f) / 10.0f, (b.z + landingZ()) / 2.0f};
        // Heights grow negative upwards, so min picks the higher point: a ball at -1000 gives -200
        // and beats a target height of -128.
        const f32 gy = std::min(b.y * 0.2f, f32(t.targetHeight));
        clampGoal(t, g);
        s.smoothWeight = 10.0f / ff();
        // The ball's screen position and the limits are both in screen pixels.
        const f32 sx = ballScreenX();
        // For types 0 and 1 the eye's z offset grows only while the ball is outside the limits,
        // and returns to 0 as soon as it is back. ballScreenX gives -1 for a ball behind the
        // camera, which counts as outside.
        if (s.cameraType > 1 || paused() || (sx >= 128.0f && sx <= 512.0f)) s.flightRise = 0;
        else if (s.flightRise < 2048) s.flightRise = s16(s.flightRise + ff() * 64.0f);
        if (!smoothed) {
            const f32 gx = std::trunc(g.x), gz = std::trunc(g.z);
            p->target[0] = gx, p->target[1] = gy, p->target[2] = gz;
            p->eye[0] = std::trunc(gx * 128.0f / f32(u32(t.eyeXDivisor) + zoomAdd));
            p->eye[1] = t.eyeHeight;
            p->eye[2] = gz + f32(t.eyeOffsetZ) + f32(s.flightRise);
        } else {
            const f32 w = s.smoothWeight;
            p->target[0] = smooth(g.x, live.target[0], w);
            p->target[1] = smooth(gy, live.target[1], 7.0f);
            p->target[2] = smooth(g.z, live.target[2], w);
            p->eye[0] = smooth(g.x * 128.0f / f32(u32(t.eyeXDivisor) + zoomAdd), live.eye[0], w);
            p->eye[1] = smooth(f32(t.eyeHeight), live.eye[1], 13.0f);
            p->eye[2] = smooth(g.z + f32(t.eyeOffsetZ) + f32(s.flightRise), live.eye[2], w);
        }
        // A soft limit: one pass removes a sixth of the excess, so 20144 becomes 19944 rather than
        // jumping to 18944.
        if (s.cameraType <= 1) {
            if (p->eye[2] > 18944.0f) p->eye[2] = (p->eye[2] * 5.0f + 18944.0f) / 6.0f;
            else if (p->eye[2] < -18944.0f) p->eye[2] = (p->eye[2] * 5.0f - 18944.0f) / 6.0f;
        }
        return;
    }
    if (s.shot != 0) return;
    // open play
    const bool marks = gwbGameMode() == 5 && mstSubModeIs4();
    // In game mode 5 with the sub mode test true, the lead follows the marked player instead of
    // the last one to touch the ball, and it stays put outside normal play.
    if (!paused()) {
        if (!marks) moveLead(t, lastTouchActor());
        else if (normalPlay()) moveLead(t, markedActor());
    }
    Goal g;
    const u8 marked = markedActor();
    if (specialSituation()) {
        s.leadOffset = s16(takerSideFactor() * t.leadDistance);
        g = situationPoint(mchRun()->setPieceTaker);
        g.x += s.leadOffset;
    } else if (marked == 0 || s.holdFrames != 0 || touchKind() == 5) {
        g = {b.x + s.leadOffset, b.z};
    } else {
        const MatchActor* a = actor(marked);
        f32 pos[4], vx, vz;
        actorPos(a, pos);
        actorVel(a, vx, vz);
        f32 d = 0.0f;
        if (normalPlay()) {
            // The distance is taken to where the player would be after eight steps of his
            // velocity, so a ball he is running onto counts as near.
            const f32 dx = b.x - (pos[0] + vx * 8.0f), dz = b.z - (pos[2] + vz * 8.0f);
            d = std::sqrt(dx * dx + dz * dz);
        }
        if (d < 512.0f) {
            g = {pos[0] + s.leadOffset, pos[2]};
        } else {
            // The blend meets both neighbours without a jump: at 512 k is 10 and the goal is all
            // player, at 896 it is 5 and halfway, and from 1280 on it is 0 and all ball.
            const f32 k = d <= 1280.0f ? (1280.0f - d) / 76.8f : 0.0f;
            g = {(pos[0] * k + b.x * (10.0f - k)) / 10.0f + s.leadOffset, (pos[2] * k + b.z * (10.0f - k)) / 10.0f};
        }
    }
    clampGoal(t, g);
    f32 w = (s.holdFrames == 0 ? 14.0f : 18.0f) / ff();
    // A larger weight left by another shot runs down by ff() a frame instead of dropping: with
    // ff() at 1 and no hold, 20 goes to 19, 18 and so on to 15, then 14.
    if (s.smoothWeight > w + ff()) w = s.smoothWeight - ff();
    const u8 sit = situation();
    // The target's z stays where the pair has it until such a situation becomes active; x still
    // follows.
    if (normalPlay() && (sit == 3 || sit == 6) && !situationActive()) g.z = p->target[2];
    else w = std::min(w, 60.0f / ff());
    s.smoothWeight = w;
    CameraPair goal;
    sideGoal(t, g.x, g.z, zoomAdd, &goal);
    if (!smoothed) *p = goal;
    else smoothPair(p, goal, live, w);
}

// Handles the same shots as sideView, but without lead or zoom. Shots 0 and 1 go through place,
// which smooths from live; shot 3 builds its own goal, because it adds the ball's height to the
// target, and smooths from the pair passed in.
void endView(const CameraTypeRecord& t, CameraPair* p, bool smoothed, const CameraPair& live) {
    MatchCameraSettings& s = S();
    camSetFocal(1430.0f);
    s.viewAngle = 0;
    const Ball b = ball();
    auto place = [&](Goal g, const CameraPair& old) {
        clampGoal(t, g);
        CameraPair goal;
        endGoal(t, g.x, g.z, &goal);
        if (!smoothed) *p = goal;
        else smoothPair(p, goal, old, 8.0f);
    };
    if (s.shot == 1) {
        if (s.holdFrames != 0) return;
        if (!landingPredicted()) {
            s.shot = 0;
            return;
        }
        place({(b.x + landingX()) / 2.0f, (b.z + landingZ()) / 2.0f}, live);
    } else if (s.shot == 0) {
        const u8 marked = markedActor();
        Goal g{b.x, b.z};
        // Outside normal play, or with flow value 12 in event phase 0, the marked player is framed
        // ahead of the situation point; the ball is what remains.
        if (((gmoFlowGet(1) == 12 && gmoEventPhase() == 0) || !normalPlay()) && marked != 0) {
            f32 pos[4];
            actorPos(actor(marked), pos);
            g = {pos[0], pos[2]};
        } else if (specialSituation()) {
            g = situationPoint(mchRun()->setPieceTaker);
        }
        place(g, live);
    } else if (s.shot == 3) {
        Goal g{b.x, b.z};
        f32 add = b.y;
        if (specialSituation()) {
            g = situationPoint(mchRun()->setPieceTaker);
            add = 0.0f;
        }
        clampGoal(t, g);
        CameraPair goal;
        goal.target[0] = g.x, goal.target[1] = f32(t.targetHeight) + add, goal.target[2] = g.z;
        goal.eye[0] = g.x + f32(t.endEyeOffsetX), goal.eye[1] = t.eyeHeight, goal.eye[2] = g.z;
        const u8 sit = situation();
        if (((sit == 7 || sit == 2) && situationActive()) || !smoothed) *p = goal;
        else {
            const CameraPair old = *p;
            smoothPair(p, goal, old, 5.0f);
        }
    }
}

}  // namespace

// Moves the offset by at most 24 * ff() a call and stops on the target without overshoot: from 0
// to 256 with ff() at 1 takes eleven calls. Actor 0 is treated like side 0 and leads to the
// positive side.
void mcam::moveLead(s16 leadDistance, u8 actorId) {
    const f32 target = (actorId == 0 || sideOf(actorId) == 0) ? f32(leadDistance) : -f32(leadDistance);
    const f32 step = ff() * 24.0f;
    f32 v = S().leadOffset;
    if (v < target) v = std::min(v + step, target);
    else v = std::max(v - step, target);
    S().leadOffset = s16(v);
}

const CameraTypeRecord* mcmTypeRecord(u32 type) { return type < 12 ? &kTypes[type] : nullptr; }
int mcmSnapPending() { return gSnap ? 1 : 0; }

// Through the live camera as a pinhole: the focal distance is the screen
// distance in pixels of the 480 x 272 screen.
f32 mcam::ballScreenX() {
    const Ball b = ball();
    f32 e[3], t[3];
    liveEye(e);
    liveTarget(t);
    f32 f[3] = {t[0] - e[0], t[1] - e[1], t[2] - e[2]};
    const f32 fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (fl == 0.0f) return 240.0f;
    for (f32& v : f) v /= fl;
    // right = forward x up, with up (0, -1, 0) in match space
    f32 r[3] = {f[2], 0.0f, -f[0]};
    const f32 rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
    if (rl == 0.0f) return 240.0f;
    r[0] /= rl, r[2] /= rl;
    const f32 d[3] = {b.x - e[0], b.y - e[1], b.z - e[2]};
    const f32 z = d[0] * f[0] + d[1] * f[1] + d[2] * f[2];
    // A ball level with or behind the eye has no place on the screen, and dividing by its depth
    // would mirror it or fail.
    if (z <= 0.0f) return -1.0f;
    // With focal 1430 and depth 1430, a ball 100 to the right lands at 240 + 100 = 340.
    return 240.0f + camGetFocal() * (d[0] * r[0] + d[2] * r[2]) / z;
}

// The order matters: the live camera is read before a view runs, and the hold is counted down
// first, so a hold of 1 no longer holds in this call. The focus lock comes last because it
// overwrites what the view produced.
void mcmBroadcastCompute(CameraPair* pair) {
    MatchCameraSettings& s = S();
    const u32 zoomAdd = (s.cameraType == 4 || s.cameraType == 5) ? 0 : u32(s.zoomLevel) * 16;
    bool smoothed;
    if (gSnap) {
        gSnap = 0;
        smoothed = false;
    } else {
        const u8 sit = situation();
        // Until the fade-in ends in these situations, smoothing is off and the camera sits on its
        // goal instead of gliding there in view.
        const bool held = (sit == 1 || sit == 2 || sit == 3 || sit == 6) && normalPlay() && gmoFlowGet(1) == 14 &&
                          gmoFlowGet(2) == 16 && !fadeInFinished();
        smoothed = !paused() && !held;
    }
    if (mcmFixedViewState() == 3) nearFar();
    CameraPair live;
    readLive(&live);
    if (s.holdFrames != 0) s.holdFrames--;
    const u8 type = s.cameraType;
    if (type <= 5 || type == 8) sideView(kTypes[type], pair, smoothed, zoomAdd, live);
    else if (type == 6 || type == 7) mcmFixedView(pair, smoothed);
    else if (type <= 11) endView(kTypes[type], pair, smoothed, live);
    else if (type == 12) mcmPlayerView(pair, smoothed);
    else if (type == 13) mcmGoalViewSide(pair, smoothed);
    if (s.focusUser != kFocusNone && normalPlay()) mcmUserFocus(zoomAdd, pair);
}

void mcmBroadcastLive() {
    CameraPair p;
    readLive(&p);
    mcmBroadcastCompute(&p);
    writeLive(&p);
}

// Runs the same step on a stored pair without writing it to the live camera. The settings that the
// step changes, such as lead, weight and hold, are still shared with the live one.
void mcmBroadcastKept() {
    MatchCameraSettings& s = S();
    CameraPair p;
    for (int i = 0; i < 3; ++i) p.eye[i] = s.keptEye[i], p.target[i] = s.keptTarget[i];
    mcmBroadcastCompute(&p);
    for (int i = 0; i < 3; ++i) s.keptEye[i] = p.eye[i], s.keptTarget[i] = p.target[i];
}

void mcmBroadcastSnap() {
    MatchCameraSettings& s = S();
    // Types without a record (12, 13 and any value from the card above 11) lead by 0.
    const CameraTypeRecord* t = mcmTypeRecord(s.cameraType);
    const s16 lead = t ? t->leadDistance : 0;
    const u8 last = lastTouchActor();
    // The lead jumps to its final value here, where moveLead could need many frames; with the hold
    // cleared and gSnap set, the camera can arrive in one call.
    s.leadOffset = s16(last != 0 && sideOf(last) == 1 ? -lead : lead);
    s.holdFrames = 0;
    gSnap = 1;
    mcmBroadcastLive();
}

void mcmUserFocus(u32 zoomAdd, CameraPair* pair) {
    MatchCameraSettings& s = S();
    int found = -1;
    for (int u = 0; u < kMatchUsers; ++u)
        if (mchUser(u)->userNo == s.focusUser) {
            found = u;
            break;
        }
    auto reset = [&] {
        // Clears the running lock and the stored setting alike, and does so before mcmUpdate,
        // which therefore starts with no lock set.
        s.focusUser = kFocusNone;
        if (DbUserSettings* us = dbUserDataSettings()) reinterpret_cast<u8*>(us)[7] = u8(kFocusNone);
    };
    if (found < 0) {
        reset();
        mcmUpdate();
        return;
    }
    const u8 a = mchGetUserActor(found);
    if (a == 255) {
        reset();
        if (s.mode != 1) mcmUpdate();
        return;
    }
    mcmFocusActor(a, pair, zoomAdd);
}

// Overwrites the pair without smoothing. Types 6 and 7 get a new target only and keep the eye
// their view chose; types 9 to 11 aim at height 0 rather than at the record's target height.
void mcmFocusActor(u32 id, CameraPair* pair, u32 zoomAdd) {
    MatchCameraSettings& s = S();
    const CameraTypeRecord* t = mcmTypeRecord(s.cameraType);
    if (!t) return;   // types 12 and 13 (and unknown ones) are not clamped or locked
    f32 pos[4];
    actorPos(actor(id), pos);
    Goal g{pos[0], pos[2]};
    clampGoal(*t, g);
    const u8 type = s.cameraType;
    if (type <= 5 || type == 8) {
        sideGoal(*t, g.x, g.z, zoomAdd, pair);
        s.viewAngle = 16384;
    } else if (type == 6 || type == 7) {
        pair->target[0] = g.x, pair->target[1] = t->targetHeight, pair->target[2] = g.z;
    } else {
        s.viewAngle = 0;
        pair->target[0] = g.x, pair->target[1] = 0.0f, pair->target[2] = g.z;
        pair->eye[0] = g.x + f32(t->endEyeOffsetX), pair->eye[1] = t->eyeHeight, pair->eye[2] = g.z;
    }
}
