/*
 * Keeps one master camera that setters and animations edit, and hands a copy of it to the view
 * each frame. Direction, distance, pitch and yaw are computed on demand, with cacheFlags recording
 * which are current; moving the eye or target clears those flags. camFrameUpdate limits the pitch,
 * builds the view matrix, copies the master into one of two alternating banks and pushes that
 * bank. An animation writes the view matrix itself and marks it fixed, which holds until a setter
 * clears the mark. camInit must run first, since nothing is pushed while active is zero.
 */
#include "gfx3d/camera.h"

#include <cmath>
#include <cstring>

#include "console/gu.h"
#include "gfx3d/animation.h"
#include "gfx3d/view.h"

namespace {

constexpr f32 kPi = 3.14159265f;
constexpr f32 kHalfPi = 1.5707964f;
// About 89 degrees. It keeps the view off the vertical, where the look-at's up vector would be
// parallel to the direction.
constexpr f32 kPitchLimit = 1.553343f;

struct Control {
    u32 cacheFlags;
    void (*updateHook)();
    u32 correctionRequest;
    u32 bankCounter;
    CameraState* currentBank;
    CameraState banks[2];
    u32 active;
    u32 pitchRatioOn;
    f32 pitchRatio;
};

CameraState gMaster;
Control gCtl;

// Refreshes direction and distance together. An eye at the origin and a target at (0, 3, 4) give
// distance 5 and direction (0, 0.6, 0.8). If the two points coincide there is no direction, so +z
// and a distance of 10000 are used.
void ensureDir() {
    if (gCtl.cacheFlags & kCamDirValid) return;
    Vec4 d{gMaster.target.x - gMaster.eye.x, gMaster.target.y - gMaster.eye.y, gMaster.target.z - gMaster.eye.z, 0};
    f32 l2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (l2 == 0) {
        gMaster.distance = 10000;
        gMaster.direction = Vec4{0, 0, 1, 0};
    } else {
        f32 l = std::sqrt(l2);
        gMaster.distance = l;
        gMaster.direction = Vec4{d.x / l, d.y / l, d.z / l, 0};
    }
    gCtl.cacheFlags |= kCamDirValid;
}

void rigidInverse(Mat4* out, const Mat4& m) { geoMatRigidInverse(out, &m); }
void mul(Mat4* out, const Mat4& a, const Mat4& b) { geoMatMul(out, &a, &b); }

// Works on the bank about to be drawn, so the master keeps its own near, far and focal values. A
// request is used up by one push.
void correct(CameraState& b) {
    u32 kind = gCtl.correctionRequest;
    if (kind == 0) return;
    if (kind == 1 && b.eye.y < -2000 && b.direction.y > 0) {
        f32 s = std::sin(kPi * b.direction.y);
        // The weight peaks at 1 for a direction.y of 0.5, where both formulas meet, and falls back
        // only to 0.4 at 1.
        f32 w = b.direction.y <= 0.5f ? s : 0.4f + 0.6f * s;
        // Fades the effect in between eye heights -2000 and -6000; at -4000 the weight is halved.
        if (b.eye.y > -6000) w = w * (2000 + b.eye.y) / -4000;
        b.near = 1700 * w + b.near * (1 - w);
    } else if (kind == 2 && b.focal > 5000) {
        b.focal = 5000;
        b.near = 300;
    }
    // The far limit drops from 15000 at a direction.y of 0.2 to 10000 at 1; at 0.6 it is 12500.
    f32 t = b.direction.y > 0.2f ? (b.direction.y - 0.2f) / 0.8f : 0.0f;
    f32 cap = 15000 * (1 - t) + 10000 * t;
    if (b.far > cap) b.far = cap;
    gCtl.correctionRequest = 0;
}

}  // namespace

// Brings an angle into -pi to pi by working in whole turns: 3 pi / 2 is 0.75 of a turn, which
// becomes -0.25, or -pi / 2. Angles already in range come back unchanged, without rounding.
f32 camWrapAngle(f32 a) {
    if (!(a < -kPi || a > kPi)) return a;
    f32 t = a * 0.15915494f;
    t = t - std::floor(t);
    if (t > 0.5f) t -= 1;
    return 2 * t * kPi;
}

// Resets the control state and banks but not the master camera, which camSetDefaults fills in.
void camInit() {
    gCtl.bankCounter = 0;
    gCtl.currentBank = nullptr;
    std::memset(gCtl.banks, 0, sizeof(gCtl.banks));
    gCtl.cacheFlags = 0;
    gCtl.correctionRequest = 0;
    gCtl.updateHook = nullptr;
    gCtl.active = 1;
    gCtl.pitchRatioOn = 1;
    gCtl.pitchRatio = 0;
}

