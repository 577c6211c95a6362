// Camera paths (Catmull-Rom in the middle, quadratics at the ends), their arc
// length, the two-ramp move planner and the two smoothing filters.
#include "matchview/follow_camera.h"
#include "matchview/follow_internal.h"
#include "matchview/motion.h"

#include <cmath>

// Fills o with one coordinate's cubic, highest power first, with p1 at u = 0 and p2 at u = 1. The
// end kinds fit a parabola instead: below 0 it passes p1, p2, p3 at u = 0, 1, 2, above 0 it passes
// p0, p1, p2 at u = -1, 0, 1. Both parabolas have the middle curve's slope where they meet it, so
// the path joins without a kink.
void mcmSplineSegment(f32 o[4], int kind, f32 p0, f32 p1, f32 p2, f32 p3) {
    if (kind < 0) {
        o[0] = 0.0f;
        o[1] = 0.5f * (p1 - 2.0f * p2 + p3);
        o[2] = 0.5f * (-3.0f * p1 + 4.0f * p2 - p3);
    } else if (kind > 0) {
        o[0] = 0.0f;
        o[1] = 0.5f * (p0 - 2.0f * p1 + p2);
        o[2] = 0.5f * (p2 - p0);
    } else {
        o[0] = 0.5f * (-p0 + 3.0f * p1 - 3.0f * p2 + p3);
        o[1] = 0.5f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3);
        o[2] = 0.5f * (p2 - p0);
    }
    o[3] = p1;
}

namespace {
// The segment choice of a path of `count` points at t: kind, first point, u.
struct Seg {
    int kind;
    int first;   // index of p0 (p1 for the first segment)
    f32 u;
};
// The whole part of t picks the segment and the rest becomes u, so t runs from 0 to count - 1.
// With five points, t = 2.25 gives first 1 and u 0.25, between points 2 and 3. The path needs at
// least three points, or the indices leave the array.
Seg segmentAt(u32 count, f32 t) {
    const int i = int(t);
    const int n = int(count);
    if (i < 1) return {-1, 0, t};
    if (i >= n - 2) return {1, n - 3, t - f32(n - 2)};
    return {0, i - 1, t - f32(i)};
}
f32 evalComponent(const Seg& s, const f32* v) {
    f32 c[4];
    // first segment: points 0, 1, 2 as p1, p2, p3; last: count-3.. as p0, p1, p2
    if (s.kind < 0) mcmSplineSegment(c, -1, 0.0f, v[0], v[1], v[2]);
    else if (s.kind > 0) mcmSplineSegment(c, 1, v[0], v[1], v[2], 0.0f);
    else mcmSplineSegment(c, 0, v[0], v[1], v[2], v[3]);
    return ((c[0] * s.u + c[1]) * s.u + c[2]) * s.u + c[3];
}
}  // namespace

void mcmPathEval3(const V4* p, u32 count, f32 out[3], f32 t) {
    const Seg s = segmentAt(count, t);
    const int m = s.kind == 0 ? 4 : 3;
    f32 v[4];
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < m; ++j) {
            const V4& q = p[s.first + j];
            v[j] = k == 0 ? q.x : k == 1 ? q.y : q.z;
        }
        out[k] = evalComponent(s, v);
    }
}

void mcmPathEval2(const f32 (*p)[2], u32 count, f32 out[2], f32 t) {
    const Seg s = segmentAt(count, t);
    const int m = s.kind == 0 ? 4 : 3;
    f32 v[4];
    for (int k = 0; k < 2; ++k) {
        for (int j = 0; j < m; ++j) v[j] = p[s.first + j][k];
        out[k] = evalComponent(s, v);
    }
}

// Simpson's rule with 2n strips over the speed of a 2D cubic, x in c[0..3] and y in c[4..7]. n
// must be a whole number from 1 up; n = 2 weighs its five samples 1, 4, 2, 4, 1 and divides by 12.
f32 mcmSplineArcLength(const f32 c[8], f32 n) {
    auto f = [&](f32 u) {
        const f32 dx = 3.0f * c[0] * u * u + 2.0f * c[1] * u + c[2];
        const f32 dy = 3.0f * c[4] * u * u + 2.0f * c[5] * u + c[6];
        return std::sqrt(dx * dx + dy * dy);
    };
    const f32 h = 1.0f / (2.0f * n);
    f32 sum = f(0.0f) + f(1.0f) + 4.0f * f(h);
    for (f32 k = 2.0f; k < 2.0f * n; k += 2.0f) sum += 2.0f * f(k * h) + 4.0f * f((k + 1.0f) * h);
    return sum / (6.0f * n);
}

// ---- move planner

namespace {
constexpr f32 kSwitchShift = 0.3f;
constexpr f32 kAccelLimit = 6000.0f;
constexpr f32 kDecelLimit = 22.0f;
}  // namespace

