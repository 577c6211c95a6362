/*
 * Holds the camera and projection state in gView and derives the view, screen, projection and
 * viewport matrices from it. Setters of values that feed the matrices mark the state dirty, and
 * the matrix getters rebuild when needed; the screen offset rebuilds at once. vwState returns the
 * state without a rebuild, so its matrices can lag behind the setters. Fog coefficients are kept
 * apart and follow their own setters immediately. The rest tests boxes against a clip matrix and
 * offers small angle and clamp helpers.
 */
#include "gfx3d/view.h"

#include "gfx3d/model_draw.h"

#include <cmath>
#include <cstring>

namespace {

ViewState gView;

f32& at(ScePspFMatrix4& m, int r, int c) { return m.m[r * 4 + c]; }
f32 at(const ScePspFMatrix4& m, int r, int c) { return m.m[r * 4 + c]; }

// Row-vector order: the result applies a first, then b. It is built in r so that out may be one of
// the inputs.
void mul(ScePspFMatrix4& out, const ScePspFMatrix4& a, const ScePspFMatrix4& b) {
    ScePspFMatrix4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            f32 s = at(a, i, 0) * at(b, 0, j);
            s += at(a, i, 1) * at(b, 1, j);
            s += at(a, i, 2) * at(b, 2, j);
            s += at(a, i, 3) * at(b, 3, j);
            at(r, i, j) = s;
        }
    out = r;
}

// Chosen so that fogC0 + fogC1 / depth is 255 at fogNear and 255 - fogLevel at fogFar. With level
// 255 and range 100000 to 200000, C0 is -255 and C1 is 51000000: 510 - 255 = 255 at the near end,
// 255 - 255 = 0 at the far end.
void fogCoefficients() {
    const f32 L = f32(gView.fogLevel), n = gView.fogNear, f = gView.fogFar;
    const f32 inv = f == n ? 1.0f : 1.0f / (f - n);
    gView.fogC0 = (255.0f - L) + (L - L * (f + n) * inv) / 2.0f;
    gView.fogC1 = L * n * f * inv;
}

void rebuildIfDirty() {
    if (gView.dirty) vwUpdateMatrices();
}

}  // namespace

void vwInit() {
    // Leaves the input view matrix all zero until vwSetViewMatrix is called.
    std::memset(&gView, 0, sizeof gView);
    vwSetDefaults();
}

