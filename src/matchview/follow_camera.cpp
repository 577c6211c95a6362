// The follow camera's work record, its resets, the frame driver and the small
// kit the steps share: subjects by id, the view basis and the work flags.
#include "matchview/follow_camera.h"

#include "gfx3d/camera.h"
#include "match/match_actors.h"
#include "matchview/extra_slots.h"
#include "matchview/follow_internal.h"
#include "matchview/match_camera.h"
#include "matchview/motion.h"
#include "overlays/game/game.h"
#include "players/camera_services.h"

#include <cmath>
#include <cstring>

namespace {
// Holds the follow camera's single work record and drives it once per frame. An update reads the
// live camera into the record, runs the shot, subject, framing, shake and lens steps on it, calls
// an optional hook and writes the result back. Resets clear parts of the record between cuts and
// shots. The remaining functions answer questions about subjects by id and convert points between
// world and view space, so that steps elsewhere share the same conventions.
MatchCameraWork gWork;
u32 gFreeze = 0;
u32 gKeepPoses = 0;

// Copies flag bit 1 to the camera's focus switch. Code that changes the flags has to call this, or
// the two disagree.
void mirrorFocus() { camSetFocusOn((gWork.flags >> 1) & 1); }

constexpr f32 kPi = 3.14159265358979f;
}  // namespace

namespace fcam {
V4 gPositions[kFixedCount];
u8 gLastSubject[kFixedCount];
}  // namespace fcam

MatchCameraWork* mcmWork() { return &gWork; }

// Ends running blends and releases the actor buffers unless the keep word is set. Actors without a
// controller are skipped.
void mcmSparePoses() {
    if (gKeepPoses) return;
    for (int i = 0; i < kActorCount; ++i) {
        MotionController* c = mchActor(u32(i))->controller.get();
        if (!c) continue;
        motEndBlend(c);
        chrMarkDirty(c->character);
    }
    mcmActorBuffersFree();
    pmdResetDynamics();
}

void mcmResetWork() {
    // The library pointers and counts are saved across the clearing because they outlive a reset;
    // the hook does not and must be set again. The non-zero defaults have to come after the
    // memset.
    const u32* lib0 = gWork.lib[0];
    const u32* lib1 = gWork.lib[1];
    const u32 n0 = gWork.libCount[0], n1 = gWork.libCount[1];
    std::memset(static_cast<void*>(&gWork), 0, sizeof gWork);
    gWork.lib[0] = lib0, gWork.lib[1] = lib1;
    gWork.libCount[0] = n0, gWork.libCount[1] = n1;
    mcmSetShotOptions(0);
    gWork.framed[0] = gWork.relative[0] = kSubjectNone;
    gWork.framed[1] = gWork.relative[1] = kSubjectNone;
    gWork.framedCount = gWork.relativeCount = 1;
    gWork.pointAngle = 0xC000;
    gWork.offsetMode = 1;
    mcmSparePoses();
    mcmSetFramingTime(0.0f);
    gWork.shake.rate = 0.31f;
    gWork.minFocal = 444.0f;
    gWork.flags = 0;
    camSetFocusOn(0);
    gWork.shot.rate = 1.0f;
    gWork.aperture = 2.0f;
    camSetRoll(0.0f);
    camSetDefaults();
    camSetFocusParam(0);
}

void mcmLoadPresets() {
    for (u32 i = 0; i < kFixedCount; ++i) {
        const FixedCameraEntry* e = mcmFixedCameraEntry(i);
        fcam::gPositions[i] = v4(e->x, e->y, e->z, 0.0f);
        fcam::gLastSubject[i] = 255;
    }
    mcmResetWork();
    // Cleared after the reset, so a keep word set earlier still holds the poses through the
    // mcmResetWork call above.
    gFreeze = 0;
    gKeepPoses = 0;
}

void mcmCutReset() {
    // Zero time also lets one update through a freeze, so a new cut gets its framing before the
    // picture stands still.
    gWork.followTime = 0.0f;
    FramingChannels& c = gWork.channels;
    c.panState = c.zoomState = c.panRequests = c.zoomRequests = 0;
    gWork.shake.state = 0;
    gWork.measured = 0.0f;
    gWork.framedMask = 0;
    mcmSparePoses();
}

// Runs the last three steps of an update on the record alone, without reading the live camera or
// writing to it.
void mcmLensShakeFraming() {
    mcmFramingMotionStep();
    mcmShakeStep();
    mcmLensStep();
}

