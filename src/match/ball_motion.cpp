/*
 * Advances a ball by one step according to its state: a released ball is sorted into flight or
 * rolling, while flying, rolling, held and stopped balls each get their own update. balMotionStep
 * picks the branch, which rewrites the BallMotion it is given, including the state the next step
 * will use. Height runs downwards as y grows, so y is -28 on the ground and a positive vertSpeed
 * means falling. Speeds are in 1/256 unit per step at dt 1, and angles count 65536 to the turn. A
 * live step also turns the drawn ball and updates shared match state.
 */
#include "match/ball_motion.h"

#include "football/match_conditions.h"
#include "overlays/game/game.h"
#include "players/match_rate.h"

#include <algorithm>
#include <cmath>

namespace {

s32 knuckleS(s32 v) { return s32(s64(v) * 100 / 30340); }

struct Knuckle {
    s32 kind, sign, step;
};
constexpr Knuckle kKnuckle[9] = {{1, 1, 96}, {2, 1, 144}, {1, -1, 96}, {2, -1, 144}, {2, 1, 96},
                                 {3, 1, 144}, {2, -1, 96}, {3, -1, 144}, {1, 1, 96}};

// Float to int as the console converts: toward zero, out-of-range values pinned.
s32 trunc32(f32 v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0f) return 0x7fffffff;
    if (v <= -2147483648.0f) return s32(0x80000000u);
    return s32(v);
}

f32 divOr0(f32 a, f32 b) { return b != 0.0f ? a / b : 0.0f; }

void clearLanding(bool live) {
    if (!live) return;
    MatchRunState* r = mchRun();
    r->landingX = 32767;
    r->markerX = 32767;
}

void spinInFlight(BallMotion& m) {
    BallState* b = balGet();
    f32 tilt = 0.0f, rate = f32(-m.spin);
    if (m.curveCount != 0) {
        // A smaller curveCount means a stronger curve: 60 gives c = 4000 and a tilt of 8000, and
        // with a spin of 3000 the rate is the root of 4000 squared plus 3000 squared, 5000.
        const s32 c = 240000 / m.curveCount;
        tilt = m.spin == 0 ? 15000.0f : f32(std::min(2 * c, 15000));
        rate = m.spin == 0 ? f32(c) : f32(trunc32(std::sqrt(f32(c) * f32(c) + f32(m.spin) * f32(m.spin))));
        if (m.curveSide == 0) tilt = -tilt;
        if (m.spin > 0) {
            rate = -rate;
            tilt = -tilt;
        }
    }
    balSpinDrawable(b, tilt, f32(m.dir), rate);
}

