// The follow camera's lens (focal from the framing, near plane, ground
// pull-back, dolly, close view, corner mask, depth of field) and its shake.
#include "matchview/follow_camera.h"
#include "matchview/follow_internal.h"

#include "gfx3d/camera.h"
#include "matchview/motion.h"
#include "runtime/settings.h"

#include <algorithm>
#include <cmath>

namespace {

MatchCameraWork& W() { return *mcmWork(); }
u32 gDofWord = 0;
f32 gDofBase = 2000.0f;

// The near and far planes are put back only if a request was in force, so clearing twice leaves
// them as they are.
void clearFramingRequest() {
    MatchCameraWork& w = W();
    if (w.framingRequest > 0.0f) camSetNearFar(50.0f, 16000.0f);
    w.framingRequest = 0.0f;
}

// Positive s moves the eye toward the aim, negative pulls it back. The basis origin does not move
// along, and w is put back to 1 because the sum also adds the forward's w.
void moveEye(f32 s) {
    MatchCameraWork& w = W();
    w.eye = fcam::add(w.eye, fcam::scale(w.basis.forward, s));
    w.eye.w = 1.0f;
}

}  // namespace

// The sign of v picks its meaning: positive is a framing size, zero drops the request, negative is
// a focal length. The focal length is kept as a positive number under kFwFocalRequest until
// mcmFocalFromDepth, which has the depth, turns it into a framing.
void mcmSetFraming(f32 v) {
    MatchCameraWork& w = W();
    if (v < 0.0f) {
        w.framingRequest = fcam::clampf(-v, w.minFocal, 40000.0f);
        w.flags |= kFwFocalRequest;
    } else if (v == 0.0f) {
        clearFramingRequest();
        w.flags &= ~kFwFocalRequest;
    } else {
        w.framingRequest = fcam::clampf(v, 200.0f, 30000.0f);
        w.flags &= ~kFwFocalRequest;
    }
}

// mcmFocalFromDepth can leave a provisional framing as a negative number, while mcmLensStep stores
// a positive one, so the sign is dropped here. The request stands in when the measure is exactly
// zero.
f32 mcmGetFraming() {
    const MatchCameraWork& w = W();
    if (w.measured > 0.0f) return w.measured;
    if (w.measured < 0.0f) return -w.measured;
    return w.framingRequest;
}
f32 mcmGetFramingRequest() { return W().framingRequest; }

void mcmFocalFromDepth(f32 depth) {
    MatchCameraWork& w = W();
    const f32 x = std::max(depth, 1.0f);
    if (w.flags & kFwFocalRequest) {
        // Framing is 1031.25 * depth / focal: a requested focal of 2062.5 at depth 4000 becomes a
        // framing of 2000, which then holds while the depth changes.
        w.framingRequest = 1031.25f * x / w.framingRequest;
        w.flags &= ~kFwFocalRequest;
    }
    // In a running shot a focal of zero or less is an instruction: zero drops the request, and
    // -1500 asks for a framing of 1500.
    if (w.focal <= 0.0f && fcam::running()) {
        if (w.focal == 0.0f) clearFramingRequest();
        else w.framingRequest = fcam::clampf(-w.focal, 200.0f, 30000.0f);
        w.flags &= ~kFwFocalRequest;
    }
    if (w.framingRequest > 0.0f) {
        w.focal = 1031.25f * x / w.framingRequest;
        // A near subject can need less than minFocal; the floor wins and the framing comes out
        // smaller than requested.
        if (w.focal > 0.0f && w.focal < w.minFocal) w.focal = w.minFocal;
    }
    // a key or animation with no focal at all takes the shortest one
    if (w.focal <= 0.0f) w.focal = w.minFocal;
    if (w.measured <= 0.0f) w.measured = -1031.25f * x / w.focal;
    else if (w.framingRequest == 0.0f) w.measured = 1031.25f * x / w.focal;
}

// Below 1031.25 the result falls linearly, to 10 at 444, and turns negative under about 297, so
// mcmLensStep applies a floor of 5.
f32 mcmNearOf(f32 F) {
    if (F < 1031.25f) return 50.0f * (1.0f - 0.8f * (1031.25f - F) / 587.25f);
    return 50.0f * F / 1031.25f;
}

