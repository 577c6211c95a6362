// The framing motion: pans, aim distance and zoom move toward what the subject
// step wants like an operator would, with planned moves and dead bands.
#include "matchview/follow_camera.h"
#include "matchview/follow_internal.h"

#include "matchview/motion.h"

#include <algorithm>
#include <cmath>

namespace {

MatchCameraWork& W() { return *mcmWork(); }

constexpr f32 kSlack = 4.0f, kMinFactor = 0.7f, kFastApproach = 0.7f, kBrake = 0.4f, kReversal = 1.0f;
constexpr bool kReversalOn = true;
u8 gShrinkOnly = 0;

// hw and hh are the half frame in world units, rw and rh the primary subject's extent as a share
// of it; dt is in seconds.
struct Frame {
    f32 dt, hw, hh, rw, rh, sw, sh;
};

// Signed relative change that is symmetric both ways: 1000 to 1500 gives 0.5 and 1500 to 1000
// gives -0.5. Both values must be positive. zoomStep undoes it at its end.
f32 rho(f32 a, f32 b) { return a < b ? b / a - 1.0f : 1.0f - a / b; }
// The band is subtracted, not just tested, so the result grows from zero at the edge: 0.10 with a
// band of 0.06 gives 0.04.
f32 deadBand(f32 v, f32 band) {
    if (std::fabs(v) <= band) return 0.0f;
    return v > 0.0f ? v - band : v + band;
}

// Gives x and y in half frames at the aim distance, so 1 is the frame's edge: 300 to the side at
// depth 4000, with D 2000 and hw 150, gives 1. The depth floor covers points beside or behind the
// eye.
void measureAim(const ViewBasis& b, const V4& p, const Frame& f, f32 out[4]) {
    const V4 v = fcam::sub(p, b.origin);
    const f32 x = fcam::dot3(v, b.side), y = -fcam::dot3(v, b.up);
    const f32 depth = std::max(fcam::dot3(v, b.forward), 1.0f);
    const f32 dist = std::sqrt(x * x + y * y + depth * depth);
    const f32 D = b.origin.w;
    out[0] = x * D / (depth * f.hw);
    out[1] = y * D / (depth * f.hh);
    out[2] = depth;
    out[3] = dist;
}

void measure(f32 out[3], f32 tx, f32 ty, const Frame& f) {
    MatchCameraWork& w = W();
    FramingMotion& m = w.motion;
    // Velocities are in half frames, so when the frame narrows from 500 to 400 the same movement
    // counts 1.25 times as much. A widening frame leaves them unchanged.
    f32 r = m.lastHalfWidth / f.hw;
    if (r > 1.0f) {
        for (f32& v : m.velocity) v *= r;
    } else {
        r = 1.0f;
    }
    m.lastHalfWidth = f.hw;
    m.zoomInRatio = r;
    // Smooths the target's height in place, so this must come before measureAim. A zoom in
    // shortens the filter time by the square of the ratio.
    mcmOscCentreFilter(&w.target.y, &m.osc[1], 0.6f / (r * r), std::max(0.2f * f.hh, 35.0f));
    w.target.w = 1.0f;
    const ViewBasis& b = w.basis;
    measureAim(b, w.target, f, m.desired);
    f32 prev[4];
    // Last frame's wanted aim is measured in the same basis as the new one, so the difference is
    // the subject's own motion and not the camera's.
    V4 pa = w.prevDesiredAim;
    pa.w = 1.0f;
    measureAim(b, pa, f, prev);
    out[0] = m.desired[0], out[1] = m.desired[1], out[2] = m.desired[3] - b.origin.w;
    // Bit 2 keeps the earlier motion for this frame, since a jump to another aim would otherwise
    // be read as speed.
    if (!(w.channels.panRequests & 2)) {
        m.motion[0] += fcam::clampf(m.desired[0] - prev[0] - m.motion[0], -f.sw, f.sw);
        m.motion[1] += fcam::clampf(m.desired[1] - prev[1] - m.motion[1], -f.sh, f.sh);
        m.motion[2] = m.desired[3] - prev[3];
        mcmWindowFilter(&m.motion[0], &m.window[0], tx);
        mcmWindowFilter(&m.motion[1], &m.window[1], ty);
    }
}

void apply(const Frame& f) {
    MatchCameraWork& w = W();
    FramingMotion& m = w.motion;
    ViewBasis& b = w.basis;
    const f32 D = b.origin.w;
    const f32 depth = m.desired[2];
    // Reverses the scaling of measureAim, turning the step from half frames back into world units
    // at the wanted depth.
    const V4 v = v4(m.step[0] * f.hw * depth / D, m.step[1] * f.hh * depth / D, depth, 1.0f);
    mcmViewToWorld(b, &w.newAim, v);
    w.newAim.w = 1.0f;
    mcmViewBasis(&b, w.newAim, w.eye);
    const f32 aimDist = w.prevBasis.origin.w + m.step[2] * w.channels.gain[2];
    w.newAim = fcam::add(w.eye, fcam::scale(b.forward, aimDist));
    w.newAim.w = 1.0f;
    b.origin.w = aimDist;
    // The wanted aim must be saved before target is overwritten with the controlled one, because
    // the next measure compares wish with wish.
    w.prevDesiredAim = w.target;
    w.target = w.newAim;
    w.eyeCopy = w.eye;
    w.prevBasis = b;
}

// Advances one channel by its remaining time: 60 or more marks a held channel, zero or less
// carries on at the present velocity, and values between go through the planner.
void holdOrMove(int ch, const Frame& f) {
    MatchCameraWork& w = W();
    FramingMotion& m = w.motion;
    f32& T = w.channels.remaining[ch];
    if (T >= 60.0f) {
        const f32 r = T - 60.0f;
        if (r <= f.dt) {
            T = 60.0f;
            m.velocity[ch] = m.step[ch] = 0.0f;
        } else {
            m.velocity[ch] *= f.dt / r;
            m.step[ch] = m.velocity[ch];
        }
    } else if (T <= 0.0f) {
        m.step[ch] = m.velocity[ch];
    } else {
        const f32 a = m.velocity[ch];
        // The wanted offset is split into this frame's subject motion and the backlog left without
        // it, which the planner takes separately.
        mcmPlanStep(&m.step[ch], &m.velocity[ch], &T, a, m.motion[ch], m.desired[ch] - m.motion[ch], f.dt);
    }
}

void panRunning(const Frame& f) {
    MatchCameraWork& w = W();
    FramingMotion& m = w.motion;
    FramingChannels& c = w.channels;
    f32 B[2];
    for (int i = 0; i < 2; ++i) {
        const f32 dv = m.motion[i] - m.velocity[i];
        const f32 s = m.desired[i] + m.step[i];
        // Uses last frame's error, as measure has not run yet. When the subject pulls away the
        // time shrinks with the speed difference: dt 1/60 and dv 0.02 give about 0.58 s. The clamp
        // keeps it between 0.3 and 1 times the response.
        f32 b = dv * s > 0.0f ? kFastApproach * f.dt / std::fabs(dv) : c.response[i];
        bool brake = m.velocity[i] * (s + dv) < 0.0f;
        if (gShrinkOnly) brake = brake && std::fabs(m.motion[i]) < std::fabs(m.velocity[i]);
        if (brake) b *= kBrake;
        B[i] = fcam::clampf(b, 0.3f * c.response[i], c.response[i]);
    }
    // Starts again from the view apply saved, so an offset mcmShakeStep put into the basis is not
    // taken for a camera move.
    w.basis = w.prevBasis;
    f32 meas[3];
    measure(meas, B[0], B[1], f);
    B[0] /= m.zoomInRatio;
    B[1] /= m.zoomInRatio;
    const f32 g[2] = {std::max(c.gain[0], 0.1f), std::max(c.gain[1], 0.1f)};
    f32 approach[2], vis[2], cap[2], ax[2];
    for (int i = 0; i < 2; ++i) {
        const f32 e = deadBand(m.desired[i], 0.06f);
        const f32 dv = m.motion[i] - m.velocity[i];
        // Inside the dead band the urgency drops to zero at once; outside it builds up with the
        // error, an excess of 0.32 with B = 1 filling it in one second.
        if (e == 0.0f) m.urgency[i] = 0.0f;
        else if (e * dv < 0.0f) m.urgency[i] -= dv;
        else m.urgency[i] = fcam::clampf(m.urgency[i] + e * f.dt / (0.32f * B[i]), -1.0f, 1.0f);
        const f32 x = m.desired[i];
        const f32 room = x >= 0.0f ? w.margins[i == 0 ? 2 : 3] : -w.margins[i == 0 ? 0 : 1];
        ax[i] = std::fabs(x) / g[i];
        const f32 mm = std::max(room - (1.0f - g[i]), 0.2f);
        // approach reaches 1 when the subject is at its margin. The floor of 0.2 keeps a tiny or
        // negative margin from upsetting the division.
        approach[i] = ax[i] < mm ? ax[i] / mm : 1.0f + (ax[i] - mm);
        const f32 rr = i == 0 ? f.rw : f.rh;
        // Share of the subject still inside the frame: centre at 0.9 with half size 0.2 gives (1 -
        // 0.7) / 0.4 = 0.75.
        vis[i] = rr > 0.0f ? (std::min(std::fabs(x) + rr, 1.0f) - std::min(std::fabs(x) - rr, 1.0f)) / (2.0f * rr) : 1.0f;
        cap[i] = dv == 0.0f ? 10.0f : fcam::clampf(1.0f / std::fabs(dv), 0.1f, 10.0f);
    }
    if (c.panRequests & 1) {
        c.plan[0] = c.plan[1] = c.plan[2] = 1;
        // A planned move takes 1.2 times the move time for a fully visible subject and 0.7 times
        // for one out of frame, judged on the axis that is further off; without bit 4 it takes a
        // tenth longer.
        f32 fac = kMinFactor + 0.5f * (ax[0] >= ax[1] ? vis[0] : vis[1]);
        if (!(c.panRequests & 4)) fac *= 1.1f;
        c.remaining[0] = c.remaining[1] = c.moveTime[0] * fac;
        c.remaining[2] = c.moveTime[2] * fac;
    }
    // A plan normally ends early once approach falls below 0.1. Bit 8 turns that off so the move
    // runs its time, and is dropped after both pan plans have ended.
    const f32 theta = (c.panRequests & 8) ? 0.0f : 0.1f;
    if (c.plan[0] == 0 && c.plan[1] == 0) c.panRequests &= u8(~8u);
    for (int i = 0; i < 2; ++i) {
        if (c.plan[i]) {
            if (c.remaining[i] <= 0.0f || approach[i] < theta) {
                c.remaining[i] = kSlack * B[i];
                c.plan[i] = 0;
            } else {
                c.remaining[i] = std::min(c.remaining[i], 2.0f * cap[i]);
            }
        }
        if (c.response[i] >= 60.0f && c.remaining[i] < 60.0f) {
            c.remaining[i] = c.response[i];
        } else if (!c.plan[i]) {
            // Free following speeds up with urgency: up to 0.19 the time is 4 B, at 0.5 it is 2.45
            // B, and at 1 the lower clamp gives 0.7 B.
            c.remaining[i] = fcam::clampf(B[i] * (4.0f - 5.0f * (std::fabs(m.urgency[i]) - 0.19f)), kMinFactor * B[i],
                                          kSlack * B[i]);
            bool rev = m.desired[i] * m.velocity[i] < 0.0f;
            if (gShrinkOnly) rev = rev && std::fabs(m.motion[i]) < std::fabs(m.velocity[i]);
            if (rev && kReversalOn) c.remaining[i] = B[i] * kReversal;
        }
    }
    if (c.plan[2] && c.remaining[2] <= 0.0f) c.remaining[2] = 0.0f, c.plan[2] = 0;
    if (c.response[2] >= 60.0f) {
        if (c.remaining[2] < 60.0f) c.remaining[2] = c.response[2];
    } else if (!c.plan[2]) {
        // Refilled every frame outside a plan, so the distance eases by dt / T of the gap each
        // time. Within a plan T runs down and the gap is closed when it expires.
        c.remaining[2] = c.response[2];
    }
    holdOrMove(0, f);
    holdOrMove(1, f);
    f32& T = c.remaining[2];
    if (T >= 60.0f) {
        holdOrMove(2, f);
    } else if (T <= 0.0f) {
        m.step[2] = m.velocity[2];
    } else if (T <= f.dt) {
        T = 0.0f;
        m.velocity[2] = m.step[2] = meas[2];
    } else {
        m.velocity[2] = m.step[2] = meas[2] * f.dt / T;
        T -= f.dt;
    }
    apply(f);
    c.panRequests &= u8(~5u);
}

void zoomStep() {
    MatchCameraWork& w = W();
    FramingMotion& m = w.motion;
    FramingChannels& c = w.channels;
    const f32 d = w.focal;
    // While the zoom response is zero or no shot runs, the state restarts every frame and the
    // wanted focal passes straight through.
    if (c.response[3] == 0.0f || !fcam::running()) c.zoomState = 0;
    if (c.zoomState == 0) {
        w.prevDesiredFocal = w.controlledFocal = d;
        m.urgency[3] = m.desired[3] = m.motion[3] = m.velocity[3] = m.step[3] = 0.0f;
        c.zoomState = 1;
        return;
    }
    const f32 cf = w.controlledFocal;
    if (cf <= 0.0f || d <= 0.0f) {
        w.prevDesiredFocal = w.controlledFocal = d;
        return;
    }
    const f32 z = rho(cf, d);
    m.motion[3] = (c.zoomRequests & 2) || w.prevDesiredFocal <= 0.0f ? 0.0f : rho(w.prevDesiredFocal, d);
    const f32 band = c.gain[3];
    // A zero band takes the second branch, so it is not divided by.
    const f32 approach = std::fabs(z) < band ? std::fabs(z) / band : 1.0f + (std::fabs(z) - band);
    if (c.zoomRequests & 1) c.plan[3] = 1, c.remaining[3] = c.moveTime[3];
    const f32 theta = (c.zoomRequests & 8) ? 0.0f : 0.5f;
    if (c.plan[3] && (c.remaining[3] <= 0.0f || approach <= theta)) c.plan[3] = 0, c.remaining[3] = 0.0f;
    if (!c.plan[3]) {
        c.zoomRequests &= u8(~8u);
        c.remaining[3] = 0.0f;
        // Outside a plan the focal trails by the band: from 1000 toward 1500 with band 0.2, z is
        // 0.5, the step 0.3 and the new focal 1500 / 1.2 = 1250.
        m.velocity[3] = deadBand(z, band);
    }
    const f32 dt = motFrameFactor() / 60.0f;
    if (c.remaining[3] <= 0.0f) {
        m.step[3] = m.velocity[3];
    } else {
        const f32 a = m.velocity[3];
        mcmPlanStep(&m.step[3], &m.velocity[3], &c.remaining[3], a, m.motion[3], z - m.motion[3], dt);
    }
    const f32 u = m.step[3] - z;
    const f32 nc = u >= 0.0f ? d * (1.0f + u) : d / (1.0f - u);
    w.prevDesiredFocal = d;
    w.controlledFocal = w.focal = nc;
    c.zoomRequests &= u8(~5u);
}

}  // namespace