void camSetDefaults() {
    std::memset(&gMaster, 0, sizeof(gMaster));
    gMaster.near = 50;
    gMaster.far = 16000;
    gMaster.focal = 1430;
    gMaster.cameraVector = Vec4{1, 1, 1, 0};
    gMaster.eye = Vec4{0, -10000, 5000, 1};
    gMaster.target = Vec4{0, 0, 0, 1};
    gMaster.focusDistance = 10;
    gMaster.focusRange1[0] = gMaster.focusRange1[1] = 1000;
    gMaster.focusRange2[0] = gMaster.focusRange2[1] = 1000;
    gCtl.cacheFlags = 0;
}

const CameraState* camMaster() { return &gMaster; }
u32 camCacheFlags() { return gCtl.cacheFlags; }
void camRequestClamp(int kind) { gCtl.correctionRequest = u32(kind); }
void camSetUpdateHook(void (*fn)()) { gCtl.updateHook = fn; }
void camSetPitchRatioOn(int on) { gCtl.pitchRatioOn = u32(on) & 0xff; }
f32 camGetPitchRatio() { return gCtl.pitchRatio; }

// Clearing every flag also drops the fixed mark, so the next frame rebuilds the view matrix from
// the new position.
void camSetEyeXyz(f32 x, f32 y, f32 z) {
    gMaster.eye = Vec4{x, y, z, 1};
    gCtl.cacheFlags = 0;
}
void camSetEye(const Vec4* v) { camSetEyeXyz(v->x, v->y, v->z); }
void camSetTargetXyz(f32 x, f32 y, f32 z) {
    gMaster.target = Vec4{x, y, z, 1};
    gCtl.cacheFlags = 0;
}
void camSetTarget(const Vec4* v) { camSetTargetXyz(v->x, v->y, v->z); }
void camGetEye(Vec4* out) { *out = gMaster.eye; }
f32 camGetEyeX() { return gMaster.eye.x; }
f32 camGetEyeY() { return gMaster.eye.y; }
f32 camGetEyeZ() { return gMaster.eye.z; }
void camGetTarget(Vec4* out) { *out = gMaster.target; }
f32 camGetTargetX() { return gMaster.target.x; }
f32 camGetTargetY() { return gMaster.target.y; }
f32 camGetTargetZ() { return gMaster.target.z; }
void camGetDir(Vec4* out) {
    ensureDir();
    *out = gMaster.direction;
}
f32 camGetDirX() { return ensureDir(), gMaster.direction.x; }
f32 camGetDirY() { return ensureDir(), gMaster.direction.y; }
f32 camGetDirZ() { return ensureDir(), gMaster.direction.z; }
f32 camGetDistance() { return ensureDir(), gMaster.distance; }

f32 camGetPitch() {
    if (!(gCtl.cacheFlags & kCamPitchValid)) {
        ensureDir();
        f32 y = gMaster.direction.y;
        // Pitch is negative when direction.y is positive. The ends are handled apart because
        // rounding can push y slightly past 1, where asin gives no number.
        gMaster.pitch = y >= 1 ? -kHalfPi : y <= -1 ? kHalfPi : std::asin(-y);
        gCtl.cacheFlags |= kCamPitchValid;
    }
    return gMaster.pitch;
}

f32 camGetYaw() {
    if (!(gCtl.cacheFlags & kCamYawValid)) {
        ensureDir();
        const Vec4& d = gMaster.direction;
        gMaster.yaw = (d.x == 0 && d.z == 0) ? 0.0f : std::atan2(d.x, d.z);
        gCtl.cacheFlags |= kCamYawValid;
    }
    return gMaster.yaw;
}

// Swings the target around the eye at the present distance, which ensureDir has to bring up to
// date first. The vector is stored as given, so it should have unit length. Pitch, yaw and a fixed
// view are invalidated.
void camSetDirection(f32 x, f32 y, f32 z) {
    ensureDir();
    f32 d = gMaster.distance;
    gMaster.target = Vec4{gMaster.eye.x + x * d, gMaster.eye.y + y * d, gMaster.eye.z + z * d, 1};
    gMaster.direction = Vec4{x, y, z, 0};
    gCtl.cacheFlags = kCamDirValid;
}

void camSetPitchYaw(f32 p, f32 y) {
    if (p < -kHalfPi) p = -kHalfPi;
    if (p > kHalfPi) p = kHalfPi;
    y = camWrapAngle(y);
    camSetDirection(std::cos(p) * std::sin(y), -std::sin(p), std::cos(p) * std::cos(y));
    // Stored after camSetDirection, which drops the pitch and yaw flags. Keeping the given yaw
    // matters near the vertical, where it can no longer be recovered from the direction.
    gMaster.pitch = p;
    gMaster.yaw = y;
    gCtl.cacheFlags = kCamDirValid | kCamPitchValid | kCamYawValid;
}