// Returns what the shot clock reports, or 0 while frozen. The camera is read first so that changes
// made outside the record are picked up, and the hook runs last so that it can still alter the
// values written back.
int mcmFollowUpdate() {
    if (gFreeze && gWork.followTime > 0.0f) {
        camRequestClamp(2);
        return 0;
    }
    fcam::readCamera();
    const int ended = mcmShotClock();
    mcmSubjectStep();
    mcmFramingMotionStep();
    mcmShakeStep();
    mcmLensStep();
    if (gWork.hook) gWork.hook();
    // Advanced after the steps, so on the first frame of a cut they see time 0.
    gWork.followTime += motFrameFactor();
    camSetTargetXyz(gWork.target.x, gWork.target.y, gWork.target.z);
    camSetEyeXyz(gWork.eye.x, gWork.eye.y, gWork.eye.z);
    camSetFocal(gWork.focal);
    // Roll is kept in degrees in the record and in radians by the camera; readCamera converts the
    // other way.
    camSetRoll(gWork.roll * 0.0174533f);
    // Applied after the write-back, since it works on top of the finished camera.
    if ((gWork.flags & kFwOverlayAnim) && (gWork.flags & kFwShotRunning)) {
        camApplyAnimation(&gWork.overlayPlayer, nullptr, 1, 1, 1.0f, gWork.overlayTime, 7);
        gWork.overlayTime += motFrameFactor();
    }
    return ended;
}

void mcmSetKeepPoses(u32 word) { gKeepPoses = word; }
void mcmSetFreeze(u32 word) { gFreeze = word; }
u32 mcmKeepPoses() { return gKeepPoses; }
int mcmFollowOverridesScene() { return 0; }
void mcmSetHook(void (*fn)()) { gWork.hook = fn; }
u32 mcmGetFlags() { return gWork.flags; }
// Replaces the low eight bits and keeps the rest: flags 0x1205 with bits 0x302 become 0x1202.
void mcmSetFlagsLow(u32 bits) {
    gWork.flags = (gWork.flags & ~0xFFu) | (bits & 0xFF);
    mirrorFocus();
}
void mcmClearFlagsLow(u32 bits) {
    gWork.flags &= ~(bits & 0xFF);
    mirrorFocus();
}
void mcmClearFlags(u32 mask) {
    gWork.flags &= ~mask;
    mirrorFocus();
}
void mcmGetEyeBasis(f32 out[3]) {
    out[0] = gWork.basis.origin.x, out[1] = gWork.basis.origin.y, out[2] = gWork.basis.origin.z;
}

// ---- subjects

namespace {
// Directions turn into vectors with the engine's own polar helpers, so that
// the camera's leads agree with what moves on the pitch.
f32 velocityScale() { return 1.0f / motFrameFactor(); }
}  // namespace

// Ids below 23 are actors, 23 to 26 the extra slots, followed by the ball and the free point. An
// unknown id leaves the output untouched, and w is written for the point alone.
void mcmSubjectPos(V4* out, u32 s) {
    if (s < 23) {
        f32 p[4];
        mchGetActorPos(mchActor(s), p);
        out->x = p[0], out->y = p[1], out->z = p[2];
    } else if (s < 27) {
        ExtraSlotView e;
        mcmExtraSlotRead(s - 23, &e);
        out->x = e.pos[0], out->y = e.pos[1], out->z = e.pos[2];
    } else if (s == kSubjectBall) {
        f32 p[3];
        mchGetBallPos(p);
        out->x = p[0], out->y = p[1], out->z = p[2];
    } else if (s == kSubjectPoint) {
        *out = gWork.point;
    }
}

u16 mcmSubjectAngle(u32 s) {
    if (s < 23) return mchActor(s)->facing;
    if (s < 27) {
        ExtraSlotView e;
        mcmExtraSlotRead(s - 23, &e);
        return e.facing;
    }
    if (s == kSubjectBall) return balGet()->dir;
    if (s == kSubjectPoint) return gWork.pointAngle;
    return 0;
}

// Actor and slot movement is divided by the frame factor, the ball's is not. With factor 2, a
// polar value of 512 gives 2 and then 1. Height is 0, and the free point counts as standing still.
void mcmSubjectVelocity(V4* out, u32 s) {
    *out = v4(0, 0, 0, 0);
    if (s < 23) {
        const MatchActor* a = mchActor(s);
        out->x = f32(gmoPolarX(a->runDir, a->runSpeed)) / 256.0f * velocityScale();
        out->z = f32(gmoPolarZ(a->runDir, a->runSpeed)) / 256.0f * velocityScale();
    } else if (s < 27) {
        ExtraSlotView e;
        mcmExtraSlotRead(s - 23, &e);
        out->x = e.vel[0] * velocityScale();
        out->z = e.vel[2] * velocityScale();
    } else if (s == kSubjectBall) {
        const BallState* b = balGet();
        out->x = f32(gmoPolarX(b->dir, b->speed)) / 256.0f;
        out->z = f32(gmoPolarZ(b->dir, b->speed)) / 256.0f;
    }
}

