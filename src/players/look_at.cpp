/*
 * Each update turns a match actor's look request into joint rotations and an eye offset.
 * pmdLookAim fades the request and turns a target point into smoothed yaw and pitch, pmdLookApply
 * blends those into the work joint matrices and finds the eye angle, and pmdGlanceStep adds a
 * small wander to the result. pmdEyeTextureTask then moves the eye texture by the final value. The
 * order matters because each stage reads what the one before left in the actor's look control. The
 * shared state holds the step size and a restart flag, which pmdLookUpdate clears after its actor
 * loop.
 */
#include "players/look_at.h"

#include "console/memory.h"
#include "gfx3d/camera.h"
#include "gfx3d/model_data.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "gfx3d/volatile_memory.h"
#include "match/match_actors.h"
#include "overlays/game/game.h"
#include "players/ball_model.h"
#include "players/character_record.h"
#include "runtime/geometry.h"
#include "runtime/sys_utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr f32 kPi = 3.14159265f;
constexpr f32 kDeg = kPi / 180.0f;
constexpr f32 k43 = 0.7505f, k40 = 0.6981f, k30 = 0.5236f, k20 = 0.3491f, k10 = 0.1745f;
constexpr f32 k45 = 45.0f * kDeg, k80 = 80.0f * kDeg;

LookState gState{};
LookTuning* gTuning = nullptr;
u32 gResets = 0;

// Per actor, the last and the present random eye offset. The eyes move from one to the other over
// periodA frames and rest for periodB, so the defaults give a cycle of 125 frames.
struct Glance {
    u8 enable = 0;
    s8 prev[23]{}, cur[23]{};
    u16 periodA = 5, periodB = 120;
    u8 amplitude = 63;
    u32 random = 0x2545F491u;   // a stream of its own: the match's draws stay as they are
} gGlance;

// A xorshift generator: a nonzero state never becomes zero, but a zero seed would stay zero for
// good. The result lies in 0 to n - 1, or is 0 when n is not positive.
int glanceRandom(int n) {
    u32& x = gGlance.random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return n > 0 ? int(x % u32(n)) : 0;
}

struct Limits {
    f32 yaw, pitch, gain;
};

// Largest yaw and upward pitch in radians, and the smoothing gain, for a look kind. Kinds 1 and 5
// take their pitch limit, and kind 4 its yaw limit, from the tuning block, so changes there act at
// the next aim.
Limits limitsFor(int t) {
    const LookTuning* k = pmdLookTuning();
    switch (t) {
    case 1: return {k43, k->pitchLimitA, 0.4f};
    case 2: return {k40, k10, 0.3f};
    case 3: return {k43, k30, 0.4f};
    case 4: return {k->yawLimitB, k40, 0.4f};
    case 5: return {k43, k->pitchLimitA, 0.3f};
    case 6: return {k40, k10, 0.3f};
    case 7: return {k43, k20, 0.5f};
    default: return {k43, k30, 0.4f};
    }
}

MotionController* ctl(u32 actor) { return actor < u32(kActorCount) ? mchActor(actor)->controller.get() : nullptr; }
CharacterRecord* chr(const MotionController* m) {
    return m && m->character ? mem::ptr<CharacterRecord>(m->character) : nullptr;
}

Mat4 identity() {
    Mat4 m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}
