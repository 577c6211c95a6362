/*
 * Holds the match's shared records and the accessors other match code reads them through. The
 * actors with their motion controllers, and the ball, are made at the first call and given their
 * start values again whenever a marker field reads zero, so callers go through mchActors and
 * balGet rather than keep setup of their own. The ball-play values live inside the run state.
 * While the pose override is set, the position and direction getters ask the game overlay instead
 * of the records.
 */
#include "match/match_actors.h"

#include "console/memory.h"
#include "gfx3d/view.h"
#include "overlays/game/game.h"
#include "players/model_hooks.h"
#include "players/motion.h"
#include "stadium/scene_settings.h"

#include <cstring>

namespace {

MatchActor* gActors = nullptr;
BallState* gBall = nullptr;

MotionController* gControllers = nullptr;

}  // namespace

// The records are bound again after console memory was cleared.
MatchActor* mchActors() {
    if (!gActors) {
        gActors = static_cast<MatchActor*>(mem::staticAlloc(sizeof(MatchActor) * kActorCount));
        gControllers = static_cast<MotionController*>(mem::staticAlloc(sizeof(MotionController) * kActorCount));
    }
    // Actor 0's null controller stands for the whole array: all 23 records are bound in one go,
    // and a null controller in another record alone is not noticed here.
    if (gActors[0].controller.isNull()) {
        MotionController* ctl = gControllers;
        for (int i = 0; i < kActorCount; ++i) {
            motInit(&ctl[i]);
            gActors[i].id = u8(i);
            gActors[i].controller.set(&ctl[i]);
        }
    }
    return gActors;
}

// The id is folded into range, so the result lies inside the array: 30 gives actor 7.
MatchActor* mchActor(u32 id) { return &mchActors()[mchActorIndex(id)]; }

BallState* balGet() {
    if (!gBall) gBall = mem::staticRecord<BallState>();
    const f32* q = gBall->orient;
    // Four zeros are no rotation, so they mark a cleared record. Setting w to 1 gives the identity
    // and also keeps later calls from writing these start values again.
    if (q[0] == 0.0f && q[1] == 0.0f && q[2] == 0.0f && q[3] == 0.0f) {
        gBall->rollDamping = 80.0f;
        gBall->orient[3] = 1.0f;
        gBall->contactPart = 255;
    }
    return gBall;
}

MatchRunState* mchRun() { return &gwbGet()->run; }
// The run state keeps these as raw bytes; the size check beside BallPlayValues keeps the two
// layouts equally large.
BallPlayValues* mchBallPlay() { return reinterpret_cast<BallPlayValues*>(gwbGet()->run.ballPlay); }

// A host byte: the match initialisation leaves it as it was.
namespace { u8 gPoseOverride = 0; }
u8 mchIsPoseOverride() { return gPoseOverride; }
void mchSetPoseOverride(u8 v) { gPoseOverride = v; }

u16 mchGetActorJointHeading(const MatchActor* a, u32 joint) {
    f32 m[16];
    if (!pmdGetJointMatrix(a->id, joint, m)) return a->facing;
    // (0, 0, 1, 0) through the row-major matrix: its third row
    const f32 vx = m[8], vz = m[10];
    // An axis with no horizontal part has no heading, so the actor's facing stands in, as it does
    // when no matrix is available.
    if (vx == 0.0f && vz == 0.0f) return a->facing;
    // Radians become units of 65536 to the turn. Going through s64 lets a negative angle wrap:
    // minus a quarter turn is -16384, which becomes 49152.
    const f32 t = mthAtan2Fast(-vz, -vx) * 32768.0f / 3.14159265f;
    const u16 h = u16(u32(s64(t)));
    // The u16 cast wraps the sum past a full turn: 60000 + 10000 gives 4464.
    return mchIsPoseOverride() ? h : u16(h + a->facing);
}

u16 mchGetActorRunDir(const MatchActor* a) { return mchIsPoseOverride() ? gmoPoseActorDir(a->id) : a->runDir; }
u16 mchGetActorAngle(const MatchActor* a) { return mchIsPoseOverride() ? gmoPoseActorAngle(a->id) : a->facing; }

void mchGetActorPos(const MatchActor* a, f32 out[4]) {
    if (mchIsPoseOverride()) gmoPoseActorPos(a->id, out);
    else std::memcpy(out, a->pos, sizeof a->pos);
}

void mchGetBallPos(f32 out[3]) {
    if (mchIsPoseOverride()) {
        gmoPoseBallPos(out);
        return;
    }
    const BallState* b = balGet();
    out[0] = b->x;
    out[1] = b->y;
    out[2] = b->z;
}

int balIsRaining() { return mchBallPlay()->conditionWord & 1; }

void balUpdateRainFlag() {
    BallPlayValues* v = mchBallPlay();
    // Clearing first lets the flag drop once the rain stops; the other bits of the byte go with
    // it.
    v->conditionWord = 0;
    if (stsIsRainOnPitch() == 1) v->conditionWord |= 1;
}

// The result is a copy, so a caller can step it freely; the ball changes only when it is handed to
// balSetLiveMotion.
BallMotion balLiveMotion() {
    const BallState* b = balGet();
    BallMotion m{};
    m.spin = b->spin;
    m.speed = b->speed;
    m.vertSpeed = b->vertSpeed;
    m.curveCount = b->curveCount;
    m.curveSide = b->curveSide;
    m.state = b->state;
    m.dir = b->dir;
    m.x = b->x;
    m.y = b->y;
    m.z = b->z;
    return m;
}

// Only the motion fields are written: the previous position, direction and state, and the
// prediction arrays, keep their values.
void balSetLiveMotion(const BallMotion& m) {
    BallState* b = balGet();
    b->spin = m.spin;
    b->speed = m.speed;
    b->vertSpeed = m.vertSpeed;
    b->curveCount = m.curveCount;
    b->curveSide = m.curveSide;
    b->state = m.state;
    b->dir = m.dir;
    b->x = m.x;
    b->y = m.y;
    b->z = m.z;
}