// Zero gives no smoothing, and 60 or more holds pan and distance. At 0.1 the gain is 0.5, the zoom
// response 0.15 and the zoom band 0.4. Remaining times are shortened but not extended.
void mcmSetFramingTime(f32 t) {
    FramingChannels& c = W().channels;
    t = fcam::clampf(t, 0.0f, 120.0f);
    c.response[0] = c.response[1] = c.response[2] = t;
    c.response[3] = std::min(1.5f * t, 60.0f);
    const f32 g = t < 0.2f ? 5.0f * t : 1.0f;
    c.gain[0] = c.gain[1] = c.gain[2] = g;
    c.gain[3] = std::min(0.8f * g, 1000.0f);
    for (f32& m : c.moveTime) m = std::max(1.8f, 2.0f * t);
    for (int i = 0; i < 3; ++i) c.remaining[i] = std::min(c.remaining[i], t);
    c.remaining[3] = std::min(c.remaining[3], c.response[3]);
}
f32 mcmGetFramingTime() { return W().channels.response[0]; }
void mcmSetPanTime(f32 t) {
    FramingChannels& c = W().channels;
    c.moveTime[0] = c.moveTime[1] = c.moveTime[2] = t;
    c.panRequests |= 1 | 2 | 8;
}
// A new zoom time cannot undercut what is left of the present move.
void mcmSetZoomTime(f32 t) {
    FramingChannels& c = W().channels;
    c.moveTime[3] = std::max(t, c.remaining[3]);
    c.zoomRequests |= 1 | 2 | 8;
}