// Rotations here use row vectors: row i is where axis i ends up, and mul(a, b) applies a first.
// Swapping factors in the products below changes the result.
Mat4 rotX(f32 a) {
    Mat4 m = identity();
    m.m[1][1] = std::cos(a), m.m[1][2] = std::sin(a);
    m.m[2][1] = -std::sin(a), m.m[2][2] = std::cos(a);
    return m;
}
Mat4 rotY(f32 a) {
    Mat4 m = identity();
    m.m[0][0] = std::cos(a), m.m[0][2] = -std::sin(a);
    m.m[2][0] = std::sin(a), m.m[2][2] = std::cos(a);
    return m;
}
Mat4 rotZ(f32 a) {
    Mat4 m = identity();
    m.m[0][0] = std::cos(a), m.m[0][1] = std::sin(a);
    m.m[1][0] = -std::sin(a), m.m[1][1] = std::cos(a);
    return m;
}
Mat4 mul(const Mat4& a, const Mat4& b) {
    Mat4 r;
    geoMatMul(&r, &a, &b);
    return r;
}
Mat4 rotationOf(const Mat4& m) {
    Mat4 r = m;
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
    r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
    r.m[3][3] = 1.0f;
    return r;
}
// d expressed in m's frame: the transposed rotation applied to d.
void intoFrame(const Mat4& m, const f32 d[3], f32 v[3]) {
    for (int i = 0; i < 3; ++i) v[i] = m.m[i][0] * d[0] + m.m[i][1] * d[1] + m.m[i][2] * d[2];
}
// Undoes intoFrame as long as the rows of m are orthonormal; a scaled matrix would break the pair.
void outOfFrame(const Mat4& m, const f32 v[3], f32 d[3]) {
    for (int c = 0; c < 3; ++c) d[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c];
}
// The rotation of a slerped from `from` toward `to` by w.
Mat4 slerpRot(const Mat4& from, const Mat4& to, f32 w) {
    // At practically full weight the goal is returned as it is, without the trip through
    // quaternions.
    if (w >= 0.9999f) return to;
    Quat a, b, q;
    geoQuatFromMatrix(&a, &from);
    geoQuatFromMatrix(&b, &to);
    geoQuatSlerp(&q, &a, &b, w);
    Mat4 r;
    geoQuatToMatrix(&r, &q);
    return rotationOf(r);
}

// A quarter turn that lays the head's first axis along the second axis of joint 6. With it, zero
// yaw and pitch mean looking straight along that axis, which is what chestAngles measures from.
Mat4 kB() { return rotZ(kPi / 2.0f); }

struct Model {
    ModelInstance* inst = nullptr;
    SkeletonBone* bones = nullptr;
    Mat4* work = nullptr;   // the main part's work joint matrices
    u32 jointCount = 0;
};

// Fails unless each pointer on the way exists and the model has at least 17 joints, since joints
// 6, 11 and 16 are indexed without further checks.
bool modelOf(u32 actor, Model& out) {
    CharacterRecord* c = chr(ctl(actor));
    ModelInstance* in = c ? c->instance.get() : nullptr;
    if (!in || !in->mainPart || !in->posedSkel) return false;
    const Skeleton* s = in->posedSkel.get()->skeleton.get();
    const MdiPartSlot& main = *in->mainPart.get();
    ModelWork* w = main.work.get();
    if (!s || !s->bones || !w || !w->jointMatrices || !main.model) return false;
    out.inst = in;
    out.bones = s->bones;
    out.work = reinterpret_cast<Mat4*>(w->jointMatrices.get());
    out.jointCount = u32(mdlJointCount(main.model.get()));
    return out.jointCount >= 17;
}

// World frame of a joint: orientation from the posed bone, position from the work matrix. The work
// rows can carry the joint scales that writeJoint multiplies in, which would spoil the projections
// in intoFrame.
Mat4 frameOf(const Model& m, int joint) {
    Mat4 r = rotationOf(m.bones[joint].matrix);
    r.m[3][0] = m.work[joint].m[3][0];
    r.m[3][1] = m.work[joint].m[3][1];
    r.m[3][2] = m.work[joint].m[3][2];
    return mul(r, m.inst->world);
}

f32 wrapPi(f32 a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
}

void ballPoint(f32 t[3]) {
    const ModelInstance* b = pmdBallInstance();
    t[0] = b ? b->world.m[3][0] : 0.0f;
    t[1] = b ? b->world.m[3][1] : 0.0f;
    t[2] = b ? b->world.m[3][2] : 0.0f;
}