void flight(bool live, BallMotion& m, f32 dt) {
    BallState* ball = balGet();
    const MatchRateValues* rv = mchRateValues();
    const bool noCurve = m.spin == 0 && (m.curveCount == 0 || m.curveCount > 160);
    if (m.curveCount != 0) {
        // The heading turns faster with speed and with a smaller curveCount: speed 14336 and count
        // 10 at dt 1 give 102, about half a degree. The 16-bit heading wraps at a full turn.
        const u16 d = u16(u32(s64(2048.0f * dt * f32(m.speed) / (28672.0f * f32(m.curveCount)))));
        m.dir = m.curveSide ? u16(m.dir + d) : u16(m.dir - d);
    }
    m.x += dt * f32(gmoPolarX(m.dir, m.speed)) / 256.0f;
    m.y += dt * m.vertSpeed / 256.0f;
    m.z += dt * f32(gmoPolarZ(m.dir, m.speed)) / 256.0f;

    s32 kind = 1;
    // knuckleS reads 30340 as 100, so this block needs a launch speed of at least 32161 and a
    // present speed of at least 24272.
    if (noCurve && knuckleS(ball->launchSpeed) >= 106 && knuckleS(m.speed) >= 80 && ball->touchKind == 4) {
        if (live) {
            MatchRunState* r = mchRun();
            const s32 b = (r->stepCount / 10) % 101 < 6 ? 1 : 0;
            r->ballPlayTimer = std::min(r->ballPlayTimer, f32(evsFramesFor60Hz(16 + b)));
        }
        const f32 sq = f32(wrapMul(m.speed, m.speed));
        // The heading shifts only while the scaled speed is 96 or more and drag would leave it at
        // 100 or less, a short window as the ball slows. The row's kind later multiplies the
        // vertical drag.
        if (knuckleS(m.speed) >= 96 && knuckleS(trunc32(f32(m.speed) - divOr0(dt * sq, rv->dragK))) <= 100) {
            const Knuckle& k = kKnuckle[std::min<u32>(ball->knuckleKind, 8)];
            m.dir = gmoAngleApproach(u16(m.dir + k.sign * 8192), m.dir, k.step);
            kind = k.kind;
        }
    }

    if (m.y < -64.0f) {
        const s32 d = trunc32(256.0f * cndWindStrength() / (10.0f * f32(rv->fps)));
        m.x += dt * f32(gmoPolarX(cndWindAngle16(), d));
        m.z += dt * f32(gmoPolarZ(cndWindAngle16(), d));
    }

    if (live) spinInFlight(m);

    // A falling ball already bounces when a quarter of a step's fall would reach the ground, so it
    // is caught before it sinks far below.
    const bool bounce = (m.vertSpeed > 0.0f && m.y >= -28.0f - dt * m.vertSpeed / 1024.0f) || m.y > -28.0f;
    if (!bounce) {
        const f32 lift = divOr0(f32(wrapMul(m.spin, m.speed)), rv->liftL);
        m.vertSpeed += dt * (188.0f + f32(m.speed) * lift / 24576.0f);
        m.spin = s32(s64(m.spin) * 997 / 1000);
    } else {
        if (live) {
            clearLanding(true);
            gmoBallBounced();
        }
        const f32 den = std::fabs(1.0f + m.vertSpeed);
        // Flat, fast impacts give a larger f and lose less speed: f 28 costs 12/256 of it, f 0
        // costs 40/256. Rain adds 2.
        s32 f = den != 0.0f ? std::min(2 * trunc32(f32(m.speed) / den), 28) : 28;
        if (balIsRaining()) f += 2;
        const s32 old = m.speed;
        m.speed -= s32(s64(m.speed) * (40 - f) / 256);
        if (m.vertSpeed > 6016.0f)
            m.speed -= std::min(s32(s64(4) * m.speed / 10), s32(s64(8) * trunc32(m.vertSpeed - 6016.0f) / 10));
        // The rebound keeps 136/256 to 160/256 of the fall speed, the top being reached at speed
        // 12288. Fall speed beyond 9024 is returned at 184/256.
        const s32 r = std::min(136 + m.speed / 512, 160);
        if (m.vertSpeed < 9024.0f) m.vertSpeed = -m.vertSpeed * f32(r) / 256.0f;
        else m.vertSpeed = -184.0f * (m.vertSpeed - 9024.0f) / 256.0f - f32(r * 9024 / 256);
        m.y = -28.0f;
        if (m.curveCount != 0) {
            const s32 a = 49152 / m.curveCount;
            // The bend shrinks as speed rises: count 100 gives a = 491, so d is 982 at speed 8192
            // but 245 at 20480. From 16385 on the divisor is at least 1. The 64 added below
            // weakens the curve after the bounce.
            s32 d = m.speed < 16385 ? s32(s64(a) * (20480 - m.speed) / 6144) : a / ((m.speed - 12288) / 4096);
            d = std::min(d, 49152);
            m.dir = m.curveSide ? u16(m.dir + d) : u16(m.dir - d);
            m.curveCount = u16(m.curveCount + 64);
        }
        const s32 h = (68 - f) / 2;
        // Spin and speed trade through friction: spin below half the speed brakes the ball, more
        // drives it on. Squaring q loses its sign, so the branch below restores it. With speed
        // 8192, no spin and f 28, q is 512 and c is 365.
        const s64 q = (m.speed / 2 - m.spin) / 8;
        const s32 c = s32(s64(h) * q * q / 512 / 28);
        if (m.spin < m.speed / 2) m.speed -= c;
        else m.speed += c;
        m.vertSpeed -= f32(s32(s64(28) * (old - m.speed) / 256));
        m.spin = std::min(m.speed / 2, (m.speed / 2) / 2 + s32(s64(8) * m.spin / 10) + 1024);
        if (live) mchRun()->markerFlag = 0;
        if (m.speed < 0) {
            m.dir = u16(m.dir + 32768);
            m.speed = s32(s64(7) * -s64(m.speed) / 10);
            m.spin = s32(s64(4) * -s64(m.spin) / 10);
        }
        // 376 is twice the gravity step of 188: a rebound this weak ends as rolling, otherwise the
        // ball would go on making tiny bounces.
        if (m.vertSpeed > -376.0f * rv->frameFactor) {
            m.vertSpeed = 0.0f;
            m.state = BALL_ROLLING;
        }
    }

    s32 mag = trunc32(std::sqrt(m.vertSpeed * m.vertSpeed + f32(wrapMul(m.speed, m.speed))));
    if (mag >= 22529) mag -= 9011;
    m.speed = trunc32(f32(m.speed) - divOr0(dt * f32(wrapMul(mag, m.speed)), rv->dragK));
    m.vertSpeed -= divOr0(f32(kind) * dt * f32(mag) * m.vertSpeed, rv->dragK);
    if (m.speed < 0) m.speed = 0;
}

