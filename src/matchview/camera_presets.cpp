// Set-piece and presentation presets that the match engine runs for its
// shots, and the camera clock task.
#include "gfx3d/model_passes.h"
#include "matchview/camera_inputs.h"
#include "runtime/settings.h"

#include <algorithm>

using namespace mcam;

namespace {

// Indexed by shot number, or by shot - 4 in the table and zoom views. Entries 0 to 8 are fillers
// that eyeEntry rejects. The x values suit attack sign 1; presetEye flips them for -1.
constexpr f32 kEyes[15][3] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
    {10447, -2800, 11950}, {-1800, -1733, 0}, {23130, -5095, 0}, {-2000, -4080, 9000}, {8456, -870, -12000},
    {2000.71f, -834.66f, 0},
};

MatchCameraSettings& S() { return *mcmSettings(); }

struct Clock {
    u32 counter;
    f32 value;
} gClock;

u8 gRunUpStep = 0;
bool gOrbitSet = false;
struct PostCam {
    u8 step;
    f32 eye[3];
    f32 offset[3];
    f32 roll;
} gPost;

f32 attackSign() {
    const GmoSidePlayRecord* r = gmoSidePlayRecord(gmoPlaySideA());
    return r && r->refX < 0 ? -1.0f : 1.0f;
}

const GmoSidePlayRecord* sideB() { return gmoSidePlayRecord(gmoPlaySideB()); }

// Peer-written shot numbers outside the table's entries change nothing.
const f32* eyeEntry(int entry) { return entry >= 9 && entry <= 14 ? kEyes[entry] : nullptr; }

void presetEye(const f32* e, f32 s, bool negZ) { camSetEyeXyz(s * e[0], e[1], negZ ? -e[2] : e[2]); }

// Shots 9 and 12 switch to the other side in z when the reference point lies beyond 5000, so shot
// 9 goes from 11950 to -11950.
bool negateZ(u8 shot) {
    const GmoSidePlayRecord* b = sideB();
    return (shot == 12 || shot == 9) && b && b->refZ > 5000;
}

const GmoSideRecord* record() { return gmoSideRecord(0); }

}  // namespace

// Picks the shot and cuts straight to its target; mcmPresetFollow then reads the stored shot
// number and eases from there.
void mcmPresetStart() {
    MatchCameraSettings& s = S();
    mcmRequestMode(10);
    s.shot = u8(9 + rndInt(4));
    const f32 sg = attackSign();
    const f32* e = kEyes[s.shot];
    const GmoSidePlayRecord* b = sideB();
    // Times the attack sign, refX measures progress in the attacking direction: -3500 with sign -1
    // is 3500, below 4000, and forces shot 11.
    if (b && sg * f32(b->refX) < 4000.0f) s.shot = 11;
    presetEye(e, sg, negateZ(s.shot));
    const Ball bl = ball();
    const f32 tx = s.shot == 11 ? clampf(bl.x, -9800.0f, 9800.0f) : bl.x;
    camSetTargetXyz(tx, 0.0f, bl.z);
    s.timer = s.shot == 10 ? 1 : 0;
}

void mcmPresetFollow() {
    MatchCameraSettings& s = S();
    const f32* e = eyeEntry(s.shot);
    if (!e || s.shot > 12) return;
    const bool zoom = s.shot == 12 || s.shot == 10;
    presetEye(e, attackSign(), negateZ(s.shot));
    const Ball b = ball();
    const f32 bx = s.shot == 11 ? clampf(b.x, -9800.0f, 9800.0f) : b.x;
    f32 t[3];
    liveTarget(t);
    // Closes an eighth of the remaining gap per call, so the target trails the ball and slows as
    // it nears it.
    camSetTargetXyz(t[0] + (bx - t[0]) / 8.0f, 0.0f, t[2] + (b.z - t[2]) / 8.0f);
    const s32 p = gmoPossessionSide(), q = gmoPlaySideA();
    // Unwraps p on a ring of 300 so that v lies below q. With q = 100 and p = 260, v is -40, ten
    // past q - 150, and the focal becomes 1430 + 140 = 1570.
    const s32 v = p < q ? p : p - 300;
    if (zoom && v > q - 150) camSetFocal(1430.0f + 14.0f * f32(v - (q - 150)));
}