// Only kind 2 looks at an actor; the other kinds that get here follow the ball. Without a ball
// instance the point is the origin.
void pointTarget(u32 actor, f32 t[3], int kind) {
    const MotionController* m = ctl(actor);
    if (kind != 2) return ballPoint(t);
    const u8 id = m->look.target;
    // 31 is no actor number: it names a fixed point on the x axis, on the positive side for side 0
    // and on the negative side otherwise.
    if (id == 31) {
        t[0] = mchActor(actor)->side == 0 ? 2897.8f : -2897.8f;
        t[1] = 51.2f;
        t[2] = 0.0f;
        return;
    }
    // A number past the 23 match actors, or an actor that is not active, falls back to the ball.
    if (id >= 23 || !ctl(id)->active) return ballPoint(t);
    const CharacterRecord* o = chr(ctl(id));
    Model om;
    if (!o || !o->shown || o->modelState != 2 || !modelOf(id, om)) {
        t[0] = t[1] = t[2] = 0.0f;
        return;
    }
    // The point is joint 11 of the other actor's model in world space, lowered by 0.3.
    const Mat4 w = mul(om.work[11], om.inst->world);
    t[0] = w.m[3][0];
    t[1] = w.m[3][1] - 0.3f;
    t[2] = w.m[3][2];
}

// Direction from joint 16 to the target, measured in the frame of joint 6. A target straight along
// that frame's second axis gives 0 for both; one equally far along the second and third axes gives
// a yaw of 45 degrees.
void chestAngles(const Mat4& J6, const Mat4& J16, const f32 t[3], f32& yaw, f32& pitch) {
    const f32 d[3] = {t[0] - J16.m[3][0], t[1] - J16.m[3][1], t[2] - J16.m[3][2]};
    f32 v[3];
    intoFrame(J6, d, v);
    yaw = std::atan2(v[2], v[1]);
    pitch = std::atan2(-v[0], std::sqrt(v[1] * v[1] + v[2] * v[2]));
}

// Picks a point 30 units along the head's present direction, so the look keeps the head where the
// pose has it. The roll is the angle between the head's real second axis and the one that yaw and
// pitch alone would give; pmdLookApply puts it back through rotX.
void aheadTarget(const Mat4& J6, const Mat4& J16, f32 t[3], f32& roll) {
    for (int i = 0; i < 3; ++i) t[i] = J16.m[3][i] + 30.0f * J16.m[0][i];
    f32 a, b;
    chestAngles(J6, J16, t, a, b);
    const Mat4 R = mul(mul(rotZ(b), rotY(-a)), kB());
    const f32 up[3] = {30.0f * J16.m[1][0], 30.0f * J16.m[1][1], 30.0f * J16.m[1][2]};
    f32 h[3], g[3];
    intoFrame(J6, up, h);
    intoFrame(R, h, g);
    roll = std::atan2(g[2], g[1]);
}

// The share of the way covered shrinks as the distance grows, down to 5 percent at 150 degrees and
// beyond, so big turns start slowly. With s 1, gain 0.4 and 75 degrees to go, u is 0.5 and f is
// 0.0125 + 0.3 = 0.3125, a move of about 23 degrees.
f32 smooth(f32 cur, f32 goal, f32 s, f32 gain) {
    const f32 u = std::min(std::fabs(goal - cur) / (150.0f * kDeg), 1.0f);
    const f32 f = std::min(s * (0.05f * u * u + gain * (1.0f - u * u)), 1.0f);
    return cur * (1.0f - f) + goal * f;
}

// A current angle of exactly 0 counts as the positive side.
bool sameSide(f32 cur, f32 raw) { return (cur >= 0.0f) == (raw > 0.0f) || (cur == 0.0f && raw > 0.0f); }

// Stores a joint as rotation plus position, multiplying each row by the joint's scale when the
// instance has scales. The corner element is set to 1 last because the fourth scale has just been
// multiplied into it.
void writeJoint(const Model& m, int joint, const Mat4& rot, const f32 pos[3]) {
    Mat4 r = rot;
    r.m[3][0] = pos[0], r.m[3][1] = pos[1], r.m[3][2] = pos[2];
    if (const Vec4* rows = m.inst->jointScales.get()) {
        const f32 k[4] = {rows[joint].x, rows[joint].y, rows[joint].z, rows[joint].w};
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 4; ++c) r.m[i][c] *= k[i];
    }
    r.m[3][3] = 1.0f;
    m.work[joint] = r;
}

}  // namespace