void rolling(bool live, BallMotion& m, f32 dt) {
    BallState* ball = balGet();
    const MatchRateValues* rv = mchRateValues();
    // Speed is drawn towards spin while spin climbs, so a sliding ball settles into a roll: at dt
    // 1, speed 6400 without spin becomes 6200 here and spin becomes 694.
    m.speed = trunc32(f32(m.speed) - dt * f32(m.speed - m.spin) / 32.0f);
    m.spin = trunc32(f32(m.spin) + dt * f32(m.speed / 20 + 384));
    m.x += dt * f32(gmoPolarX(m.dir, m.speed)) / 256.0f;
    m.z += dt * f32(gmoPolarZ(m.dir, m.speed)) / 256.0f;
    if (live) {
        f32 tilt = 0.0f, rate = f32(m.spin);
        if (m.curveCount != 0) {
            const s32 c = 240000 / m.curveCount;
            tilt = m.spin == 0 ? 15000.0f : f32(std::min(2 * c, 15000));
            rate = m.spin == 0 ? f32(c) : f32(m.spin);
            if (m.curveSide == 0) tilt = -tilt;
            m.curveCount = u16(m.curveCount + 1);
        }
        if (m.spin > 0) tilt = -tilt;
        balSpinDrawable(ball, tilt, f32(m.dir), -rate);
        m.vertSpeed = 0.0f;
        m.y = (m.speed >= 6145 && m.spin > 0) ? -28.0f - f32(gmoRandom(10)) : -28.0f;
        mchRun()->landingX = 32767;
    } else {
        // A prediction copy rests at exactly -28, with no random hop, because balPredict looks for
        // that value by equality.
        m.y = -28.0f;
        m.curveCount = 0;
    }
    const f32 R = ball->rollDamping;
    if (m.speed >= 16385) {
        m.speed = trunc32(f32(m.speed) - divOr0(f32(m.speed) * dt, R));
    } else {
        f32 D = R - f32(m.speed) / 600.0f;
        if (D < 2.0f) D = 2.0f;
        m.speed = trunc32(f32(m.speed) - f32(m.speed) * dt / D);
    }
    if (m.speed >= 20) m.speed -= 20;
    const s32 e = m.speed >= 22529 ? (m.speed - 22528) / 3 + 22528 : m.speed;
    m.speed = trunc32(f32(m.speed) - divOr0(dt * f32(wrapMul(e, e)), rv->dragK));
    m.spin = std::min(m.spin, m.speed);
    if (m.speed < 256) m.state = BALL_STOPPED;
}