void mcmPresetSideView() {
    const GmoSidePlayRecord* a = gmoSidePlayRecord(gmoPlaySideA());
    const GmoSideRecord* r = record();
    if (!r) return;
    camSetEyeXyz(14421.0f * attackSign(), -109.0f, a ? f32(a->refZ) : 0.0f);
    camSetTargetXyz(clampf(r->x, -11675.0f, 11675.0f), -372.0f, r->z);
    camSetFocal(840.0f);
}

void mcmPresetTableView() {
    const f32* e = eyeEntry(S().shot - 4);
    const GmoSideRecord* r = record();
    if (!e || !r) return;
    presetEye(e, attackSign(), false);
    camSetTargetXyz(r->x, -360.0f, r->z);
    camSetFocal(1800.0f);
}

void mcmPresetRandomOrbit() {
    MatchCameraSettings& s = S();
    const GmoSideRecord* r = record();
    if (!r) return;
    // A full turn is 65536, so the angle lies within 45 degrees of half a turn for attack sign 1
    // and of zero otherwise, where the cast wraps negatives (-8192 becomes 57344). mcmPresetOrbit
    // reuses the stored angle.
    s.viewAngle = u16(attackSign() > 0.0f ? 24576 + rndInt(16384) : -8192 + rndInt(16384));
    camSetEyeXyz(r->x + gmoPolarX(s.viewAngle, 9000), -1537.0f, r->z + gmoPolarZ(s.viewAngle, 9000));
    camSetTargetXyz(r->x + gmoPolarX(s.viewAngle, 985), -337.0f, r->z + gmoPolarZ(s.viewAngle, 985));
    camSetFocal(2600.0f);
}

void mcmPresetPan() {
    const GmoSideRecord* r = record();
    if (!r) return;
    f32 t[3];
    liveTarget(t);
    const f32 g[3] = {clampf(r->x, -12465.0f, 12465.0f), -372.0f, f32(r->z)};
    for (int i = 0; i < 3; ++i) t[i] += (g[i] - t[i]) / 10.0f;
    // The goal may lie as far out as 12465, but the target stops at 10980; near the touch of that
    // limit it keeps its pace instead of slowing down.
    t[0] = clampf(t[0], -10980.0f, 10980.0f);
    camSetTargetXyz(t[0], t[1], t[2]);
    f32 k = 950.0f;
    switch (r->kind) {
    case 11: case 9: case 13: case 4: case 3: case 2: k = 510.0f; break;
    case 8: case 1: k = 700.0f; break;
    default: break;
    }
    camSetFocal((k + 50.0f * camGetFocal()) / 51.0f);
}