// Roll does not affect direction, pitch or yaw, so only the fixed view has to be given up.
void camSetRoll(f32 a) {
    gMaster.roll = camWrapAngle(a);
    gCtl.cacheFlags &= ~kCamViewFixed;
}
f32 camGetRoll() { return gMaster.roll; }
void camSetFocal(f32 d) { gMaster.focal = d < 200 ? 200 : d; }
f32 camGetFocal() { return gMaster.focal; }
// Near is at least 1 and far at least 100 beyond it: 0.5 and 50 become 1 and 101.
void camSetNearFar(f32 n, f32 f) {
    gMaster.near = n < 1 ? 1 : n;
    gMaster.far = f - gMaster.near < 100 ? gMaster.near + 100 : f;
}
void camGetNearFar(f32* n, f32* f) {
    *n = gMaster.near;
    *f = gMaster.far;
}
void camSetFocusOn(u32 v) { gMaster.focusOn = v; }
void camSetFocusDistance(f32 d) { gMaster.focusDistance = d; }
void camSetFocusParam(s32 v) { gMaster.focusParam = v; }
void camSetFocusRange1(f32 a, f32 b) {
    gMaster.focusRange1[0] = a < 0 ? 0 : a;
    gMaster.focusRange1[1] = b < 0 ? 0 : b;
}
void camSetFocusRange2(f32 a, f32 b) {
    gMaster.focusRange2[0] = a < 0 ? 0 : a;
    gMaster.focusRange2[1] = b < 0 ? 0 : b;
}

// Before the first frame update this is bank 0, which camInit cleared.
const CameraState* camCurrentBank() { return gCtl.currentBank ? gCtl.currentBank : &gCtl.banks[0]; }
void camGetBankEye(Vec4* out) { *out = camCurrentBank()->eye; }
f32 camGetBankEyeX() { return camCurrentBank()->eye.x; }
f32 camGetBankEyeY() { return camCurrentBank()->eye.y; }
f32 camGetBankEyeZ() { return camCurrentBank()->eye.z; }
void camGetBankDir(Vec4* out) { *out = camCurrentBank()->direction; }
f32 camGetBankDirX() { return camCurrentBank()->direction.x; }
f32 camGetBankPitch() { return camCurrentBank()->pitch; }
f32 camGetBankFocal() { return camCurrentBank()->focal; }
void camGetBankViewMatrix(f32* out) { std::memcpy(out, &camCurrentBank()->view, 64); }