void pmdLookStartup() {
    gState = LookState{};
    gGlance = Glance{};
    pmdLookReset();
    pmdClearLookTuning();
}
// Leaves the active flag, step and restart as they are; only pmdLookStartup clears the whole
// state.
void pmdLookReset() {
    gState.enabled = 0;
    gState.eyesToCamera = 0;
}
// Switching on forces a restart and sets the step to 8, so a different step has to be set
// afterwards. Both directions clear the eyes-to-camera switch, which likewise must be set after
// this call.
void pmdEnableDynamics(int on) {
    gState.enabled = on ? 1 : 0;
    if (on) {
        gState.active = 1;
        gState.restart = 1;
        gState.step = 8;
    }
    gState.eyesToCamera = 0;
}
int pmdIsDynamicsEnabled() { return int(gState.enabled); }
LookState* pmdLookStateAddress() { return &gState; }
void pmdResetDynamics() {
    gState.restart = 1;
    ++gResets;
}
u32 pmdDynamicsResets() { return gResets; }
void pmdSetLookActive(int on) { gState.active = u32(on); }
int pmdIsLookActive() { return int(gState.active); }
// Results are 0 or 4 to 16: 1 to 3 become 4, negatives become 0 and larger values 16. At 0,
// pmdLookAim holds fades and angles until a restart.
void pmdSetLookStep(int n) { gState.step = u32(n > 16 ? 16 : (n >= 1 && n <= 3) ? 4 : n < 0 ? 0 : n); }

void pmdRequestLook(MatchActor* a, u8 k) {
    MotionController* m = a ? a->controller.get() : nullptr;
    if (!m) return;
    // While this flow value is 1, a request for kind 1 may turn into 4 or 5, depending on the
    // ball's y, its range and how far the facing is from the aim direction. Other kinds are stored
    // as asked.
    if (gmoFlowGet(1) == 1 && k == 1) {
        const f32 by = balGet()->y;
        if (a->ballRange < 320 && by < -512.0f) {
            k = 4;
        } else {
            const u32 d = gmoAngleDiffCoarse(a->facing, a->aimDir);
            if (d >= 112 && by < -384.0f) k = 4;
            else if (d < 5) k = 5;
        }
    }
    // Set only when kind 5 starts from no look at all. Coming from another kind, or on a repeated
    // request, it is 0 and pmdLookAim then holds the angles it already has.
    m->lookFirstFrame = (m->look.kind == 0 && k == 5) ? 1 : 0;
    m->look.kind = k;
}
void pmdLookAtActor(MatchActor* a, u8 id) {
    pmdRequestLook(a, 2);
    if (a && a->controller) a->controller->look.target = id;
}
void pmdLookAtAngles(MatchActor* a, u16 angleA, u16 angleB) {
    pmdRequestLook(a, 6);
    if (a && a->controller) {
        a->controller->look.angleA = angleA;
        a->controller->look.angleB = angleB;
    }
}
// These accessors do not test their pointers: the actor must exist and have a controller.
u8 pmdGetLookKind(const MatchActor* a) { return a->controller->look.kind; }
u8 pmdGetLookTarget(const MatchActor* a) { return a->controller->look.target; }
u16 pmdGetLookAngleA(const MatchActor* a) { return a->controller->look.angleA; }
u16 pmdGetLookAngleB(const MatchActor* a) { return a->controller->look.angleB; }
void pmdSetLookDamping(MatchActor* a, u8 v) { a->controller->look.damping = v; }
u8 pmdGetLookDamping(const MatchActor* a) { return a->controller->look.damping; }
// The request itself is kept. pmdLookAim treats a disabled look as kind 0, so it fades out and can
// fade back in once enabled.
void pmdSetLookDisabled(MatchActor* a, int on) { a->controller->look.disable = on ? 1 : 0; }
void pmdSetLookDisabledAll(int on) {
    for (u32 i = 0; i < u32(kActorCount); ++i)
        if (MotionController* m = ctl(i)) m->look.disable = on ? 1 : 0;
}
LookTuning* pmdLookTuning() {
    if (!gTuning) gTuning = static_cast<LookTuning*>(mem::staticAlloc(sizeof(LookTuning)));
    return gTuning;
}
void pmdSetLookTuningWord(u32 v) { pmdLookTuning()->word0 = v; }
// Clears the two words only; the pitch and yaw limits in the same block keep their values.
void pmdClearLookTuning() {
    LookTuning* t = pmdLookTuning();
    t->word0 = t->word1 = 0;
}
void pmdEnableGlance(int on) { gGlance.enable = on ? 1 : 0; }
void pmdSetGlance(u16 a, u16 b, f32 f) {
    gGlance.periodA = a;
    gGlance.periodB = b;
    // The sign of f is dropped and its size capped at 1, so the amplitude stays within 0 to 127.
    // An f of 0.5 gives 63, the default.
    gGlance.amplitude = u8(127.0f * std::min(std::fabs(f), 1.0f));
}
void pmdSetEyesToCamera(int on) { gState.eyesToCamera = u32(on); }