// Does not reset the input view matrix or the centre offset; those keep their last values.
void vwSetDefaults() {
    gView.dirty = 1;
    vwSetFogLevel(255);
    vwSetFogColor(0.0f, 0.0f, 0.0f);
    vwSetFogRange(100000.0f, 200000.0f);
    vwSetScreenDistance(512.0f);
    vwSetViewportSize(480, 272);
    vwSetScreenSize(480, 272);
    vwSetNearClip(128.0f);
    vwSetFarClip(200000.0f);
    vwSetDepthRange(1, 65535);
    vwSetAmbientColor(0.3f, 0.3f, 0.3f);
    const f32 scale[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    vwSetLightScale(scale);
}

// Needs a far clip different from the near clip and a screen size that is not 0, as it divides by
// both.
void vwUpdateMatrices() {
    ViewState& v = gView;
    v.dirty = 0;
    const f32 d = v.screenDistance, n = v.nearClip, f = v.farClip;
    // 2048 is the middle of the GE's 4096-wide drawing space.
    const f32 cx = 2048.0f + v.centreOffsetX, cy = 2048.0f + v.centreOffsetY;
    const f32 W = f32(v.screenWidth), H = f32(v.screenHeight);

    v.screenMatrix = ScePspFMatrix4{};
    at(v.screenMatrix, 0, 0) = kVwAspect * d;
    at(v.screenMatrix, 1, 1) = -(-1.0f) * d;
    at(v.screenMatrix, 2, 0) = cx;
    at(v.screenMatrix, 2, 1) = cy;
    // With the term in row 3, depth before the divide runs from 0 at the near clip to f at the far
    // clip.
    at(v.screenMatrix, 2, 2) = f / (f - n);
    at(v.screenMatrix, 2, 3) = 0.5625f;
    at(v.screenMatrix, 3, 2) = -f * n / (f - n);

    v.view = v.inputView;
    mul(v.screenView, v.view, v.screenMatrix);

    v.projection = ScePspFMatrix4{};
    at(v.projection, 0, 0) = 2.0f * d / W;
    at(v.projection, 1, 1) = -2.0f * d / H;
    // Here depth before the divide runs from -n at the near clip to f at the far clip.
    at(v.projection, 2, 2) = (f + n) / (f - n);
    at(v.projection, 2, 3) = kVwAspect;
    at(v.projection, 3, 2) = -2.0f * f * n / (f - n);

    v.viewport = ScePspFMatrix4{};
    at(v.viewport, 0, 0) = W / 2.0f;
    at(v.viewport, 1, 1) = H / 2.0f;
    // The scale is negative, so depth is reversed: with 1 and 65535 it is -32767 around 32768,
    // taking -1 to 65535 and 1 to 1.
    at(v.viewport, 2, 2) = f32(v.zMin - v.zMax) / 2.0f;
    at(v.viewport, 3, 0) = cx;
    at(v.viewport, 3, 1) = cy;
    at(v.viewport, 3, 2) = f32(v.zMin + v.zMax) / 2.0f;
    at(v.viewport, 3, 3) = kVwAspect;

    v.unit = ScePspFMatrix4{};
    for (int i = 0; i < 4; ++i) at(v.unit, i, i) = 1.0f;
}

const ViewState& vwState() { return gView; }

void vwSetFogLevel(int level) {
    gView.fogLevel = u8(level);
    fogCoefficients();
}
void vwSetFogRange(f32 near, f32 far) {
    gView.fogNear = near;
    gView.fogFar = far;
    fogCoefficients();
}
void vwSetFogColor(f32 r, f32 g, f32 b) {
    gView.fogColour[0] = r;
    gView.fogColour[1] = g;
    gView.fogColour[2] = b;
    gView.fogColour[3] = 0.0f;
}
void vwSetAmbientColor(f32 r, f32 g, f32 b) {
    gView.ambient[0] = r;
    gView.ambient[1] = g;
    gView.ambient[2] = b;
    gView.ambient[3] = 1.0f;
}
void vwSetLightScale(const f32* v) {
    if (v) std::memcpy(gView.lightScale, v, sizeof gView.lightScale);
}
void vwSetScreenDistance(f32 d) {
    gView.screenDistance = d;
    gView.dirty = 1;
}
void vwSetViewportSize(int w, int h) {
    gView.viewportWidth = w;
    gView.viewportHeight = h;
    gView.dirty = 1;
}
void vwSetScreenSize(int w, int h) {
    gView.screenWidth = w;
    gView.screenHeight = h;
    gView.dirty = 1;
}
void vwSetNearClip(f32 n) {
    gView.nearClip = n;
    gView.dirty = 1;
}
void vwSetFarClip(f32 f) {
    gView.farClip = f;
    gView.dirty = 1;
}
void vwSetDepthRange(int zMin, int zMax) {
    gView.zMin = zMin;
    gView.zMax = zMax;
    gView.dirty = 1;
}
void vwSetViewMatrix(const ScePspFMatrix4* m) {
    if (!m) return;
    gView.inputView = *m;
    gView.dirty = 1;
}
void vwSetScreenOffset(const f32* xy) {
    if (!xy) return;
    gView.centreOffsetX = xy[0];
    gView.centreOffsetY = xy[1];
    vwUpdateMatrices();
}

// The pointer leads into gView, so a later rebuild changes the matrix behind it.
const ScePspFMatrix4* vwGetProjectionMatrix() {
    rebuildIfDirty();
    return &gView.projection;
}
const ScePspFMatrix4* vwGetViewMatrix() {
    rebuildIfDirty();
    return &gView.view;
}
const ScePspFMatrix4* vwGetScreenViewMatrix() {
    rebuildIfDirty();
    return &gView.screenView;
}
// With no centre offset, an input of 2048 / 0.5625 on both axes lands on (240, 136), the middle of
// a 480 x 272 screen.
void vwScreenValueToPixel(const f32 in[2], f32 out[2]) {
    constexpr f32 kW = 0.5625f;   // the screen matrix's w per unit of depth
    const ViewState& v = gView;
    const f32 cx = 2048.0f + v.centreOffsetX, cy = 2048.0f + v.centreOffsetY;
    // the GE's offset puts pixel (0, 0) at (1808, 1912) less the centre's shift
    out[0] = (cx - 1808.0f) + (kW * in[0] - cx) / (kVwAspect * kVwAspect);
    out[1] = (cy - 1912.0f) + (kW * in[1] - cy) / kVwAspect;
}

const ScePspFMatrix4* vwGetIdentityMatrix() {
    rebuildIfDirty();
    return &gView.unit;
}

int vwGetFogLevel() { return gView.fogLevel; }
f32 vwGetFogNear() { return gView.fogNear; }
f32 vwGetFogFar() { return gView.fogFar; }
void vwGetFogColor(f32* rgb) {
    for (int i = 0; i < 3; ++i) rgb[i] = gView.fogColour[i];
}
f32 vwGetNearClip() { return gView.nearClip; }
f32 vwGetFarClip() { return gView.farClip; }
int vwGetScreenWidth() { return gView.screenWidth; }
int vwGetScreenHeight() { return gView.screenHeight; }

// Takes eight points of four floats; the fourth is ignored and counts as 1. Returns 1 when all
// eight lie beyond the same clip plane. 0 does not prove that the box is visible, since its
// corners may be outside different planes.
int vwPointsOutsideClip(const ScePspFMatrix4* matrix, const f32* points) {
    if (!matrix || !points) return 0;
    const ScePspFMatrix4& m = *matrix;
    // Per axis: every point so far beyond +w, every point so far beyond -w.
    bool above[3] = {true, true, true}, below[3] = {true, true, true};
    for (int p = 0; p < 8; ++p) {
        const f32* q = points + 4 * p;
        f32 c[4];
        for (int j = 0; j < 4; ++j) c[j] = q[0] * at(m, 0, j) + q[1] * at(m, 1, j) + q[2] * at(m, 2, j) + at(m, 3, j);
        bool any = false;
        for (int a = 0; a < 3; ++a) {
            above[a] = above[a] && c[a] > c[3];
            below[a] = below[a] && c[a] < -c[3];
            any = any || above[a] || below[a];
        }
        // Once no plane has all the points so far outside it, later points cannot change the
        // answer.
        if (!any) return 0;
    }
    return 1;
}

int vwPointsOutsideCurrentClip(const f32* points) { return vwPointsOutsideClip(mdlCurrentClipMatrix(), points); }

// The minimum corner is in floats 0-2 and the maximum in 4-6.
int vwBoxOutsideClip(const f32* box) {
    if (!box) return 0;
    const f32* lo = box;
    const f32* hi = box + 4;
    // Minimum and maximum first, then the six mixed corners.
    const u8 pick[8][3] = {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    f32 points[8 * 4];
    for (int p = 0; p < 8; ++p) {
        for (int a = 0; a < 3; ++a) points[4 * p + a] = pick[p][a] ? hi[a] : lo[a];
        points[4 * p + 3] = 1.0f;
    }
    return vwPointsOutsideCurrentClip(points);
}

// x and y must not both be 0, as their ratio would not be a number.
f32 mthAtan2Fast(f32 y, f32 x) {
    const f32 r = y / x;
    const int q = (std::signbit(y) ? 1 : 0) + (std::signbit(x) ? 2 : 0);
    if (std::fabs(r) <= 1.0f) {
        // Approximates the arc tangent for ratios up to 1: a ratio of 1 gives 0.7817, against the
        // exact 0.7854. The quadrant then sets sign and offset.
        const f32 t = std::fabs(r) / (1.0f + 0.279296875f * r * r);
        switch (q) {
        case 0: return t;
        case 1: return -t;
        case 2: return 3.140625f - t;
        default: return t - 3.140625f;
        }
    }
    // Steep ratios use the inverse, measured from a quarter turn. s keeps its sign, so y 2 and x
    // -1 give t = -0.467 and an angle of 2.038. An x of 0 gives plus or minus 1.5703125.
    const f32 s = 1.0f / r;
    const f32 t = s / (1.0f + 0.279296875f * s * s);
    return (q == 0 || q == 2) ? 1.5703125f - t : -1.5703125f - t;
}

f32 mthWrapAngle(f32 a) {
    // A value too large for the steps to move (or not finite) would loop for ever.
    if (!std::isfinite(a)) return a;
    // fmod leaves less than one turn, so the loops below then take at most one step.
    if (std::fabs(a) > 65536.0f) a = std::fmod(a, 6.2831855f);
    while (a < -3.1415927f) a += 6.2831855f;
    while (a > 3.1415927f) a -= 6.2831855f;
    return a;
}

// The lower bound is tested first and wins if the bounds are crossed. A NaN passes through
// unchanged.
f32 mthClampF(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }
int mthClampI(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