// View space is a fifth of world scale with x mirrored, so eye and direction are converted before
// the look-at. Roll is multiplied in afterwards and so turns the picture about the viewing axis.
void camBuildViewMatrix() {
    if (gCtl.cacheFlags & kCamViewFixed) return;
    ensureDir();
    Vec4 e{-0.2f * gMaster.eye.x, 0.2f * gMaster.eye.y, 0.2f * gMaster.eye.z, 1};
    Vec4 f{-gMaster.direction.x, gMaster.direction.y, gMaster.direction.z, 0};
    Vec4 up{0, 1, 0, 0};
    Mat4 l;
    pltMatLookAt(&l, &e, &f, &up);
    f32 c = std::cos(gMaster.roll), s = std::sin(gMaster.roll);
    Mat4 r{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    mul(&gMaster.view, l, r);
}

// The hook runs first so that its changes to the camera are limited in the same frame. A fixed
// view is left alone, because setting the pitch would discard it.
void camClampPitch() {
    if (gCtl.updateHook) gCtl.updateHook();
    if (gCtl.cacheFlags & kCamViewFixed) return;
    f32 p = camGetPitch();
    if (p > kPitchLimit) camSetPitchYaw(kPitchLimit, camGetYaw());
    else if (p < -kPitchLimit) camSetPitchYaw(-kPitchLimit, camGetYaw());
}

void camPushToView() {
    if (!gCtl.active || !gCtl.currentBank) return;
    CameraState& b = *gCtl.currentBank;
    correct(b);
    vwSetNearClip(b.near);
    vwSetFarClip(b.far);
    vwSetScreenDistance(b.focal);
    vwSetLightScale(&b.cameraVector.x);
    ScePspFMatrix4 v;
    std::memcpy(&v, &b.view, 64);
    vwSetViewMatrix(&v);
    if (gCtl.pitchRatioOn) {
        f32 p = b.pitch, k;
        // k is 0 looking along -pi / 2, 40 at level and 90 from pi / 4 upwards. With near 50,
        // focal 1430 and a level pitch the ratio is 90 / 1430, about 0.063.
        if (p < 0) k = 40 * (1 + p / kHalfPi);
        else {
            f32 q = p / 0.7853982f;
            if (q > 1) q = 1;
            k = 40 * (1 - q) + 90 * q;
        }
        gCtl.pitchRatio = (b.near + k) / b.focal;
    } else {
        gCtl.pitchRatio = 0;
    }
}

void camFrameUpdate() {
    camClampPitch();
    camBuildViewMatrix();
    if (gCtl.active) {
        // the bank keeps the pitch as drawn
        camGetPitch();
        // Alternates between the banks, so the one used in the previous frame stays unchanged
        // during this one.
        gCtl.bankCounter = gCtl.bankCounter + 1 >= 2 ? 0 : gCtl.bankCounter + 1;
        gCtl.currentBank = &gCtl.banks[gCtl.bankCounter];
        *gCtl.currentBank = gMaster;
    }
    camPushToView();
}

// The reset clears the animation pointer, so restarting the same block still takes the full start
// path. Speed is zero because camApplyAnimation supplies the time on each call.
int camAnimStart(KeyframePlayer* p, const void* anim) {
    anmPlayerReset(p);
    p->speed = 0;
    return anmPlayerStart(p, anim, 0);
}

f32 camAnimLength(KeyframePlayer* p) { return p->animation ? anmGetLength(p->animation) : 0.0f; }

// Samples the animation at the given time and writes it into the master camera. Bits in flags keep
// the present values: 1 for near and far, 2 for focal, 4 for the camera vector and 8 for roll.
void camApplyAnimation(KeyframePlayer* p, const Mat4* base, int loop, int relative, f32 scale, f32 time, u32 flags) {
    if (!p->animation) return;
    anmPlayerSetTime(p, time);
    anmUpdate(p, loop);
    if (!(flags & 1)) {
        f32 n = p->scalar[kAnmNear];
        gMaster.near = n < 1 ? 1 : n;
        f32 f = p->scalar[kAnmFar];
        gMaster.far = f - gMaster.near < 100 ? gMaster.near + 100 : f;
    }
    if (!(flags & 2)) {
        // An angle of pi / 2 gives 320. An angle of 0 divides by zero, and the finite test turns
        // that into the minimum of 200.
        f32 fo = 320 / std::tan(p->scalar[kAnmAngle] / 2);
        gMaster.focal = (fo < 200 || !std::isfinite(fo)) ? 200 : fo;
    }
    if (!(flags & 4)) gMaster.cameraVector = Vec4{p->vector[0], p->vector[1], p->vector[2], p->vector[3]};
    Mat4 m;
    // The player's matrix takes the camera position to the origin, so its inverse is the camera's
    // placement, with its position in row 3.
    rigidInverse(&m, p->matrix);
    Mat4 ry{{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}};  // cos pi, sin pi = 0
    mul(&m, m, ry);
    if (base) mul(&m, m, *base);
    // Only the position is scaled; the axes must stay unit length for the inverse at the end.
    for (int i = 0; i < 3; ++i) m.m[3][i] *= scale;
    f32 d = 10000;
    if (relative) {
        // The current view has to be taken before eye and target are overwritten below, since it
        // is what the animation is placed relative to.
        camBuildViewMatrix();
        Mat4 inv;
        rigidInverse(&inv, gMaster.view);
        mul(&m, m, inv);
        d = camGetDistance();
    }
    // Undoes the conversion of camBuildViewMatrix: a factor of 5 against 0.2, and x mirrored back.
    gMaster.eye = Vec4{-5 * m.m[3][0], 5 * m.m[3][1], 5 * m.m[3][2], 1};
    gMaster.target = Vec4{gMaster.eye.x + d * -m.m[2][0], gMaster.eye.y + d * m.m[2][1], gMaster.eye.z + d * m.m[2][2], 1};
    gCtl.cacheFlags = 0;
    if (!(flags & 8)) {
        f32 s = -m.m[0][1];
        s = s > 1 ? 1 : s < -1 ? -1 : s;
        // asin covers only half a turn; a negative m[1][1] means the camera is upside down, so a
        // sine of 0.5 then gives 150 degrees instead of 30.
        gMaster.roll = camWrapAngle(m.m[1][1] >= 0 ? std::asin(s) : kPi - std::asin(s));
    }
    rigidInverse(&gMaster.view, m);
    // Keeps camBuildViewMatrix from replacing this matrix. The other flags stay clear, so
    // direction, pitch and yaw are worked out again from the new eye and target.
    gCtl.cacheFlags = kCamViewFixed;
}