// The pieces meet at their ends (3000 at 1000, 8000 at 2000, 8200 at 3000 and 6000), so a gradual
// zoom does not make the near plane jump. Keep them joined when changing a slope.
f32 mcmNearMargin(f32 R) {
    if (R <= 750.0f) return 2600.0f;
    if (R <= 1000.0f) return 2600.0f + 1.6f * (R - 750.0f);
    if (R <= 2000.0f) return 3000.0f + 5.0f * (R - 1000.0f);
    if (R <= 3000.0f) return 8000.0f + 0.2f * (R - 2000.0f);
    if (R <= 6000.0f) return 8200.0f;
    return 8200.0f + 15.0f * (R - 6000.0f);
}

// Follows the bottom edge of the frame to the ground at y = 0 and returns the depth along the view
// axis. Up is negative y: an eye at y -1000 with a level view and focal 1440 gives q = -0.1 and
// depth 10000. Zero means no hit in front, or no horizontal distance to the target. The early
// returns leave kOut untouched, so a caller must preset it.
f32 mcmGroundDepthAtBottom(f32* kOut) {
    const MatchCameraWork& w = W();
    const f32 dx = w.target.x - w.eye.x, dz = w.target.z - w.eye.z;
    const f32 h = std::sqrt(dx * dx + dz * dz);
    if (h == 0.0f || w.focal == 0.0f) return 0.0f;
    const f32 s = (w.target.y - w.eye.y) / h;
    const f32 q = -144.0f / w.focal - s;
    if (q == 0.0f) return 0.0f;
    const f32 k = std::sqrt(1.0f + s * s);
    if (kOut) *kOut = k;
    const f32 r = k * w.eye.y / q;
    return r > 0.0f ? r : 0.0f;
}

void mcmLensStep() {
    MatchCameraWork& w = W();
    f32 a = std::max(w.rawAimDepth, 1.0f);
    if (!(w.flags & kFwHoldFocus)) w.focusDepth = w.subjectDepth;
    if (w.focal <= 0.0f) w.focal = w.minFocal;
    w.measured = 1031.25f * a / w.focal;
    if (w.framingRequest <= 0.0f) {
        f32 k = 1.0f;
        f32 g = mcmGroundDepthAtBottom(&k);
        w.groundDepth = g;
        // For subjects 0 to 26, ground nearer than 1280 at the bottom edge pulls the eye back and
        // lengthens the focal by the same amount.
        if (w.framed[0] < 27 && g > 0.0f && w.eye.y < -5.0f) {
            f32 s = 1280.0f - g * k;
            if (s > 0.0f) {
                // back along the view, but not below 5 above the ground
                const f32 fy = w.basis.forward.y;
                // Looking up, a pull back sinks the eye. At y -50 with fy -0.1 the pull is cut to
                // 450, which ends at y -5.
                if (fy < 0.0f && w.eye.y - s * fy > -5.0f) s = (5.0f + w.eye.y) / fy;
                moveEye(-s);
                w.focusDepth += s;
                w.focal += s;
                a += s;
                w.measured = 1031.25f * a / w.focal;
                w.groundDepth = mcmGroundDepthAtBottom(nullptr);
            }
        }
        const f32 n = std::max(mcmNearOf(w.focal), 5.0f);
        camSetNearFar(n, 16000.0f);
        if (w.flags & kFwDepthOfField) mcmDepthOfField(w.focusDepth, w.focal, w.aperture);
        w.flags &= ~kFwCloseView;
        return;
    }
    const f32 D = w.subjectDepth;
    const f32 R = 1031.25f * D / w.focal;
    if (w.flags & kFwDolly) {
        const f32 fy = w.basis.forward.y;
        // The dolly closes in on subjects beyond 4000, or beyond as little as 2000 when looking
        // down. The move is full up to framing 1000 and fades to nothing at 11000. For D 9000, R
        // 6000 and a level view, p is 2500 and the focal drops from about 1547 to 1117, which
        // keeps R.
        const f32 W0 = fy > 0.0f ? 4000.0f - 2000.0f * fy : 4000.0f;
        f32 p = 0.0f;
        if (R <= 1000.0f) p = D - W0;
        else if (R <= 11000.0f) p = (11000.0f - R) * (D - W0) / 10000.0f;
        if (p > 0.0f) {
            moveEye(p);
            w.focusDepth -= p;
            a -= p;
            w.focal = 1031.25f * (D - p) / R;
        }
        const f32 m = (w.flags & kFwNoNearPush) ? 0.0f : a - mcmNearMargin(R);
        f32 n = std::max(std::min(mcmNearOf(w.focal), 0.1f * a), 5.0f);
        n = std::max(5.0f * n, m);
        w.groundDepth = mcmGroundDepthAtBottom(nullptr);
        // n is five times the near distance, so the near plane stays within a fifth of the depth
        // where the ground enters the frame.
        if (w.groundDepth > 0.0f) n = std::min(n, w.groundDepth);
        camSetNearFar(0.2f * n, 16000.0f);
    } else {
        // Without the dolly the eye is held to at most R * shot.focal[0] / 1031.25 from the aim;
        // it moves in when farther and is not moved out when nearer.
        const f32 p = a - R * w.shot.focal[0] / 1031.25f;
        if (p > 0.0f) {
            moveEye(p);
            if (!(w.flags & kFwHoldFocus)) w.focusDepth = R;
        }
        w.groundDepth = mcmGroundDepthAtBottom(nullptr);
        camSetNearFar(50.0f, 16000.0f);
    }
    if (w.flags & kFwDepthOfField) mcmDepthOfField(w.focusDepth, w.focal, w.aperture);
    const f32 c = 1056000.0f / w.focal + mcmGetFraming();
    // Separate limits, on below 4000 and off above 5000, keep the flag from flickering when c
    // hovers around one value.
    if (w.flags & kFwCloseView) {
        if (c > 5000.0f) w.flags &= ~kFwCloseView;
    } else if (c < 4000.0f) {
        w.flags |= kFwCloseView;
    }
}