// Held at the carrier's body; false when the step ends there.
bool held(bool live, BallMotion& m) {
    MatchRunState* r = mchRun();
    // A prediction does not read the body pose; it lets the ball roll on along the carrier's run,
    // and true sends the caller on to rolling.
    if (!live) {
        m.state = BALL_ROLLING;
        m.dir = mchActor(r->ballOwner)->runDir;
        return true;
    }
    BallState* ball = balGet();
    MatchActor* c = mchActor(r->ballOwner ? r->ballOwner : r->ballHolder);
    if (c->team < 2) {
        r->possession[c->team] = 0;
        r->possession[c->team ^ 1] = 1;
    }
    m.dir = c->facing;
    m.speed = c->runSpeed;
    m.vertSpeed = 0.0f;
    m.spin = 0;
    balRecordTouch(0);
    r->lastToucher = r->ballHolder;
    r->ballOwner = r->ballHolder;
    mchRun()->markerFlag = 0;
    r->markerX = 32767;
    r->landingX = 32767;
    MotionController* mc = c->controller.get();
    gmoActorBallJointPos(c, mc->motion, c->facing, mc->variant, mc->frame);
    if (mc->blendFrames != 0) {
        f32 w = -1.0f;
        if (mc->motion == 639 || mc->motion == 999 || mc->motion == 641) w = 2.0f * mc->blendWeight;
        else if (mc->motion == 940) w = mc->blendWeight;
        if (w >= 0.0f) {
            w = std::min(w, 1.0f);
            // The joint lookup for the previous motion overwrites jointPos, so the new pose is
            // saved first and then mixed in with weight w.
            const f32 fx = r->jointPos[0], fy = r->jointPos[1], fz = r->jointPos[2];
            gmoActorBallJointPosAt(c, mc->prevMotion, s32(mc->prevFrame), mc->prevAngle, mc->prevVariant);
            r->jointPos[0] = r->jointPos[0] * (1.0f - w) + fx * w;
            r->jointPos[1] = r->jointPos[1] * (1.0f - w) + fy * w;
            r->jointPos[2] = r->jointPos[2] * (1.0f - w) + fz * w;
        }
    }
    const u16 mo = mc->motion;
    if (mo == 568 || mo == 819 || mo == 111 || mo == 0) {
        m.y = -28.0f;
        return false;
    }
    const s32 n = mchBallPlay()->holdSmoothing, k0 = ball->heldFrames;
    if (n >= k0) {
        // The ball glides to the joint instead of jumping: with holdSmoothing 3 it covers 1/5 of
        // the gap at heldFrames 0 and 1/2 at heldFrames 3.
        const f32 k = f32(n + 1 - k0);
        m.x = (m.x * k + r->jointPos[0]) / (k + 1.0f);
        m.y = (m.y * k + r->jointPos[1]) / (k + 1.0f);
        m.z = (m.z * k + r->jointPos[2]) / (k + 1.0f);
    } else {
        m.x = r->jointPos[0];
        m.y = r->jointPos[1];
        m.z = r->jointPos[2];
    }
    if (ball->heldFrames < 32) ball->heldFrames++;
    return false;
}

}  // namespace

void balMotionStep(int simulate, BallMotion& m, f32 dt) {
    const bool live = simulate == 0;
    if (dt == 0.0f) dt = 1.0f;
    switch (m.state) {
    case BALL_RELEASED:
        if (live && balGet()->preKickSpeed != 0) balSpinDrawable(balGet(), 0.0f, f32(m.dir), f32(-m.spin));
        m.state = (m.vertSpeed != 0.0f || m.y < kBallAirY) ? BALL_FLYING : BALL_ROLLING;
        return;
    case BALL_FLYING: flight(live, m, dt); return;
    case BALL_HELD:
        if (held(live, m)) rolling(live, m, dt);
        return;
    case BALL_ROLLING: rolling(live, m, dt); return;
    default:
        m.speed = 0;
        m.vertSpeed = 0.0f;
        m.y = kBallRestY;
        return;
    }
}

void balSpinDrawable(BallState* ball, f32 tilt, f32 heading, f32 rate) {
    auto wrap = [](f32 a) {
        const s32 v = s16(u16(u32(s64(a))));
        return f32(v) * 3.14159265f / 32768.0f;
    };
    const f32 t = wrap(tilt), h = -wrap(heading);
    // (0, 0, 1) about x by t, then about y by h
    const f32 ay = -std::sin(t), az0 = std::cos(t);
    const f32 ax = az0 * std::sin(h), az = az0 * std::cos(h);
    const f32 a = rate / 10240.0f, s = std::sin(a * 0.5f);
    f32 r[4] = {ax * s, ay * s, az * s, std::cos(a * 0.5f)};
    f32* q = ball->orient;
    // Quaternion product with the stored orientation on the left; swapping the factors would turn
    // the ball about a different axis.
    f32 o[4] = {q[3] * r[0] + q[0] * r[3] + q[1] * r[2] - q[2] * r[1],
                q[3] * r[1] - q[0] * r[2] + q[1] * r[3] + q[2] * r[0],
                q[3] * r[2] + q[0] * r[1] - q[1] * r[0] + q[2] * r[3],
                q[3] * r[3] - q[0] * r[0] - q[1] * r[1] - q[2] * r[2]};
    const f32 n = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2] + o[3] * o[3]);
    if (n > 0.0f)
        for (int i = 0; i < 4; ++i) q[i] = o[i] / n;
}