// Plans two straight speed ramps, a to P during Q, then P to b for the rest of T. The gap c is to
// a goal that itself moves at b, so the distance to cover is c + b * T, and P follows from the
// area under the ramps. With a = b = 0, c = 100 and T = 20, Q becomes 6 and P 10, and 10 * 20 / 2
// covers the 100. T must be positive and may come back longer.
void mcmPlanSolve(f32* P, f32* Q, f32* T, f32 a, f32 b, f32 c) {
    const f32 delta = b - a;
    const volatile f32 d = -c / delta;   // single precision; inf and NaN fall through
    f32 t = *T;
    f32 q;
    bool limits = true;
    if (d >= 0.0f && d <= t) {
        q = d;
        limits = d >= t / 2.0f;
    } else if (d < 0.0f && c * a < 0.0f) {
        // The present speed leads away from the gap, so the turn takes just a tenth of the time
        // and skips the limits below.
        q = 0.1f * t;
        limits = false;
    } else {
        const f32 l = b - 2.0f * a, m = 2.0f * (2.0f * c + a * t), o = t * (a * t - 2.0f * c);
        if (l == 0.0f) {
            q = m == 0.0f ? t / 2.0f : -o / m;
        } else {
            const f32 disc = m * m - 4.0f * l * o;
            if (disc < 0.0f) q = t / 2.0f;
            else if (disc == 0.0f) q = -m / (2.0f * l);
            else {
                const f32 r = std::sqrt(disc) / (2.0f * l);
                q = -m / (2.0f * l) + r;
                if (!(q >= 0.0f && q <= t)) q = -m / (2.0f * l) - r;
            }
        }
        q = fcam::clampf(q, 0.1f * t, 0.9f * t);
        // Scaling by 0.3 / 0.5 brings the switch forward, from 10 to 6 when t is 20. The clamp
        // keeps both ramps longer than zero for the divisions below.
        q = fcam::clampf(q * kSwitchShift / 0.5f, 0.1f * t, 0.9f * t);
    }
    f32 p = (2.0f * c + q * delta + b * t) / t;
    if (limits) {
        const f32 alpha = std::fabs(p - a) / q;
        if (alpha > kAccelLimit) {
            q *= alpha / kAccelLimit;
            t *= alpha / kAccelLimit;
            p = (2.0f * c + q * delta + b * t) / t;
        }
        const f32 beta = std::fabs(b - p) / (t - q);
        if (beta > kDecelLimit) {
            // Stretches the second ramp alone: at four times the limit its length doubles. P is
            // then solved again because the distance depends on T.
            t += (std::sqrt(beta / kDecelLimit) - 1.0f) * (t - q);
            p = (2.0f * c + q * delta + b * t) / t;
        }
    }
    *P = p, *Q = q, *T = t;
}

// Solves the plan afresh on each call, so a changed goal or gap is taken up at once. Speeds here
// are per frame but the solver's are per unit of time, hence a / dt going in and P * dt coming
// out.
void mcmPlanStep(f32* step, f32* v, f32* T, f32 a, f32 b, f32 c, f32 dt) {
    if (*T <= dt) {   // the move ends within this frame
        *v = b;
        *step = c + b;
        *T = 0.0f;
        return;
    }
    f32 P, Q;
    mcmPlanSolve(&P, &Q, T, a / dt, b / dt, c);
    const f32 Pf = P * dt;
    if (dt <= Q) {
        *v = a + dt * (Pf - a) / Q;
        *step = (a + *v) / 2.0f;
    } else if (dt <= *T) {
        *v = Pf + (b - Pf) * (dt - Q) / (*T - Q);
        *step = (Q * (a + Pf) + (Pf + *v) * (dt - Q)) / (2.0f * dt);
    } else {
        *v = b;
        *step = c + b;
        *T = 0.0f;
        return;
    }
    *T -= dt;
}

// ---- filters

void mcmWindowFilter(f32* value, WindowFilter* s, f32 seconds) {
    const f32 k = motFrameFactor();
    f32 n = fcam::clampf(60.0f * seconds / k, 0.59999996f / k, 48.0f / k) / 10.0f;
    if (n < 2.0f) n = 2.0f;
    const bool warm = (s->flags & 8) != 0;
    if (warm) {
        if (f32(s->count) >= n) s->lastCount = s->count, s->count = 0;
    } else {
        if (f32(s->count) >= n) {
            s->flags |= 8;
            s->lastCount = s->count;
            s->count = 0;
        }
        n = 2.0f;
    }
    const f32 x = *value;
    if (s->count == 0) {
        // windowSum spans the previous and the current window. Subtracting its value from the last
        // rollover leaves just the window that ended: with window sums 10, 12 and 9 it reaches 22,
        // then drops to 12 before the 9 is added.
        s->windowSum -= s->windowStartSum;
        s->windowStartSum = s->windowSum;
        s->prevMax = s->max, s->prevMin = s->min;
        s->max = s->min = x;
    }
    s->windowSum += x;
    s->count++;
    if (x > s->max) s->max = x;
    if (x < s->min) s->min = x;
    const f32 o = 0.5f * (s->windowSum / f32(s->count + s->lastCount) +
                          0.5f * (std::fmax(s->prevMax, s->max) + std::fmin(s->prevMin, s->min)));
    if (warm) s->smoothed = (o + (n - 1.0f) * s->smoothed) / n;
    else s->smoothed = o;
    s->output = *value = s->smoothed;
}

