// What the match camera reads of the match, the live 3D camera and the match
// engine, gathered in one place for its views.
#pragma once

#include "console/types.h"
#include "football/match_conditions.h"
#include "gfx3d/camera.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "match/match_users.h"
#include "match/user_actors.h"
#include "matchview/match_camera.h"
#include "matchview/motion.h"
#include "overlays/game/game.h"

#include <cmath>

namespace mcam {

inline constexpr f32 kPi = 3.14159265358979f;
inline constexpr f32 kHalfPi = kPi / 2.0f;

inline f32 ff() { return motFrameFactor(); }
// 16-bit angles as the camera turns them into radians (3.1415, not pi).
inline f32 angleRad(u32 a) { return f32(a) * 3.1415f / 32768.0f; }
inline f32 wrapPi(f32 a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
}
inline f32 clamp01(f32 v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }
inline f32 clampf(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }
inline f32 smooth(f32 goal, f32 old, f32 w) { return (goal + old * w) / (w + 1.0f); }

struct Ball {
    f32 x, y, z;
};
inline Ball ball() {
    f32 p[3];
    mchGetBallPos(p);
    return {p[0], p[1], p[2]};
}
inline u32 touchKind() { return balGet()->touchKind; }
inline u8 situation() { return mchRun()->situation; }
inline bool landingPredicted() { return mchRun()->landingX != 32767; }
inline f32 landingX() { return f32(mchRun()->landingX); }
inline f32 landingZ() { return f32(mchRun()->landingZ); }
inline bool paused() { return mchGetPauseState() != 0; }
inline bool poseOverride() { return mchIsPoseOverride() != 0; }
inline bool replay() { return gmoReplayActive() != 0; }
inline bool normalPlay() { return !replay() && !poseOverride(); }

inline MatchActor* actor(u32 id) { return mchActor(id); }
inline u8 lastTouchActor() { return mchRun()->lastToucher; }
inline u8 markedActor() { return mchRun()->markedActor; }
inline MatchActor* taker() { return mchActor(mchRun()->setPieceTaker); }
inline void actorPos(const MatchActor* a, f32 out[4]) { mchGetActorPos(a, out); }
// Velocity per logic frame, built from the engine's polar helpers.
inline void actorVel(const MatchActor* a, f32& vx, f32& vz) {
    const u16 d = mchGetActorRunDir(a);
    vx = ff() * f32(gmoPolarX(d, a->runSpeed)) / 256.0f;
    vz = ff() * f32(gmoPolarZ(d, a->runSpeed)) / 256.0f;
}
inline f32 sideFactor(const MatchActor* a) { return f32(a->sideFactor); }
inline u8 sideOf(u32 id) { return mchActor(id)->side; }

// The situation byte is set and the engine's situation-active byte too.
inline bool situationActive() {
    const u8* r = gmoMatchStateRecord();
    return r && r[0] != 0;
}
inline bool setPieceOver() {
    const u8* r = gmoMatchStateRecord();
    return r && r[1] != 0;
}
// Match situations 6 or 2 framed by the engine's situation point.
inline bool specialSituation() {
    const u8 s = situation();
    return (s == 6 || s == 2) && normalPlay() && gmoFlowGet(1) == 14 && gmoFlowGet(2) == 16;
}

// The first match user whose kind equals `kind` and who controls an actor.
inline s32 userWithActor(u32 kind) {
    for (int u = 0; u < kMatchUsers; ++u) {
        const MatchUser* m = mchUser(u);
        if (m && m->userNo == kind && mchGetUserActor(u) != 255) return u;
    }
    return -1;
}

inline void liveEye(f32 out[3]) {
    Vec4 v;
    camGetEye(&v);
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}
inline void liveTarget(f32 out[3]) {
    Vec4 v;
    camGetTarget(&v);
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}
inline void readLive(CameraPair* p) {
    liveEye(p->eye);
    liveTarget(p->target);
}
inline void writeLive(const CameraPair* p) {
    camSetEyeXyz(p->eye[0], p->eye[1], p->eye[2]);
    camSetTargetXyz(p->target[0], p->target[1], p->target[2]);
}
inline void nearFar() { camSetNearFar(50.0f, 16000.0f); }

void goalKickCounterReset();   // mode 7's frame counter, on entering it
void releaseSetupLocks();
// The broadcast lead moves by ff x 24 towards +-leadDistance by the actor's side.
void moveLead(s16 leadDistance, u8 actorId);
// The ball's projected horizontal position in screen pixels (0 at the left edge).
f32 ballScreenX();

}  // namespace mcam