// At weight 40, x is 0.5: a look fading in already counts 0.75, while one fading out counts 0.25.
// Both curves meet the end values 0 and 1.
f32 pmdLookFadeWeight(const MotionController* m) {
    const LookControl& L = m->look;
    if (L.weight >= 80) return 1.0f;
    const f32 x = f32(L.weight) / 80.0f;
    return L.toKind == 0 ? x * x : 1.0f - (1.0f - x) * (1.0f - x);
}

// The pair fromKind and toKind is the fade's state: both 0 is no look, only toKind set is fading
// in, only fromKind set is fading out, both set is a full look. At step 8 a full fade takes ten
// calls.
void pmdLookFadeStep(LookControl& L, u8 k, u32 step) {
    int fade = 0;   // 1 in, -1 out; requests made while fading wait
    if (L.fromKind == 0 && L.toKind == 0) {
        if (k) {
            L.toKind = k;
            fade = 1;
        }
    } else if (L.fromKind && L.toKind) {
        if (k) {
            // Changing from one kind to another at full weight needs no fade: the target changes
            // at once and the smoothing of the angles carries the head over.
            L.toKind = k;
        } else {
            L.fromKind = L.toKind;
            L.toKind = 0;
            fade = -1;
        }
    } else {
        fade = L.fromKind ? -1 : 1;
    }
    if (fade == 1) {
        if (L.weight + step < 80) {
            L.weight = u8(L.weight + step);
        } else {
            L.weight = 80;
            L.fromKind = L.toKind;
        }
    } else if (fade == -1) {
        if (s32(L.weight) - s32(step) > 0) {
            L.weight = u8(L.weight - step);
        } else {
            L.weight = 0;
            L.fromKind = 0;
        }
    }
}

// Angles are clamped to the kind's limits. For kind 2, a yaw of 0.72 becomes 0.6981 without a
// flag, while 0.9 becomes 0.6981 with the flag set. Taking the larger of the pitch limit and -30
// degrees keeps the clamp's bounds in order when the tuned limit is lower.
void pmdLookGoals(int kind, f32 yaw, f32 pitch, LookGoals* g) {
    const Limits lim = limitsFor(kind);
    g->pitchFlag = g->yawFlag = false;
    if (pitch < -k80) g->pitch = -k30, g->pitchFlag = true;
    else if (pitch > k80) g->pitch = lim.pitch, g->pitchFlag = true;
    else g->pitch = std::clamp(pitch, -k30, std::max(lim.pitch, -k30));
    if (yaw < -k43) g->yaw = -lim.yaw, g->yawFlag = true;
    else if (yaw > k43) g->yaw = lim.yaw, g->yawFlag = true;
    else g->yaw = std::clamp(yaw, -lim.yaw, lim.yaw);
}

// Damping 255 removes the head turn altogether and 0 leaves the fade weight as it is.
f32 pmdLookAppliedWeight(const MotionController* m) {
    return pmdLookFadeWeight(m) * (1.0f - f32(m->look.damping) / 255.0f);
}