// Estimates the centre of a swinging value by averaging whole half-swings between turning points.
// Flag 8 means warmed up, 1 a first turning point seen, 2 one half-swing stored, 4 more than one.
f32 mcmOscCentreFilter(f32* value, OscCentreFilter* s, f32 seconds, f32 A) {
    const f32 k = motFrameFactor();
    const f32 v = *value;
    const f32 N = fcam::clampf(60.0f * seconds / k, 3.0f / k, 120.0f / k);
    f32 e = std::fmax(N / 12.0f, 1.0f);
    s->count++;
    const bool warm = (s->flags & 8) != 0;
    if (!warm) {
        if (f32(s->count) > 9.0f / k) s->flags |= 8;
        s->lastResult = v;
        e = 1.0f;
    }
    const f32 h = (v + (e - 1.0f) * s->lastSmoothed) / e;
    auto dropPrevious = [&] {
        s->swingSum -= s->prevSwingSum;
        s->swingCount -= s->prevSwingCount;
        s->prevSwingSum = s->swingSum;
        s->prevSwingCount = s->swingCount;
    };
    if (s->lastDelta * (h - s->lastSmoothed) < 0.0f) {
        // Splits a flat top evenly between the swing that ends and the one that begins: three
        // unchanged samples give l = 2.
        const f32 l = 0.5f * (1.0f + f32(s->sinceChange));
        if (s->flags & 1) {
            if (s->flags & 2) {
                s->swingSum += s->halfSum - v * l;
                s->swingCount += s->halfCount - l;
                s->flags |= 4;
            } else {
                s->swingSum = s->halfSum - v * l;
                s->swingCount = s->halfCount - l;
            }
            if (s->lastDelta > 0.0f) s->max = s->lastSmoothed;
            else s->min = s->lastSmoothed;
            if (s->swingCount - s->prevSwingCount > 0.8f * N) dropPrevious();
            s->halfSum = s->lastSmoothed * l;
            s->halfCount = l;
            s->flags |= 2;
        } else {
            s->max = s->min = s->lastSmoothed;
            s->halfSum = v * l;
            s->halfCount = l;
            s->flags |= 1;
        }
    }
    f32 out = h;
    if (s->flags & 8) {
        const f32 c = s->swingCount != 0.0f ? s->swingSum / s->swingCount : h;
        if (s->flags & 4) {
            if (std::fabs(c - h) > 0.1f * (s->max - s->min)) out = c;
        } else if (s->flags & 2) {
            out = 0.5f * c + 0.25f * (s->max + s->min);
        }
    }
    if (s->flags & 1) {
        s->halfSum += v;
        s->halfCount += 1.0f;
        // Starts over when no turn came within N samples or h strays too far: extremes 2 and 10
        // with A = 5 allow 8.8 either side of 6. Flag 8 stays set, so warm-up is not repeated.
        const bool reset = s->halfCount >= N ||
                           ((s->flags & 2) &&
                            std::fabs(h - (s->max + s->min) / 2.0f) > std::fmax(A, 1.1f * (s->max - s->min)));
        if (reset) {
            s->halfSum = s->swingSum = s->prevSwingSum = 0.0f;
            s->halfCount = s->swingCount = s->prevSwingCount = 0.0f;
            s->max = s->min = 0.0f;
            s->flags &= u16(~(1u | 2u | 4u | 16u));
            out = h;
        } else if (s->swingCount - s->prevSwingCount > 1.5f * N) {
            dropPrevious();
            if (s->swingCount != 0.0f) out = s->swingSum / s->swingCount;
        }
    }
    s->output = out;
    if (h != s->lastSmoothed) {
        s->lastDelta = h - s->lastSmoothed;
        s->lastSmoothed = h;
        s->sinceChange = 0;
    } else {
        s->sinceChange++;
    }
    const f32 w = 0.4f * N;
    const f32 r = (out + (w - 1.0f) * s->lastResult) / w;
    s->lastResult = r;
    *value = r;
    return r;
}