void mcmPresetZoomView() {
    const GmoSideRecord* r = record();
    const GmoSideRecord* prev = gmoSideRecord(-1);
    const f32* e = eyeEntry(S().shot - 4);
    if (!r || !e) return;
    // n is the weight of the old target, so a smaller n follows faster. A record that moved more
    // than 100 since the previous one gives 3, a still one 10, before the kind adds its own
    // damping.
    f32 n = 10.0f;
    if (prev) {
        const f32 dx = f32(r->x - prev->x), dz = f32(r->z - prev->z);
        const f32 d = std::sqrt(dx * dx + dz * dz);
        if (d > 100.0f) n = 3.0f;   // 5, and 2 less again past 50
        else if (d > 50.0f) n = 8.0f;
    }
    const f32 sg = attackSign();
    presetEye(e, sg, false);
    const f32 ex = sg * e[0], ez = e[2];
    const f32 d = std::sqrt((ex - r->x) * (ex - r->x) + (ez - r->z) * (ez - r->z));
    auto band = [d](f32 a, f32 b, f32 c, f32 e4) { return d < 6000.0f ? a : d < 10000.0f ? b : d < 15000.0f ? c : e4; };
    f32 goal, w;
    switch (r->kind) {
    case 11: n += 20.0f, goal = band(1000, 2000, 2500, 3000), w = 55.0f; break;
    case 9: case 13: case 4: n += 10.0f, goal = 0.08f * d + 1200.0f, w = 65.0f; break;
    case 3: case 2: goal = 0.05f * d + 2000.0f, w = 70.0f; break;
    case 8: case 1: goal = 0.08f * d + 1300.0f, w = 75.0f; break;
    default: goal = band(1800, 3300, 3900, 4500), w = 45.0f; break;
    }
    if (f32* sw = gmoSharedWeight()) *sw = w;
    const Ball b = ball();
    f32 t[3];
    liveTarget(t);
    // Aims 250 ahead of the ball in the attacking direction. With n = 3 the target covers a
    // quarter of the gap per call, with n = 10 an eleventh.
    camSetTargetXyz((b.x + 250.0f * sg + t[0] * n) / (n + 1.0f), (t[1] * n - 360.0f) / (n + 1.0f),
                    (b.z + t[2] * n) / (n + 1.0f));
    camSetFocal(std::min((goal + camGetFocal() * w) / (w + 1.0f), 4500.0f));
}

// Eases eye and target a tenth of the way per call. For kinds 9, 13 and 4 the eye's goal is its
// own position, so it stands still and just the target moves; for the others it circles to
// viewAngle, 9000 from the record's point.
void mcmPresetOrbit() {
    MatchCameraSettings& s = S();
    const GmoSideRecord* r = record();
    if (!r) return;
    f32 eye[3], tgt[3], eg[3], tg[3];
    liveEye(eye);
    liveTarget(tgt);
    if (r->kind == 9 || r->kind == 13 || r->kind == 4) {
        if (!gOrbitSet) {
            // Taken once on entering these kinds, so the later orbit resumes from where the eye
            // stood instead of swinging back to the old angle.
            s.viewAngle = gmoAngleBetween(balGet(), r->x, r->z, eye[0], eye[2]);
            gOrbitSet = true;
        }
        for (int i = 0; i < 3; ++i) eg[i] = eye[i];
        tg[0] = r->x, tg[1] = -862.0f, tg[2] = r->z;
    } else {
        gOrbitSet = false;
        eg[0] = r->x + gmoPolarX(s.viewAngle, 9000), eg[1] = -1537.0f, eg[2] = r->z + gmoPolarZ(s.viewAngle, 9000);
        tg[0] = r->x + gmoPolarX(s.viewAngle, 985), tg[1] = -862.0f, tg[2] = r->z + gmoPolarZ(s.viewAngle, 985);
    }
    for (int i = 0; i < 3; ++i) {
        eye[i] += (eg[i] - eye[i]) / 10.0f;
        tgt[i] += (tg[i] - tgt[i]) / 10.0f;
    }
    camSetEyeXyz(eye[0], eye[1], eye[2]);
    camSetTargetXyz(tgt[0], tgt[1], tgt[2]);
}