// Gives the stored speed without frame scaling, so it is not the length of mcmSubjectVelocity.
f32 mcmSubjectSpeed(u32 s) {
    if (s < 23) return f32(mchActor(s)->runSpeed);
    if (s < 27) {
        ExtraSlotView e;
        mcmExtraSlotRead(s - 23, &e);
        return f32(e.speed);
    }
    if (s == kSubjectBall) return f32(balGet()->speed);
    return 0.0f;
}

// ---- view basis

void mcmViewBasis(ViewBasis* b, const V4& target, const V4& eye) {
    b->origin = v4(eye.x, eye.y, eye.z, 0.0f);
    V4 d = fcam::sub(target, eye);
    // Coinciding points look along +z, and a vertical view gets a tiny z so that it keeps some
    // heading.
    if (d.x == 0.0f && d.z == 0.0f) {
        if (d.y == 0.0f) d = v4(0, 0, 1);
        else d.z = 0.00001f;
    }
    const f32 len = fcam::len3(d);
    b->forward = fcam::scale(d, 1.0f / len);
    b->forward.w = 0.0f;
    b->origin.w = len;
    const V4 U = v4(0, -1, 0);
    // Removes the part of world up that lies along the view, leaving it perpendicular to forward.
    // A level view keeps up at 0, -1, 0.
    V4 up = fcam::sub(U, fcam::scale(b->forward, fcam::dot3(U, b->forward)));
    const f32 ul = fcam::len3(up);
    b->up = ul < 0.00006f ? U : fcam::scale(up, 1.0f / ul);
    b->up.w = 0.0f;
    b->side = fcam::cross(b->up, b->forward);
}

// Starts from an up vector, which should have unit length because the projection below relies on
// it. Forward is +z made perpendicular to it, and side uses the opposite cross order from
// mcmViewBasis.
void mcmViewBasisFromUp(ViewBasis* b, const V4& v, const V4& origin) {
    b->origin = origin;
    b->origin.w = v.w;
    V4 up = v4(v.x, v.y, v.z);
    if (up.x == 0.0f && up.y == 0.0f) {
        if (up.z == 0.0f) up = v4(0, -1, 0);
        else up.y = -0.00001f;
    }
    b->up = up;
    const V4 R = v4(0, 0, 1);
    V4 f = fcam::sub(R, fcam::scale(up, fcam::dot3(R, up)));
    const f32 fl = fcam::len3(f);
    b->forward = fl < 0.00006f ? R : fcam::scale(f, 1.0f / fl);
    b->forward.w = 0.0f;
    b->side = fcam::cross(b->forward, up);
}

// A w of 1 treats the input as a point; 0 leaves the origin out, which suits directions. The up
// term is negated so that y grows downward in the view as it does in the world.
void mcmWorldToView(const ViewBasis& b, V4* out, const V4& p) {
    const V4 v = v4(p.x - b.origin.x * p.w, p.y - b.origin.y * p.w, p.z - b.origin.z * p.w, p.w - b.origin.w * p.w);
    *out = v4(fcam::dot3(v, b.side), -fcam::dot3(v, b.up), fcam::dot3(v, b.forward), -v.w);
}

// Reverses the rotation of mcmWorldToView for x, y and z and adds the origin scaled by w.
void mcmViewToWorld(const ViewBasis& b, V4* out, const V4& v) {
    out->x = b.side.x * v.x - b.up.x * v.y + b.forward.x * v.z + b.origin.x * v.w;
    out->y = b.side.y * v.x - b.up.y * v.y + b.forward.y * v.z + b.origin.y * v.w;
    out->z = b.side.z * v.x - b.up.z * v.y + b.forward.z * v.z + b.origin.z * v.w;
    out->w = b.side.w * v.x - b.up.w * v.y + b.forward.w * v.z + b.origin.w * v.w;
}

// An index without an entry yields the pitch origin.
void mcmFixedPosition(u32 index, f32 out[3]) {
    const FixedCameraEntry* e = mcmFixedCameraEntry(index);
    out[0] = e ? e->x : 0.0f, out[1] = e ? e->y : 0.0f, out[2] = e ? e->z : 0.0f;
}

f32 fcam::pi() { return kPi; }

void fcam::readCamera() {
    Vec4 v;
    camGetTarget(&v);
    gWork.target = v4(v.x, v.y, v.z, 1.0f);
    camGetEye(&v);
    gWork.eye = v4(v.x, v.y, v.z, 1.0f);
    gWork.focal = camGetFocal();
    gWork.roll = camGetRoll() * 57.2958f;
}