int pmdLookAim(u32 actor, f32 target[3]) {
    MotionController* m = ctl(actor);
    CharacterRecord* c = chr(m);
    Model md;
    if (!m || !c || !modelOf(actor, md)) return 0;
    LookControl& L = m->look;
    const u8 k = L.disable == 1 ? 0 : L.kind;
    int restart = (gState.restart || c->refresh == 1) ? 1 : 0;
    // A restart skips the fade: the weight goes straight to 80, or to 0 without a request, and the
    // angles below are set without smoothing.
    if (restart) {
        L.fromKind = L.toKind = k;
        L.weight = k ? 80 : 0;
        if (k == 5) m->lookFirstFrame = 1;
    } else {
        if (!gState.active || !gState.step) return 0;
        pmdLookFadeStep(L, k, gState.step);
    }
    // Fully faded out, the angles return to zero so that the next look starts from neutral.
    if (L.weight == 0) {
        L.yaw = L.pitch = L.eyeAngle = L.eyeValue = 0.0f;
        return 0;
    }
    if (k == 5 && m->lookFirstFrame == 0) return 0;
    const Mat4 J6 = frameOf(md, 6), J16 = frameOf(md, 16);
    // While fading out toKind is 0, so the head goes on following the old kind until the weight is
    // gone.
    const int t = L.toKind ? L.toKind : L.fromKind;
    if (t == 6) {
        // 65536 is a full turn: 49152 is 270 degrees, which wraps to -90.
        const f32 b = wrapPi(f32(L.angleB) * 2.0f * kPi / 65536.0f);
        const f32 a = wrapPi(f32(L.angleA) * 2.0f * kPi / 65536.0f);
        const Mat4 r = mul(mul(rotZ(b), rotY(a)), J16);
        for (int i = 0; i < 3; ++i) target[i] = J16.m[3][i] + 100.0f * r.m[0][i];
    } else if (t == 5) {
        // The ahead point is taken from the pose itself, so the angles are set at once. Clearing
        // lookFirstFrame then makes later calls return early while the request stays at 5.
        aheadTarget(J6, J16, target, m->lookRoll);
        restart = 1;
        m->lookFirstFrame = 0;
    } else {
        pointTarget(actor, target, t);
    }
    // Pi lies outside the quarter turn that pmdLookApply accepts, so it marks that no roll was
    // captured.
    if (t != 4 && t != 5) m->lookRoll = kPi;
    f32 yaw, pitch;
    chestAngles(J6, J16, target, yaw, pitch);
    const Limits lim = limitsFor(t);
    LookGoals g;
    pmdLookGoals(t, yaw, pitch, &g);
    const f32 pg = g.pitch, yg = g.yaw;
    const bool flagP = g.pitchFlag, flagY = g.yawFlag;
    if (restart) {
        L.yaw = yg;
        L.pitch = pg;
        return 1;
    }
    const f32 s = f32(gState.step) / 8.0f;
    // When the target has gone beyond 80 degrees on the opposite side, the pitch is held rather
    // than swung across.
    if (!(flagP && !sameSide(L.pitch, pitch))) L.pitch = smooth(L.pitch, pg, s, lim.gain);
    // Tested before the yaw is smoothed, since smoothing can change its sign. The head still
    // turns, but the returned 0 tells pmdLookApply to hold the eye angle.
    const bool crossed = flagY && !sameSide(L.yaw, yaw);
    L.yaw = smooth(L.yaw, yg, s, lim.gain);
    return crossed ? 0 : 1;
}