void mcmDepthOfField(f32 focusDepth, f32 focal, f32 aperture) {
    // Ranges widen with the aperture and narrow with a longer lens.
    const f32 rel = focal / 480.0f;
    const f32 ap = aperture > 0.0f ? aperture : 2.0f;
    // The base restarts at 2000 during the first six frames of follow time, then eases a tenth of
    // the way per call, so a focus jump does not snap the ranges. With base 2000, aperture 2 and
    // focal 480 the widths are 1700 and 2050.
    if (fcam::frames() < 6) gDofBase = 2000.0f;
    gDofBase += (focusDepth - gDofBase) * 0.1f;
    const f32 nearW = (1000.0f + 0.35f * gDofBase) * ap * 0.5f / rel;
    const f32 farW = (1250.0f + 0.4f * gDofBase) * ap * 0.5f / rel;
    camSetFocusDistance(focusDepth);
    camSetFocusRange1(std::max(focusDepth - nearW, 0.0f), std::max(focusDepth - nearW * 1.5f, 0.0f));
    camSetFocusRange2(focusDepth + farW, focusDepth + farW * 1.4f);
    gDofWord = 1;
}

// Projects four ground corners and sets one bit per edge whose end lies left of its start on
// screen, with both ends more than 1.3 half widths from the centre.
u8 mcmCornerMask() {
    const MatchCameraWork& w = W();
    if (w.focal <= 0.0f) return 0;
    static constexpr f32 kC[4][2] = {{14489, 9753}, {-14489, 9753}, {-14489, -9753}, {14489, -9753}};
    f32 sx[4], sy[4];
    for (int i = 0; i < 4; ++i) {
        V4 v;
        mcmWorldToView(w.basis, &v, v4(kC[i][0], 0.0f, kC[i][1], 1.0f));
        // The floor keeps corners beside or behind the camera from dividing by zero or flipping
        // sign.
        const f32 d = std::max(v.z, 1.0f);
        sx[i] = v.x * w.focal / (256.0f * d);
        sy[i] = v.y * w.focal / (144.0f * d);
    }
    static constexpr u8 kBits[4] = {1, 4, 2, 8};
    u8 m = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) & 3;
        if (sx[j] < sx[i] && std::fabs(sx[i]) > 1.3f && std::fabs(sx[j]) > 1.3f) m |= kBits[i];
    }
    (void)sy;
    return m;
}

// ---- shake

void mcmSetShake(f32 amplitude, f32 rate, u8 rollFactor) {
    CameraShake& s = W().shake;
    s.amplitude = fcam::clampf(amplitude, 0.0f, 4000.0f);
    s.rate = rate <= 0.0f ? 0.31f : rate;
    s.rollFactor = rollFactor;
}

void mcmSetViewOffset(f32 x, f32 y, f32 z) { W().viewOffset = v4(x, y, z, 0.0f); }

