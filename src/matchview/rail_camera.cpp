// The two fixed camera positions that run along the touch lines (39 and 40)
// and the bounded-acceleration approach step that moves them.
#include "matchview/cutscene.h"
#include "matchview/follow_camera.h"

#include <cmath>

namespace {
// Slides a camera point along x after a match subject while y and z stay pinned to the entry of
// the chosen fixed position. mcmRailPositionStep works out the goal and its speed, and
// mcmApproachStep covers the gap with a ramp up, a cruise and a ramp down. Velocity and last goal
// belong to the caller: a call with dt at or below zero fills them in, and later calls with
// positive dt build on them.
constexpr f32 kRailLimit = 12057.0f, kRailSpeed = 2100.0f, kRailRamp = 2.4f;
}

void mcmApproachStep(f32* x, f32* v, f32 targetVelocity, f32 D, f32 vmax, f32 ramp, f32 dt) {
    const f32 vT = targetVelocity < -vmax ? -vmax : targetVelocity > vmax ? vmax : targetVelocity;
    const f32 v0 = *v;
    f32 a, t1, t2, t3, Vc;
    if (D == 0.0f) {
        a = vmax / ramp;
        t1 = t2 = t3 = 0.0f;
        Vc = vT;
    } else {
        // The gap that would remain after dt at the present speeds picks the cruise direction. The
        // acceleration takes the same sign, so the phase times come out positive either way while
        // v0 is within vmax.
        const f32 s = D + dt * (vT - v0);
        Vc = s > 0.0f ? vmax : -vmax;
        a = Vc / ramp;
        t1 = (Vc - v0) / a;
        t3 = (Vc - vT) / a;
        // a goal that moves at full speed leaves nothing to ramp down: pure cruise
        t2 = Vc == vT ? -1.0f : (D - t1 * (v0 + Vc - 2.0f * vT) / 2.0f - (Vc - vT) * (Vc - vT) / (2.0f * a)) / (Vc - vT);
        if (Vc == vT) {
            t1 = t1 > 0.0f ? t1 : 0.0f;
            t2 = dt + 1.0f;
            t3 = 0.0f;
        } else if (t2 < 0.0f) {
            // The gap is too short to reach vmax, so solve for a lower peak. From rest toward a
            // still goal with D 1260, vmax 2100 and ramp 2.4, a is 875, t1 and t3 are 1.2 s each
            // and the peak is 1050.
            const f32 u = v0 - vT;
            const f32 disc = 8.0f * u * u + 16.0f * a * D;
            if (disc < 0.0f) {
                t1 = t1 + t2 / 2.0f;
            } else {
                t1 = -u / a + std::sqrt(disc) / (4.0f * a);
                if (t1 < 0.0f) t1 = -u / a - std::sqrt(disc) / (4.0f * a);
            }
            if (t1 < 0.0f) t1 = 0.0f;
            t2 = 0.0f;
            t3 = t1 - (vT - v0) / a;
            Vc = t1 + t3 != 0.0f ? (2.0f * D + t1 * (vT - v0) + vT * (t1 + t3)) / (t1 + t3) : vT;
        }
    }
    if (t1 + t2 + t3 <= 0.0f) {
        t1 = std::fabs(vT - v0) / std::fabs(a);
        t2 = t3 = 0.0f;
        Vc = vT;
    }
    if (dt < t1) {
        const f32 vA = v0 + (Vc - v0) * dt / t1;
        *x += dt * (v0 + vA) / 2.0f;
        *v = vA;
    } else if (dt < t1 + t2) {
        *x += t1 * (v0 + Vc) / 2.0f + Vc * (dt - t1);
        *v = Vc;
    } else if (dt < t1 + t2 + t3) {
        const f32 r = dt - t1 - t2;
        const f32 vB = Vc + (vT - Vc) * r / t3;
        *x += t1 * (v0 + Vc) / 2.0f + Vc * t2 + r * (Vc + vB) / 2.0f;
        *v = vB;
    } else {
        *x += D + vT * dt;
        *v = vT;
    }
}

void mcmRailPositionStep(V4* point, V4* vel, V4* lastGoal, u32 position, u32 subject, f32 dt) {
    V4 S = v4(0, 0, 0, 0);
    if (subject < kSubjectCount) mcmSubjectPos(&S, subject);
    const FixedCameraEntry* e = mcmFixedCameraEntry(position);
    if (!e) return;
    const f32 Y0 = e->y, Z0 = e->z;
    const f32 near = std::fabs(S.z - Z0);
    const f32 lead = near < 512.0f ? 512.0f - near : 0.0f;
    f32 gx = S.x < -kRailLimit ? -kRailLimit : S.x > kRailLimit ? kRailLimit : S.x;
    gx = gx > point->x ? gx + lead : gx - lead;
    const V4 G = v4(gx, Y0, Z0, 1.0f);
    if (dt <= 0.0f) {
        const f32 lim = kRailLimit - lead;
        V4 V = v4(0, 0, 0, 0);
        if (!(gx <= -lim || gx >= lim)) {
            V4 sv = v4(0, 0, 0, 0);
            if (subject < kSubjectCount) mcmSubjectVelocity(&sv, subject);
            V.x = 60.0f * sv.x;
        }
        f32 vx = V.x;
        mcmApproachStep(&point->x, &vx, V.x, G.x - V.x / 60.0f - point->x, kRailSpeed, kRailRamp, -dt);
        if (vel) *vel = V;
        if (lastGoal) *lastGoal = G;
    } else if (vel && lastGoal) {
        const f32 vg = (G.x - lastGoal->x) / dt;
        // Measured to the previous goal, because the approach step itself carries the goal on by
        // its velocity times dt.
        const f32 D = lastGoal->x - point->x;
        // The ramp lengthens near the goal to soften the arrival: 2.4 s at a gap of 512, 4.8 s at
        // 231 and about 27 s at 0, with no jump at the border.
        const f32 ramp = std::fabs(D) < 512.0f ? kRailRamp * 562.0f / (50.0f + std::fabs(D)) : kRailRamp;
        mcmApproachStep(&point->x, &vel->x, vg, D, kRailSpeed, ramp, dt);
        *lastGoal = G;
    }
    point->y = Y0;
    point->z = Z0;
}