// Reads the pose from the bones and writes only the work matrices, so the blend starts from the
// pose and not from an earlier result. Needs the angles and target of pmdLookAim.
void pmdLookApply(u32 actor, int eyeFlag, const f32 target[3]) {
    MotionController* m = ctl(actor);
    CharacterRecord* c = chr(m);
    Model md;
    if (!m || !c || !modelOf(actor, md)) return;
    LookControl& L = m->look;
    if (std::isnan(L.yaw) || std::isnan(L.pitch)) return;
    const f32 f = pmdLookFadeWeight(m);
    const f32 w = pmdLookAppliedWeight(m);
    Mat4 head = md.bones[16].matrix;
    f32 headPos[3] = {md.work[16].m[3][0], md.work[16].m[3][1], md.work[16].m[3][2]};
    if (w >= 0.0001f) {
        const Mat4 b6 = rotationOf(md.bones[6].matrix), b11 = rotationOf(md.bones[11].matrix);
        const Mat4 b16 = rotationOf(md.bones[16].matrix);
        const f32* p11 = md.bones[11].matrix.m[3];
        const f32* p16 = md.bones[16].matrix.m[3];
        const bool lean = actor != 0 && (sysIsNetSession() || c->detailLevel <= 1);
        Mat4 neck = b11;
        if (lean) {
            // The neck goal is tilted 20 degrees from joint 6, easing to 10 as the pitch goes down
            // to -30 degrees. At a pitch of -15 degrees q is 0.5 and the tilt is 15.
            const f32 q = L.pitch < 0.0f ? std::min(L.pitch / -k30, 1.0f) : 0.0f;
            neck = slerpRot(b11, mul(mul(rotZ(-10.0f * kDeg * q), rotZ(20.0f * kDeg)), b6), w);
            const f32 p[3] = {p11[0], p11[1], p11[2]};
            writeJoint(md, 11, neck, p);
        }
        // Uses a captured roll when there is one, else a tilt that grows with both angles. A pitch
        // of 30 and a yaw of 43 degrees give about 14 degrees.
        const f32 a = std::fabs(m->lookRoll) <= kPi / 2.0f ? m->lookRoll : 2.0f * L.pitch * L.yaw / kPi;
        const Mat4 goal = mul(mul(mul(mul(rotX(a), rotZ(L.pitch)), rotY(-L.yaw)), kB()), b6);
        head = slerpRot(b16, goal, w);
        if (lean) {
            // The neck has turned, so the head's offset is taken into the old neck frame and out
            // through the new one. Otherwise the head would come away from the neck.
            const f32 d[3] = {p16[0] - p11[0], p16[1] - p11[1], p16[2] - p11[2]};
            f32 local[3], out[3];
            intoFrame(b11, d, local);
            outOfFrame(neck, local, out);
            for (int i = 0; i < 3; ++i) headPos[i] = p11[i] + out[i];
        } else {
            for (int i = 0; i < 3; ++i) headPos[i] = p16[i];
        }
        writeJoint(md, 16, head, headPos);
    }
    if (eyeFlag) {
        const bool restart = gState.restart || c->refresh == 1;
        Mat4 h = rotationOf(head);
        h.m[3][0] = md.work[16].m[3][0], h.m[3][1] = md.work[16].m[3][1], h.m[3][2] = md.work[16].m[3][2];
        const Mat4 H = mul(h, md.inst->world);
        const f32 d[3] = {target[0] - H.m[3][0], target[1] - H.m[3][1], target[2] - H.m[3][2]};
        f32 e[3];
        intoFrame(H, d, e);
        // Dropping this component leaves only the sideways angle, measured between the head's
        // first and third axes.
        e[1] = 0.0f;
        const f32 len = std::sqrt(e[0] * e[0] + e[2] * e[2]);
        f32 goal = L.eyeAngle;
        bool have = false;
        if (len == 0.0f) {
            if (restart) goal = 0.0f, have = true;
        } else {
            const f32 cx = e[0] / len, ez = e[2] / len;
            // The target is level with or behind the head. The eyes keep their angle, except on a
            // restart, where they go to the 45 degree limit on the target's side.
            if (cx <= 0.0f) {
                if (restart) goal = ez > 0.0f ? -k45 : k45, have = true;
            } else if (cx < 1.0f) {
                goal = std::min(std::acos(cx), k45);
                if (ez > 0.0f) goal = -goal;
                have = true;
            } else {
                goal = 0.0f, have = true;
            }
        }
        if (have) {
            // At step 8 half of the remaining angle is covered per call, at 16 all of it.
            if (restart) L.eyeAngle = goal;
            else L.eyeAngle += (goal - L.eyeAngle) * std::min(0.5f * f32(gState.step) / 8.0f, 1.0f);
        }
    }
    // Scaled so that 45 degrees is 1. The undamped weight is used, so damping holds back the head
    // but not the eyes.
    L.eyeValue = f * L.eyeAngle / k45;
}

void pmdGlanceStep(u32 id) {
    MotionController* m = ctl(id);
    if (!m || id >= 23) return;
    const u32 A = gGlance.periodA, n = A + gGlance.periodB;
    // Since 13 and 23 share no factor, each id gets its own multiple of n / 23 as offset, and the
    // actors do not glance together. With n 125, actor 1 is 13 * 5 = 65 frames ahead of actor 0.
    const u32 phase = n == 0 ? 0 : (gState.glanceCounter + ((13 * id) % 23) * (n / 23)) % n;
    if (phase == 0) {
        gGlance.prev[id] = gGlance.cur[id];
        // An amplitude of 63 draws from -63 to 62.
        gGlance.cur[id] = s8(glanceRandom(2 * gGlance.amplitude) - gGlance.amplitude);
    }
    const s32 p = gGlance.prev[id], c = gGlance.cur[id];
    // From -20 to 30 over 5 frames, phase 2 gives -20 + 2 * 50 / 5 = 0. A zero periodA never
    // reaches the division, because phase < A is then false.
    const s32 g = phase < A ? p + s32(phase) * (c - p) / s32(A) : c;
    m->look.eyeValue = std::clamp(m->look.eyeValue + f32(g) / 127.0f, -1.0f, 1.0f);
}