void mcmShakeStep() {
    MatchCameraWork& w = W();
    CameraShake& s = w.shake;
    const f32 A = s.amplitude;
    auto sr = [] { return f32(rndInt(1000) - 500) / 500.0f; };
    f32 ox = 0.0f, oy = 0.0f, oz = 0.0f;
    if (A == 0.0f || !fcam::running()) s.state = 0;
    if (A != 0.0f) {
        if (s.state == 0) {
            // Each draw has its own statement because the evaluation order of function arguments
            // is unspecified and would change which axis gets which number.
            const f32 s1 = sr();
            const f32 s2 = sr();
            s.control = v4(0.21f * A * s1, 0.3f * A * s2, 0.0f, 1.0f);
            s.end = v4(0, 0, 0, 1);
            s.u = 0.0f;
            s.state = 1;
        }
        if (s.state == 1) {
            const V4 P = s.end;
            V4 T = fcam::sub(P, s.control);
            // Q mirrors the old control point through P, so the new curve leaves P in the
            // direction the last one arrived and the shake has no kink.
            const V4 Q = fcam::add(P, T);
            const f32 s3 = sr();
            const f32 s4 = sr();
            const V4 N = v4(0.7f * A * s3, A * s4, 0.0f, 1.0f);
            const V4 D = fcam::sub(N, P);
            const f32 dl = std::sqrt(D.x * D.x + D.y * D.y), tl = std::sqrt(T.x * T.x + T.y * T.y);
            if (tl > 0.0f && tl > 1.2f * dl) T = fcam::scale(T, 1.2f * dl / tl);
            else if (tl > 0.0f && tl < 0.4f * dl) T = fcam::scale(T, 0.4f * dl / tl);
            const f32 k1 = rndFloat(1200.0f) / 1000.0f - 0.4f;
            const f32 k2 = rndFloat(1200.0f) / 1000.0f - 0.4f;
            s.control = v4(N.x + k1 * D.x + k2 * T.x, N.y + k1 * D.y + k2 * T.y, 0.0f, 1.0f);
            const V4& C = s.control;
            // Cubic Bezier through a0, q, c, n as power coefficients, highest first: u = 0 gives
            // a0 and u = 1 gives n.
            auto coeffs = [](f32* o, f32 a0, f32 q, f32 c, f32 n) {
                o[0] = n - a0 + 3.0f * q - 3.0f * c;
                o[1] = 3.0f * a0 + 3.0f * c - 6.0f * q;
                o[2] = 3.0f * (q - a0);
                o[3] = a0;
            };
            coeffs(s.bx, P.x, Q.x, C.x, N.x);
            coeffs(s.by, P.y, Q.y, C.y, N.y);
            f32 cubic[8];
            for (int i = 0; i < 4; ++i) cubic[i] = s.bx[i], cubic[4 + i] = s.by[i];
            f32 L = mcmSplineArcLength(cubic, 3.0f);
            if (L == 0.0f) L = 1.0f;
            const f32 r = f32(rndInt(80));
            s.du = (0.5f + 0.5f * A / L) / (60.0f * motFrameFactor() * s.rate) * (0.6f + 0.01f * r);
            s.end = N;
            s.u = 0.0f;
            s.state = 2;
        }
        s.u += s.du;
        // Past the end the offset lands exactly on the end point, and state 1 makes the next call
        // plan a new curve from there.
        if (s.u > 1.0f) {
            ox = s.end.x, oy = s.end.y;
            s.state = 1;
        } else {
            const f32 u = s.u;
            ox = ((s.bx[0] * u + s.bx[1]) * u + s.bx[2]) * u + s.bx[3];
            oy = ((s.by[0] * u + s.by[1]) * u + s.by[2]) * u + s.by[3];
        }
        if (s.rollFactor > 0) w.roll -= 0.05f * (ox / A) * f32(s.rollFactor);
    }
    if (!fcam::running()) return;
    const f32 F = mcmGetFraming();
    // Mode 1 takes the offset as a share of the half frame: at framing 2062.5 an x of 0.5 adds
    // 256.
    if (w.offsetMode == 1) {
        ox += fcam::halfWidth(F) * w.viewOffset.x;
        oy += fcam::halfHeight(F) * w.viewOffset.y;
        oz += fcam::halfHeight(F) * w.viewOffset.z;
    }
    ox += w.viewOffset.x, oy += w.viewOffset.y, oz += w.viewOffset.z;
    if (ox == 0.0f && oy == 0.0f) return;
    V4 d;
    mcmViewToWorld(w.basis, &d, v4(ox, oy, 0.0f, 0.0f));
    // The target is put back at the old distance along the new forward, so the offset turns the
    // view without changing the aim distance.
    const f32 D = w.basis.origin.w;
    w.target = fcam::add(w.target, d);
    w.target.w = 1.0f;
    mcmViewBasis(&w.basis, w.target, w.eye);
    w.target = fcam::add(w.eye, fcam::scale(w.basis.forward, D));
    w.target.w = 1.0f;
    w.basis.origin.w = D;
}