// Runs in steps that last across calls: 0 places the camera, 1 follows the ball, 2 also lowers the
// eye, 3 follows with the eye at rest. A nonzero reset is needed to begin a new shot.
void mcmPresetRunUp(int reset, f32 sign) {
    if (reset) gRunUpStep = 0;
    const Ball b = ball();
    f32 t[3];
    liveTarget(t);
    const s32 p = gmoPossessionSide(), q = gmoPlaySideA();
    const s32 v = p < q ? p : p - 300;
    switch (gRunUpStep) {
    case 0: {
        const GmoSidePlayRecord* a = gmoSidePlayRecord(q);
        camSetEyeXyz(15900.0f * (sign < 0.0f ? -1.0f : 1.0f), 0.0f, a ? f32(a->refZ) : 0.0f);
        t[0] = b.x, t[1] = b.y, t[2] = b.z;
        camSetFocal(1430.0f);
        gRunUpStep = 1;
        break;
    }
    case 1:
    case 2:
    case 3:
        t[0] += (b.x - t[0]) / 8.0f, t[1] += (b.y - t[1]) / 8.0f, t[2] += (b.z - t[2]) / 8.0f;
        if (gRunUpStep == 2) {
            f32 e[3];
            liveEye(e);
            camSetEyeXyz(e[0], e[1] + 5.1f, e[2]);
        }
        // Moves on by one step at most per call, so step 2 runs at least once even when v is
        // already past q - 50.
        if (gRunUpStep == 1 && v > q - 150) gRunUpStep = 2;
        else if (gRunUpStep == 2 && v > q - 50) gRunUpStep = 3;
        break;
    default: t[0] = b.x, t[1] = b.y, t[2] = b.z; break;
    }
    camSetTargetXyz(clampf(t[0], -13000.0f, 13000.0f), t[1], t[2]);
}

// The first call after a reset fixes eye, roll and focal and stores the view as an offset; later
// calls turn that offset alone. With both signs positive it starts as (-4608, 3136, -5331).
void mcmPresetPostCam(int reset, f32 sx, f32 sz) {
    if (reset) gPost.step = 0;
    const f32 X = sx < 0.0f ? -1.0f : 1.0f, Z = sz < 0.0f ? -1.0f : 1.0f;
    if (gPost.step == 0) {
        gPost.eye[0] = 13849.0f * X, gPost.eye[1] = -576.0f, gPost.eye[2] = 939.0f * Z;
        const f32 t[3] = {9241.0f * X, 2560.0f, -4392.0f * Z};
        for (int i = 0; i < 3; ++i) gPost.offset[i] = t[i] - gPost.eye[i];
        gPost.roll = 5.0f * X * Z;
        camSetEyeXyz(gPost.eye[0], gPost.eye[1], gPost.eye[2]);
        camSetTargetXyz(t[0], t[1], t[2]);
        camSetRoll(gPost.roll * kPi / 180.0f);
        camSetFocal(357.5f);
        gPost.step = 1;
        return;
    }
    if (!gmoPostCamReady()) return;
    f32 p[3];
    gmoPostCamPoint(p);
    // The ball's offset from the eye, blended with the last offset, keeps it in frame past the post.
    const bool past = std::fabs(p[2]) + 28.0f > 951.0f || std::fabs(p[0]) + 28.0f >= 13906.0f ||
                      std::fabs(p[1]) + 28.0f >= 624.0f;
    if (past) {
        const f32 len = std::sqrt(gPost.offset[0] * gPost.offset[0] + gPost.offset[1] * gPost.offset[1] +
                                  gPost.offset[2] * gPost.offset[2]);
        f32 d[3] = {p[0] - gPost.eye[0], p[1] - gPost.eye[1], p[2] - gPost.eye[2]};
        const f32 dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Scales the new direction to the old offset's length before blending, so the distance to
        // the ball does not affect the turn. A zero distance has no direction and leaves the
        // offset alone.
        if (dl > 0.0f)
            for (int i = 0; i < 3; ++i) gPost.offset[i] = 0.4f * d[i] * len / dl + 0.6f * gPost.offset[i];
    }
    camSetTargetXyz(gPost.eye[0] + gPost.offset[0], gPost.eye[1] + gPost.offset[1], gPost.eye[2] + gPost.offset[2]);
}

// The counter stands still during a pose override and carries on from the same number afterwards.
void mcmClockTask() {
    if (!mdiGet3dSwitchB()) return;
    if (poseOverride()) gClock.value = 3.0f * gmoReplayClock();
    else gClock.value = f32(gClock.counter++);
}

// Sets the value but not the counter, so the next clock task that gets past its switch overwrites
// it.
void mcmClockSet(f32 v) { gClock.value = v; }
f32 mcmClock() { return gClock.value; }