void pmdEyesToCamera() {
    for (u32 i = 0; i < u32(kActorCount); ++i) {
        MotionController* m = ctl(i);
        if (!m || m->active != 1) continue;
        Model md;
        if (!modelOf(i, md)) continue;
        const Mat4 w = mul(md.bones[16].matrix, md.inst->world);
        Mat4 view;
        camGetBankViewMatrix(&view.m[0][0]);
        const f32 axis[3] = {w.m[0][0], w.m[0][1], w.m[0][2]};
        f32 v[3];
        outOfFrame(view, axis, v);
        v[1] = 0.0f;
        const f32 len = std::sqrt(v[0] * v[0] + v[2] * v[2]);
        if (len == 0.0f) {
            m->look.eyeValue = 0.0f;
            return;
        }
        const f32 cz = -v[2] / len + 0.00628102f;
        // The offset added above can carry cz past 1, where acos would give NaN, so nearly
        // straight directions end here with the eyes centred.
        if (cz > 0.9999f || cz < -0.9999f) {
            m->look.eyeValue = 0.0f;
            return;
        }
        const f32 e = std::min(std::acos(cz), k45) / k45;
        m->look.eyeValue = v[0] < 0.0f ? -e : e;
        return;
    }
}

void pmdLookUpdate() {
    if (gState.enabled) {
        for (u32 i = 0; i < u32(kActorCount); ++i) {
            MotionController* m = ctl(i);
            Model md;
            if (!m || !m->active || !modelOf(i, md)) continue;
            f32 target[3] = {0, 0, 0};
            const int eye = mdiGetMatchValue() ? pmdLookAim(i, target) : 0;
            // Runs even when the aim returned 0, because a held or fading look must still be
            // written over the pose.
            if (m->look.weight) pmdLookApply(i, eye, target);
            if (gGlance.enable) pmdGlanceStep(i);
        }
        const u32 n = u32(gGlance.periodA) + gGlance.periodB;
        if (gGlance.enable && n) gState.glanceCounter = (gState.glanceCounter + 1) % n;
        // Cleared only after the loop, so that the aim and eye steps of each actor see the same
        // restart.
        gState.restart = 0;
        return;
    }
    // With dynamics off the eye values are zeroed first, so nothing from an earlier look stays in
    // the texture.
    for (u32 i = 0; i < u32(kActorCount); ++i)
        if (MotionController* m = ctl(i); m && m->active) m->look.eyeValue = 0.0f;
    if (gState.eyesToCamera) pmdEyesToCamera();
}

void pmdLookTask() {
    if (gfxGetVolatileState() == 2 && mdiGet3dSwitchB() && mdiGetMatchValue()) pmdLookUpdate();
}

void pmdEyeTextureTask() {
    if (!mdiGet3dSwitchB() || !mdiGetMatchValue() || sysGetNetFrameMode()) return;
    for (u32 i = 0; i < u32(kActorCount); ++i) {
        const MotionController* m = ctl(i);
        CharacterRecord* c = chr(m);
        // A null controller gives a null record, so this test also covers the later reads through
        // m.
        if (!c || !(sysIsNetSession() || c->detailLevel == 0) || !c->eyeUvMatrix) continue;
        if (!mem::contains(c->eyeUvMatrix, sizeof(Mat4))) continue;
        Mat4* E = mem::ptr<Mat4>(c->eyeUvMatrix);
        // The eye value becomes a texture shift: a full 1 moves the matrix by -1/32.
        E->m[3][0] = -m->look.eyeValue / 32.0f;
        E->m[3][1] = -m->look.eyeValue2 / 32.0f;
    }
}
