// Keeps a fixed position's aim on the pitch: ground line low in the picture,
// visible ground inside the pitch and its surroundings, blended in over up
// to 40 calls.
#include "matchview/follow_camera.h"
#include "matchview/follow_internal.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr f32 kHalfLength = 13465.0f, kHalfWidth = 8729.0f;
// Blend counters for the aim's x, y and z, kept between calls. A counter returns to 0 when its
// axis needs no correction.
u8 gA = 0, gB = 0, gC = 0;

MatchCameraWork& W() { return *mcmWork(); }

// Moves value toward target with a weight that grows per call: n is 1 on the first call, giving
// the halfway point, and stops at 40, giving 40/41 of the way. A panState of 0 skips the build-up.
f32 blend(u8& n, f32 value, f32 target) {
    if (W().channels.panState == 0) n = 40;
    else if (n < 40) ++n;
    return (value + f32(n) * target) / (f32(n) + 1.0f);
}

struct GroundPt {
    f32 x, z;
    int sign;
};

// Shifts an edge point by the picture's half height along the line of sight and its half width
// across it, so that an aim placed there takes the picture's size into account. sigma names the
// side in z. The returned sign is 1 when the edge lies outward from the eye and -1 otherwise.
GroundPt edgeHit(f32 px, f32 py, f32 pz, int sigma, f32 hw, f32 hh) {
    const MatchCameraWork& w = W();
    const f32 dx = px - w.eye.x, dy = py - w.eye.y, dz = pz - w.eye.z;
    f32 h = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (h == 0.0f) h = 0.001f;
    const f32 s = dy / h;
    const f32 c = std::sqrt(std::max(1.0f - s * s, 0.0f));
    const f32 hc = h * c > 0.0f ? h * c : 0.001f;
    const f32 ux = dx / hc, uz = dz / hc;
    const f32 a = f32(sigma) * uz;
    f32 R;
    int sign;
    const f32 k = hh > 10.0f && s > 0.0f ? 1.0f + (1.0f + 0.6f * (c / s - 1.0f)) * 0.00012f * (hh - 10.0f) : 1.0f;
    if (a >= 0.0f) {
        sign = 1;
        R = hh;
    } else {
        sign = -1;
        // Dividing by the slope s stretches the distance at flat angles; the cap at 10 is the
        // value for s = 0.1 and avoids division by zero.
        R = s <= 0.1f ? 10.0f * hh * k : hh * k / s;
    }
    const f32 e = hh > 10.0f ? 1.0f + 0.0002f * (hh - 10.0f) : 1.0f;
    const f32 b = hw * e * f32(sigma) * ux;
    return {px - a * R * ux + b * uz, pz - a * R * uz - b * ux, sign};
}

// Crossing of the eye-aim line (parameter t) with the segment p-q (parameter u).
bool cross(f32 ex, f32 ez, f32 ax, f32 az, const GroundPt& p, const GroundPt& q, f32* t, f32* u) {
    // t is 0 at the eye and 1 at the aim; u runs from 0 at p to 1 at q. Parallel lines return
    // false and leave both outputs unset.
    const f32 rx = ax - ex, rz = az - ez, sx = q.x - p.x, sz = q.z - p.z;
    const f32 den = rx * sz - rz * sx;
    if (den == 0.0f) return false;
    *t = ((p.x - ex) * sz - (p.z - ez) * sx) / den;
    *u = ((p.x - ex) * rz - (p.z - ez) * rx) / den;
    return true;
}

}  // namespace

void mcmPitchAimCounters(u8 out[3]) { out[0] = gA, out[1] = gB, out[2] = gC; }