// The zoom channel's values are left to zoomStep. Seeding lastHalfWidth makes the next measure see
// no change of frame size.
void mcmFramingReset() {
    FramingMotion& m = W().motion;
    for (int i = 0; i < 3; ++i) m.urgency[i] = m.desired[i] = m.motion[i] = m.velocity[i] = m.step[i] = 0.0f;
    m.desired[3] = 0.0f;
    for (WindowFilter& f : m.window) f = WindowFilter{};
    for (OscCentreFilter& f : m.osc) f = OscCentreFilter{};
    m.lastHalfWidth = fcam::halfWidth(mcmGetFraming());
}

void mcmFramingMotionStep() {
    MatchCameraWork& w = W();
    FramingMotion& m = w.motion;
    FramingChannels& c = w.channels;
    Frame f;
    f.dt = motFrameFactor() / 60.0f;
    const f32 F = mcmGetFraming();
    f.hw = fcam::halfWidth(F > 0.0f ? F : 1.0f);
    f.hh = fcam::halfHeight(F > 0.0f ? F : 1.0f);
    const u8 p = w.framed[0];
    const f32 sw = p < kSubjectCount ? w.viewExt[p][0] : f.hw;
    const f32 sh = p < kSubjectCount ? w.viewExt[p][1] : f.hh;
    f.rw = sw / f.hw, f.rh = sh / f.hh;
    f.sw = sw * f.dt / 0.4f, f.sh = sh * f.dt / 0.4f;
    if (w.subjectFlags & 0x40) {
        const u8 bits = u8(1 | 2 | ((w.subjectFlags & 0x80) ? 4 : 0));
        c.panRequests |= bits;
        c.zoomRequests |= bits;
        // On this flag the other move times are tied to the pan: for a pan of 2 s the distance
        // takes 0.8 to 1 s and the zoom 2 to 3 s.
        c.moveTime[2] = fcam::clampf(c.moveTime[2], 0.4f * c.moveTime[0], 0.5f * c.moveTime[0]);
        c.moveTime[3] = fcam::clampf(c.moveTime[3], c.moveTime[0], 1.5f * c.moveTime[0]);
    }
    // State 0 snaps to the target, state 1 takes one frame to measure starting velocities, and
    // state 2 runs the controlled pan. Zero responses return to state 0 each frame, so the camera
    // then follows directly.
    if ((c.response[0] == 0.0f && c.response[1] == 0.0f && c.response[2] == 0.0f) || !fcam::running()) c.panState = 0;
    if (c.panState == 0) {
        w.prevDesiredAim = w.newAim = w.target;
        w.eyeCopy = w.eye;
        mcmViewBasis(&w.basis, w.target, w.eye);
        w.prevBasis = w.basis;
        mcmFramingReset();
        c.panState = 1;
    } else if (c.panState == 1) {
        c.plan[0] = c.plan[1] = c.plan[2] = 0;
        c.remaining[0] = c.remaining[1] = c.remaining[2] = 0.0f;
        mcmViewBasis(&w.basis, w.newAim, w.eye);
        f32 meas[3];
        measure(meas, c.response[0], c.response[1], f);
        m.velocity[0] = m.motion[0], m.velocity[1] = m.motion[1], m.velocity[2] = m.motion[2];
        m.step[0] = meas[0], m.step[1] = meas[1], m.step[2] = meas[2];
        apply(f);
        c.panState = 2;
    } else {
        panRunning(f);
    }
    zoomStep();
    // Bit 2 is cleared last because both measure and zoomStep read it; a pan move requested in
    // state 0 or 1 stays pending until panRunning.
    c.panRequests &= u8(~2u);
    c.zoomRequests &= u8(~2u);
}