void mcmPitchAimAdjust(V4* aim, f32 F) {
    const MatchCameraWork& w = W();
    const u16 cls = w.sideClass;
    if (cls == 0) return;
    const f32 hw = fcam::halfWidth(F), hh = fcam::halfHeight(F);
    if (cls & 1) {
        aim->y = 0.0f;
    } else if (cls & 2) {
        const f32 T = -std::min(0.55f * hh, 235.25f);
        const f32 L = -0.55f * hh;
        // With a half height of 400, T and L are both -220: an aim y of -300 becomes -220 and -500
        // becomes -280. The two branches meet at T + L, so there is no jump.
        f32 y = aim->y - T < L ? aim->y - L : T;
        const f32 u = 1.8f * T + std::min(1.3f * T, -0.8f * hh);
        if (y < u) y = blend(gB, y, u);
        else gB = 0;
        aim->y = y;
    }
    if ((cls & 4) && aim->y > w.eye.y + 10.0f) {
        // The rectangle grows with an aim already outside the pitch, by at most 1600: an aim x of
        // 14465 gives 14965.
        const f32 X = kHalfLength + 500.0f + fcam::clampf(std::fabs(aim->x) - kHalfLength, 0.0f, 1600.0f);
        const f32 Z = kHalfWidth + 300.0f + fcam::clampf(std::fabs(aim->z) - kHalfWidth, 0.0f, 1600.0f);
        const f32 y = aim->y;
        GroundPt poly[6];
        int n = 0;
        poly[n++] = edgeHit(-X, y, -Z, -1, hw, hh);
        poly[n++] = edgeHit(X, y, -Z, -1, hw, hh);
        // An eye between the two corners gets an extra vertex at its own x. Both sides can add
        // one, which fills the six places exactly, and the corners must stay in order around the
        // outline.
        if (w.eye.x > std::min(poly[0].x, poly[1].x) && w.eye.x < std::max(poly[0].x, poly[1].x)) {
            const GroundPt m = edgeHit(w.eye.x, y, -(Z + 100.0f), -1, hw, hh);
            poly[n++] = poly[1];
            poly[1] = {w.eye.x, m.z, m.sign};
        }
        const int far0 = n;
        poly[n++] = edgeHit(X, y, Z, 1, hw, hh);
        poly[n++] = edgeHit(-X, y, Z, 1, hw, hh);
        if (w.eye.x > std::min(poly[far0].x, poly[far0 + 1].x) && w.eye.x < std::max(poly[far0].x, poly[far0 + 1].x)) {
            const GroundPt m = edgeHit(w.eye.x, y, Z + 100.0f, 1, hw, hh);
            poly[n++] = poly[far0 + 1];
            poly[far0 + 1] = {w.eye.x, m.z, m.sign};
        }
        bool haveF = false, haveN = false;
        f32 fT = 0, nT = 0;
        GroundPt fP{}, nP{};
        for (int i = 0; i < n; ++i) {
            const GroundPt &p = poly[i], &q = poly[(i + 1) % n];
            f32 t, u;
            if (!cross(w.eye.x, w.eye.z, aim->x, aim->z, p, q, &t, &u) || u < 0.0f || u > 1.0f) continue;
            const GroundPt hit{p.x + (q.x - p.x) * u, p.z + (q.z - p.z) * u, 0};
            if (p.sign > 0 || q.sign > 0) {
                if (!haveF) haveF = true, fT = t, fP = hit;
            } else if (!haveN) {
                haveN = true, nT = t, nP = hit;
            }
        }
        const GroundPt* use = nullptr;
        // An aim past the far edge (t below 1) is pulled back to it, and one short of the near
        // edge (t above 1) is pushed out. If the near crossing lies beyond the far one, the near
        // one wins.
        if (haveF && fT < 1.0f) use = haveN && nT > fT ? &nP : &fP;
        else if (haveN && nT > 1.0f) use = &nP;
        if (use) {
            aim->x = blend(gA, aim->x, use->x);
            aim->z = blend(gC, aim->z, use->z);
        } else {
            gA = gC = 0;
        }
    }
    // the ends (x) and the touch lines (z): a limit per side whose class bit is set
    auto limit = [&](f32& v, u8& n, f32 line, f32 far, bool up, bool low) {
        // With half width 500, an aim x of 14000 has the limit 13900; the allowance for overshoot
        // stops at 1000, so the limit never passes 14365.
        const f32 upper = up ? line + 400.0f + fcam::clampf(v - line, 0.0f, 1000.0f) - hw : far;
        const f32 lower = low ? -(line + 400.0f + fcam::clampf(-v - line, 0.0f, 1000.0f) - hw) : -far;
        if (v > upper) v = blend(n, v, upper);
        else if (v < lower) v = blend(n, v, lower);
        else n = 0;
    };
    if (cls & 24) limit(aim->x, gA, kHalfLength, 40395.0f, (cls & 16) != 0, (cls & 8) != 0);
    if (cls & 96) limit(aim->z, gC, kHalfWidth, 26187.0f, (cls & 32) != 0, (cls & 64) != 0);
}
