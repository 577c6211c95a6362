// Camera types 13 (facing the attacked goal, framing one or two subjects with
// a spring eye) and 12 (low behind the controlled player).
#include "football/user_data.h"
#include "matchview/camera_inputs.h"
#include "runtime/sys_utils.h"

#include <algorithm>

using namespace mcam;

namespace {

MatchCameraSettings& S() { return *mcmSettings(); }

// The goal view's constants.
constexpr f32 kGoalFocal = 400.631f, kPitchBlend = 0.4f, kBaseDistance = 4600.0f;
// Widths seen per unit of distance, from twice the tangent of a half angle times an aspect ratio
// and a margin: kFx4 is about 0.962 and kFy about 1.140. Multiply by a distance to get a span on
// the pitch.
const f32 kFx4 = std::tan(0.3495f) * 2.0f * (4.0f / 3.0f) * 0.99f;
const f32 kFy = std::tan(0.3495f) * 2.0f * (16.0f / 9.0f) * 0.88f;

// State carried between frames: spring position B and velocity V, zoom Z, heading H and
// provisional eye E0. All of it is in the mirrored frame of mcmGoalViewCompute, not in pitch
// coordinates.
struct GoalView {
    f32 B[3], V[3];
    f32 Z, H;
    f32 E0[3];
} gGoal;

// The player view's constants and state.
constexpr f32 kPlayerFocal = 383.76f, kHeightRatio = 0.377f, kPlayerTargetY = -444.8f, kEyeDistance = 2384.0f,
              kMaxZ = 8729.0f, kMaxX = 13465.0f, kMoveLimit = 5.5f;

// State carried between frames, in plain pitch coordinates: base point B, its velocity V along x
// and z, distance factor Df and heading H.
struct PlayerView {
    f32 B[3], V[2];
    f32 Df, H;
} gPlayer;

// Angles come in 65536 units per turn and get a quarter turn added, so 8192 becomes pi/4 + pi/2 =
// 3pi/4. A heading h points along (sin h, cos h) in x and z.
f32 actorFacing(const MatchActor* a) { return wrapPi(f32(mchGetActorAngle(a)) * kPi / 32768.0f + kHalfPi); }

f32 heading(f32 fx, f32 fz, f32 tx, f32 tz) { return mcmHeadingBetween(fx, fz, tx, tz, kHalfPi); }

}  // namespace

// Converts the unit angle to radians in (-pi, pi]. A raw 32768 plus the quarter turn is 49152,
// which is above 32768 and so gives -pi/2. Coincident points have no direction, hence the caller's
// default.
f32 mcmHeadingBetween(f32 fx, f32 fz, f32 tx, f32 tz, f32 dflt) {
    if (fx == tx && fz == tz) return dflt;
    const u32 a = (u32(gmoAngleBetween(balGet(), fx, fz, tx, tz)) + 16384) % 65536;
    return a <= 32768 ? f32(a) * kPi / 32768.0f : -f32(65536 - a) * kPi / 32768.0f;
}

// The step limit shrinks linearly once the gap passes a quarter turn: a gap of 3pi/4 allows half
// of maxStep and a gap of pi none, so a target right behind causes no swing. The result is not
// wrapped.
f32 mcmTurnToward(f32 current, f32 target, f32 maxStep) {
    f32 d = wrapPi(target - current);
    if (d > 0.0f) {
        if (kPi - d < kHalfPi) maxStep *= (kPi - d) / kHalfPi;
        d = std::min(d, maxStep);
    } else {
        if (kPi + d < kHalfPi) maxStep *= (kPi + d) / kHalfPi;
        d = std::max(d, -maxStep);
    }
    return current + d;
}

// ---- type 13

void mcmGoalViewSide(CameraPair* pair, int smoothed) {
    f32 s = 1.0f;
    if (!normalPlay()) {
        const u8 f = gmoFocusBody();
        if (f != 0) s = sideFactor(actor(f));
        // A factor of zero would collapse all x coordinates onto the halfway line when multiplied
        // in.
        if (s == 0.0f) s = 1.0f;
    } else if (S().focusUser == kFocusNone) {
        const bool a = gmoSideFlag(0) != 0, b = gmoSideFlag(1) != 0;
        // The flags decide only when exactly one is set; with both or neither, the side stays +1.
        if (a != b) {
            s = a ? 1.0f : -1.0f;
            if (mchRun()->endsSwapped) s = -s;
        }
    } else {
        const s32 u = userWithActor(S().focusUser);
        if (u >= 0) s = sideFactor(actor(mchGetUserActor(u)));
        if (s == 0.0f) s = 1.0f;
    }
    camSetFocal(kGoalFocal);
    mcmGoalViewCompute(s, pair, smoothed ? 0 : 1);
}

// Works with x multiplied by s, so that the view looks towards +x, and multiplies eye and target
// by s again at the end. That undoes the mirroring only if s is +1 or -1. With snap set, the state
// is replaced instead of eased.
void mcmGoalViewCompute(f32 s, CameraPair* pair, int snap) {
    MatchCameraSettings& st = S();
    st.viewAngle = 16384;
    GoalView& g = gGoal;
    const u8 sit = situation();
    const bool setPiece = normalPlay() && (sit == 3 || sit == 6 || sit == 2);
    // 2-3: the subjects
    const Ball b = ball();
    f32 P0[3] = {b.x, b.y, b.z}, P1[3] = {0, 0, 0}, F = 0.0f;
    int n = 1;
    bool marked = false, touch0 = false, touch4 = false;
    u8 focus = 0;
    if (normalPlay()) {
        if (st.focusUser == kFocusNone && st.shot == 1 && landingPredicted()) {
            // Moves the subject 30% of the way to the landing point: ball x 1000 and landing x
            // 5000 give 2200. The height drops to 70%, as if the landing height were zero.
            P0[0] = 0.7f * b.x + 0.3f * landingX(), P0[1] = 0.7f * b.y, P0[2] = 0.7f * b.z + 0.3f * landingZ();
        }
        if (st.focusUser != kFocusNone) {
            const s32 u = userWithActor(st.focusUser);
            if (u >= 0) focus = mchGetUserActor(u);
        }
        if (focus) {
            f32 p[4];
            actorPos(actor(focus), p);
            P1[0] = p[0], P1[1] = p[1], P1[2] = p[2];
            n = 2;
            F = actorFacing(actor(focus));
        }
        // Mirroring x negates a heading, so the facing takes the same factor as the positions.
        P0[0] *= s, P1[0] *= s, F *= s;
        marked = focus != 0 && mchActorIndex(focus) == mchActorIndex(markedActor()) && markedActor() != 0;
        // The ball drops out of the framing here. There are still two subjects, but they coincide,
        // so R, hx and hz all become zero.
        if (marked) std::copy(P0, P0 + 3, P1);
        touch0 = touchKind() == 0;
        touch4 = touchKind() == 4;
    } else {
        focus = gmoFocusBody();
        if (focus) {
            f32 p[4];
            actorPos(actor(focus), p);
            P0[0] = p[0], P0[1] = p[1], P0[2] = p[2];
        }
        P0[0] *= s;
    }
    for (f32* P : {P0, P1}) {
        P[0] = clampf(P[0], -13465.0f, 13465.0f);
        P[2] = clampf(P[2], -8729.0f, 8729.0f);
    }
    // 5-7: extent, zoom and base heading
    f32 C[3], hx, hz, R;
    if (n == 1) {
        std::copy(P0, P0 + 3, C);
        hx = hz = 0.5f;
        // With R = 1 the fitted zoom zn is only about 0.0003, so a lone subject gets its zoom from
        // fd alone.
        R = 1.0f;
    } else {
        for (int i = 0; i < 3; ++i) C[i] = (P0[i] + P1[i]) / 2.0f;
        const f32 dx = P0[0] - P1[0], dy = P0[1] - P1[1], dz = P0[2] - P1[2];
        R = std::sqrt(dx * dx + dy * dy + dz * dz) / 2.0f;
        hx = std::fabs(dx) / 2.0f, hz = std::fabs(dz) / 2.0f;
    }
    // Share of the pitch length between the rearmost subject and the +x goal line: 0 on that line,
    // 0.5 at midfield, 1 at the other end. A lone subject at midfield gets zoom 1.45.
    const f32 fd = clamp01((13465.0f - (C[0] - hx)) / 26930.0f);
    f32 zb = n == 1 ? 1.2f + 0.5f * fd : 1.0f + 0.2f * fd;
    // Distance at which a sphere of radius R fits the view width, with an 18% margin, in units of
    // kBaseDistance. R = 4000 gives about 1.20.
    const f32 zn = (std::sqrt(R * R + (R / (0.5f * kFy)) * (R / (0.5f * kFy))) * 1.18f - R) / kBaseDistance;
    // Straight towards +x on the centre line, turning inwards by up to 0.516 rad as the centre
    // nears a touchline.
    const f32 hb = (C[2] / 8729.0f) * 0.51570666f + kHalfPi;
    // 8: heading target and spread
    f32 ht, spread, Az = 0.0f;
    if (n == 1) {
        spread = clamp01((hz - 2560.0f) / 2560.0f);
        zb = std::min(std::max(zn, zb), 4.0f);
        ht = hb;
    } else {
        // Measures how far the pair lies across the view. For hx up to 5120 it climbs from 0 at hz
        // of about 2463 to 1 at about 4926.
        spread = clamp01((hz / (kFx4 * std::max(hx, 5120.0f)) - 0.5f) * 2.0f);
        // The fitted zoom counts only in proportion to spread, so a pair lying along the view
        // keeps zb even when zn is larger.
        if (zb < zn) zb = std::min(zn * spread + zb * (1.0f - spread), 3.2f);
        if (marked) {
            Az = clampf(C[2], -939.0f, 939.0f);
            // Stopping 128 short of the aim line leaves a forward distance, so the heading cannot
            // flip backwards near the goal line.
            const f32 xa = std::min(C[0], 13209.0f - 128.0f);
            const f32 hg = heading(xa, C[2], 13209.0f, Az);
            // Takes whichever heading is turned further from straight ahead, on the side hb
            // already leans to.
            const f32 hc = hb >= kHalfPi ? std::max(hb, hg) : std::min(hb, hg);
            const f32 w = clampf(1.0f - 3.0f * (1.0f - (C[0] + 13465.0f) / 23090.0f) * (1.0f - std::fabs(C[2]) / 8729.0f),
                                 0.2f, 1.0f);
            // Weight of the goal heading against the player's facing. At the centre spot w works
            // out at -0.25 and is clamped to 0.2, so the facing supplies 80%. Its absolute value
            // folds a player facing -x onto the +x side.
            const f32 u = std::max((fd - 0.75f) * 5.0f, w);
            ht = hc * u + std::fabs(F) * (1.0f - u);
        } else {
            const f32 dz = P0[0] >= P1[0] ? P0[2] - P1[2] : P1[2] - P0[2];
            f32 a = mcmHeadingBetween(P1[0], P1[2], C[0], C[2], hb);
            if (a < 0.0f) {
                // Folds a heading towards -x into the +x half. Near -pi/2 (k = 1) this reverses
                // the direction to pi + a; towards 0 or -pi, k falls to 0 and it becomes the
                // mirror image -a. The blend avoids a jump between the two.
                const f32 t = kHalfPi + a;
                const f32 k = std::min(1.0f - (std::fabs(t) - 0.62831855f) / 0.9424779f, 1.0f);
                a = -a + 2.0f * t * k;
            }
            // The line through the subjects gets no weight until the fitted zoom exceeds 80% of
            // zb, and at most 0.7.
            const f32 m = clampf(((1.0f - fd) * 0.4f + 0.5f) * (zn / zb - 0.8f), 0.0f, 0.7f);
            const f32 hm = hb * (1.0f - m) + a * m;
            const f32 gg = clamp01((C[0] - hx + 13465.0f + 1408.0f) /
                                   (zb * kBaseDistance * (1.0f - 0.4f * hx / 13465.0f) * kFy));
            // With the rear subject close to the -x line, gg is small and lim nears pi/2, which
            // pins the view straight ahead. lim cannot exceed pi/2, so the clamp bounds below
            // never cross.
            const f32 lim = std::max(kHalfPi - std::asin(gg), spread * fd * kHalfPi);
            ht = clampf(hm, lim, kPi - lim);
            // Shifts the centre up to a tenth of the z gap towards the rear subject, for pairs
            // that are deep rather than wide. The +1 avoids dividing by zero when hz is 0.
            C[2] -= dz * 0.1f * (1.0f - spread) * clamp01(2.0f * hx / (hz + 1.0f) - 1.0f);
        }
    }
    // 9-10: zoom factor and distances
    const f32 F60 = ff();
    if (snap) {
        g.Z = zb;
    } else if (setPiece || (touch4 && marked)) {
    } else if (st.shot == 3 || !marked) {
        // Closes 8% of the gap, limited to 3% of the current zoom when closing in and 6% when
        // pulling back, scaled by F60.
        const f32 d = clampf((zb - g.Z) * 0.08f, -0.03f * g.Z, 0.06f * g.Z);
        g.Z += F60 * d;
    } else {
        // Tightens the zoom near the goal, counting sideways distance 1.5 times. A weighted
        // distance of 8320 gives 0.75 and 16640 gives 1; the factor is held between 0.65 and 1.
        f32 q = std::sqrt((13465.0f - C[0]) * (13465.0f - C[0]) + (1.5f * C[2]) * (1.5f * C[2])) * 0.5f / 16640.0f + 0.5f;
        if (touch0) q -= 0.2f;
        zb *= q > 1.0f ? 1.0f : std::max(q, 0.65f);
        const f32 step = F60 * 0.0035f;
        g.Z += clampf(zb - g.Z, -step, step);
    }
    // Below zoom 1 the framing distance shrinks twice: Z = 0.8 gives D = 3680 but Dz = 2944.
    const f32 D = kBaseDistance * g.Z, Dz = D * std::min(g.Z, 1.0f);
    // 11: frame limits
    const f32 sht = std::sin(ht), cht = -std::cos(ht);
    C[0] = std::min(C[0], 13977.0f - (0.5f * kFx4 * (0.72f * sht + 1.0f) * Dz - R * sht));
    const f32 hw = 0.5f * kFy * (Dz + 0.3f * R);
    // Once half the view width reaches 9881 the clamp bounds would cross, so the view is centred
    // instead.
    C[2] = hw >= 9881.0f ? 0.0f : clampf(C[2], -(9881.0f - hw), 9881.0f - hw);
    const f32 r = R + 0.9f * Dz;
    if (r > 1.0f && (snap || !setPiece)) {   // otherwise the last E0 is kept
        // Limits the z part of the direction so the eye stays within 9881 of the centre line; s2
        // then restores unit length. Its negative sign keeps the eye on the -x side of the
        // subjects.
        const f32 c = cht >= 0.0f ? std::min(cht, (9881.0f - C[2]) / r) : std::max(cht, (-9881.0f - C[2]) / r);
        const f32 s2 = c * c >= 1.0f ? 0.0f : -std::sqrt(1.0f - c * c);
        g.E0[0] = C[0] + r * s2, g.E0[1] = C[1], g.E0[2] = C[2] + r * c;
    }
    // Taken again from the limited eye, so a sideways limit turns the view instead of losing the
    // subjects.
    ht = heading(g.E0[0], g.E0[2], C[0], C[2]);
    // 12: heading
    const f32 pl = clamp01(1.0f - (6732.5f + g.E0[0]) / (kFy * 8729.0f)) * 0.51570666f;
    if (snap) {
        g.H = clampf(ht, pl, kPi - pl);
    } else if (!setPiece) {
        const f32 k = g.Z * (marked ? 190.0f : 120.0f) / F60;
        const f32 dh = wrapPi(ht - g.H), q = clamp01(1.0f - std::fabs(dh) / kPi);
        // Small gaps close at a higher rate than large ones. With Z and F60 at 1 and no marked
        // player, a small gap closes by about 1/24 per frame, a half turn by 1/120.
        g.H += dh / (k - 0.8f * k * q);
        g.H = clampf(g.H, pl, kPi - pl);
    }
    // 13: view pitch
    const f32 hgt = std::max(2.1f * R, 11264.0f);
    const f32 pv = std::min(D * std::sin(0.699f) / hgt, 1.0f);
    const f32 pitch = clampf(std::asin(pv) + 0.3495f, 0.0f, 1.2566371f);
    const f32 sp = kPitchBlend * (1.0f - spread) + spread * std::sin(pitch);
    // Derived from sp so the two form a unit vector and the eye distance stays D.
    const f32 cp = std::sqrt(std::max(1.0f - sp * sp, 0.0f));
    // 14-15: spring goal and spring
    f32 G[3] = {C[0] - R * std::sin(g.H), C[1] - D * sp, C[2] - R * std::cos(g.H)};
    const f32 bx = -13465.0f - 0.15f * R - 256.0f;
    if (G[0] < bx) {
        const f32 ddx = C[0] - bx, ddz = C[2] - G[2];
        // Height is negative upwards. When the spring goal is stopped at bx, the horizontal reach
        // it loses is turned into extra height, so its offset from the centre keeps length R.
        G[1] -= std::sqrt(std::max(R * R - (ddx * ddx + ddz * ddz), 0.0f));
        G[0] = bx;
    }
    if (snap) {
        std::copy(G, G + 3, g.B);
        std::fill(g.V, g.V + 3, 0.0f);
    } else if (!setPiece) {
        const f32 rate = focus ? 0.044f : 0.04f;
        // The rate goes from 0.07 at zoom 0 to 0.04 or 0.044 from zoom 1 up, so close views follow
        // faster.
        const f32 k = F60 * ((rate - 0.07f) * std::min(g.Z, 1.0f) + 0.07f);
        for (int i = 0; i < 3; ++i) {
            // Speeds above 512 stiffen the spring, up to five times from 2560, so it catches up
            // with fast play.
            const f32 boost = clampf(std::fabs(g.V[i]) / 512.0f, 1.0f, 5.0f);
            g.V[i] += F60 * k * ((G[i] - g.B[i]) - g.V[i]) * 1.5f * boost;
            g.B[i] += g.V[i] * k;
        }
    }
    // The pair is left as the caller passed it.
    if (setPiece && !snap) return;   // the view freezes
    // 16-18: eye, aim point and the back wall
    g.B[1] = std::min(g.B[1], -768.0f);
    f32 E[3] = {g.B[0] - std::sin(g.H) * cp * D, g.B[1], clampf(g.B[2], -9881.0f, 9881.0f) - std::cos(g.H) * cp * D};
    const f32 Ax = std::min(13209.0f + 0.8f * R, C[0] + std::max(1.1f * R, 7680.0f));
    const f32 L = std::max(std::hypot(Ax - E[0], Az - E[2]), 1.0f);
    // Near-far blend for the pitch offset: 1 up to a distance of about 6583, 0 from 21544. The
    // offset below falls from 0.48 to 0.32 of 0.699 rad as the aim point gets closer.
    const f32 f = clamp01((0.8f - clamp01(L / 26930.0f)) * 1.8f);
    const f32 pitch2 = clampf(std::atan((-896.0f - E[1]) / L) + (0.48f - 0.16f * f) * 0.699f, 0.0f, kHalfPi);
    f32 T[3] = {E[0] + L * std::sin(g.H), E[1] + L * std::tan(pitch2), E[2] + L * std::cos(g.H)};
    // Pitch of the lower view edge. Past a quarter turn that edge points back behind the eye, so
    // the ground distance u changes sign between the branches.
    const f32 p3 = pitch2 + 0.3495f;
    f32 corr;
    if (p3 > kHalfPi) {
        const f32 u = -E[1] * std::tan(p3 - kHalfPi);
        corr = (-15001.0f - E[0]) + std::sin(g.H) * (u + 384.0f) + kFy * (u - E[1]) * std::fabs(std::cos(g.H)) * 0.37f;
    } else {
        const f32 u = -E[1] * std::tan(kHalfPi - p3);
        corr = (-15001.0f - E[0]) - std::sin(g.H) * (u + 384.0f) + kFy * (u - E[1]) * std::fabs(std::cos(g.H)) * 0.37f;
    }
    // Eye and target move together, which brings the view clear of x = -15001 without changing its
    // direction.
    if (corr > 0.0f) E[0] += corr, T[0] += corr;
    // 19: out of the mirrored frame
    E[0] *= s, T[0] *= s;
    if (snap) {
        std::copy(E, E + 3, pair->eye);
        std::copy(T, T + 3, pair->target);
        return;
    }
    const f32 a = 0.3f * F60;
    for (int i = 0; i < 3; ++i) {
        pair->eye[i] = pair->eye[i] * (1.0f - a) + E[i] * a;
        pair->target[i] = pair->target[i] * (1.0f - a) + T[i] * a;
    }
}

// ---- type 12

int mcmPlayerViewCheck(CameraPair* pair, int smoothed) {
    MatchCameraSettings& s = S();
    int count = 0, first = -1;
    for (int u = 0; u < kMatchUsers; ++u) {
        const u8 kind = mchUser(u)->userNo;
        if (kind < 8) ++count;
        if (first < 0 && kind != 8 && mchGetUserActor(u) != 255) first = u;
    }
    if (count >= 1 && count <= 4 && first >= 0 && mchGetUserActor(first) != 0) return 1;
    const u8 sit = situation();
    // Keeps the type for now; pair still holds the live camera that mcmPlayerView read.
    if (smoothed && (sit == 1 || sit == 6 || sit == 4)) return 0;
    const u8 type = sysIsNetSession() ? 13 : 2;
    s.cameraType = type;
    // Byte 5 is where mcmLoadUserSettings reads the camera type, so the fallback is written to the
    // user's settings too.
    if (DbUserSettings* us = dbUserDataSettings()) reinterpret_cast<u8*>(us)[5] = type;
    // The frame runs again with the new type, which cannot come back here.
    mcmUpdate();
    // The pair is the live camera as that run left it.
    readLive(pair);
    if (s.mode == 1)
        for (int i = 0; i < 3; ++i) pair->eye[i] = s.keptEye[i], pair->target[i] = s.keptTarget[i];
    return 0;
}

void mcmPlayerView(CameraPair* pair, int smoothed) {
    MatchCameraSettings& st = S();
    PlayerView& g = gPlayer;
    readLive(pair);
    camSetFocal(kPlayerFocal);
    st.viewAngle = 16384;
    const Ball b = ball();
    f32 Q[3] = {b.x, b.y, b.z}, sf = 0.0f, F = 0.0f;
    // marked starts true so that, with no player found, the view follows the ball and heads for
    // the goal.
    bool marked = true, sit2 = false, assigned = false, look = false;
    const MatchActor* u = nullptr;
    if (normalPlay()) {
        const f32 gg = smoothed ? 0.018f * ff() : 1.0f;
        const u8 holder = mchRun()->ballHolder;
        if (holder >= 1 && holder <= 22) st.leadOffset = s16(f32(st.leadOffset) + gg * 100.0f * sideFactor(actor(holder)));
        st.leadOffset = s16(clampf(st.leadOffset, -100.0f, 100.0f));
        for (int i = 0; i < kMatchUsers && !u; ++i) {
            const MatchUser* m = mchUser(i);
            const u8 a = mchGetUserActor(i);
            if (a == 255 || m->userNo == 8) continue;
            // In a net session only the focus user's player counts, and assigned stays false,
            // which selects the slower, limited spring below.
            if (sysIsNetSession()) {
                if (u32(i) == st.focusUser) u = actor(a);
                continue;
            }
            u = actor(a);
            assigned = true;   // the user record's no-assignment flag is never set here
            look = (gmoInputWord(m->userNo) & 0x400) && !paused();
        }
        if (u) {
            marked = mchActorIndex(u->id) == mchActorIndex(markedActor()) && markedActor() != 0;
            f32 p[4];
            actorPos(u, p);
            if (!marked) Q[0] = p[0], Q[1] = p[1], Q[2] = p[2];
            sf = sideFactor(u);
            F = actorFacing(u);
        }
        sit2 = situation() == 2;
    } else {
        st.leadOffset = 0;
        const u8 fb = gmoFocusBody();
        if (fb != 0) {
            u = actor(fb);
            f32 p[4];
            actorPos(u, p);
            Q[0] = p[0], Q[1] = p[1], Q[2] = p[2];
            sf = sideFactor(u);
            marked = false;
        }
    }
    // 4: pull towards the ball
    f32 d[2] = {b.x - Q[0], b.z - Q[2]};
    const f32 dist = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    d[0] -= sf * 0.2f * std::fabs(b.z - Q[2]);
    if (dist > 896.0f) {
        // Pulls by half the distance beyond 896, at most 896: a ball 1896 away pulls by 500, and
        // the cap is reached at 2688.
        const f32 k = std::min((dist - 896.0f) / 2.0f, 896.0f) / dist;
        Q[0] += d[0] * k, Q[2] += d[1] * k;
    }
    Q[0] = clampf(Q[0], -kMaxX, kMaxX);
    Q[2] = clampf(Q[2], -kMaxZ, kMaxZ);
    // Checked before gPlayer is touched, so a fallback leaves the spring state as it was.
    if (!mcmPlayerViewCheck(pair, smoothed)) return;
    // 6: the close view needs the player's close-view flag, which no record carries yet
    // 7: base spring
    if (!smoothed) {
        g.V[0] = g.V[1] = 0.0f;
        g.B[0] = Q[0], g.B[1] = Q[1], g.B[2] = Q[2];
    } else {
        f32 o[2] = {Q[0] - g.B[0], Q[2] - g.B[2]};
        f32 rate = 0.24f;
        if (marked || !assigned) {
            const f32 dh = wrapPi(mcmHeadingBetween(0.0f, 0.0f, o[0], o[1], g.H) - g.H);
            // Caps the offset at 1408 when it lies along the heading, rising to 4224 when it lies
            // directly behind.
            const f32 limit = kMoveLimit * (2.0f * std::fabs(dh) / kPi + 1.0f) * 256.0f;
            const f32 ol = std::sqrt(o[0] * o[0] + o[1] * o[1]);
            if (ol > limit) o[0] *= limit / ol, o[1] *= limit / ol;
            rate = 0.06f;
        }
        const int axis[2] = {0, 2};
        for (int i = 0; i < 2; ++i) {
            const f32 boost = clampf(std::fabs(g.V[i]) / 512.0f, 1.0f, 5.0f);
            // A gain above 1 would overshoot: at ff() = 1, rate 0.24 and boost 5 it would be 1.8.
            const f32 gain = std::min(ff() * rate * 1.5f * boost, 1.0f);
            g.V[i] += (o[i] - g.V[i]) * gain;
            g.B[axis[i]] += g.V[i] * rate;
        }
    }
    // 8: heading target and turn rate
    f32 ht, k;
    if (marked && sit2) {
        ht = F, k = 110.0f / ff();
    } else if (marked) {
        const f32 bx = clampf(g.B[0], -12800.0f, 12800.0f), gx = clampf(sf * 13465.0f, -12799.0f, 12799.0f);
        const f32 hg = mcmHeadingBetween(bx, g.B[2], gx, 0.0f, 0.0f);
        // Mirrors a facing that points away from the attacked goal, so both blended headings have
        // the same sign and their average does not swing through the wrong side.
        if (F * sf < 0.0f) F = -F;
        // At the centre spot this is about -0.24 and is raised to 0.1, so facing dominates. Inside
        // the touchlines it passes 1 once the base is more than 8960 towards the attacked goal,
        // and the goal heading takes over.
        f32 w = 1.0f - 3.0f * (1.0f - (g.B[0] * sf + 12800.0f) / 21760.0f) * (1.0f - std::fabs(g.B[2]) / kMaxZ);
        if (w > 1.0f) {
            ht = hg;
        } else {
            w = std::max(w, 0.1f);
            ht = hg * w + F * (1.0f - w);
        }
        k = 150.0f / ff();
    } else if (look) {
        ht = F, k = 180.0f / ff();
    } else {
        const f32 hb = mcmHeadingBetween(g.B[0], g.B[2], b.x, b.z, 0.0f);
        const f32 hgoal = mcmHeadingBetween(g.B[0], g.B[2], sf * 13465.0f, 0.0f, 0.0f);
        // Looks at the ball, turned at most 0.314 rad towards the goal; the wrap is needed because
        // mcmTurnToward does not do it.
        ht = wrapPi(mcmTurnToward(hb, hgoal, 0.31415f));
        // A larger k turns more slowly: 150 with the player at the ball, 110 from a distance of
        // 1280.
        k = ((1.0f - clamp01(dist / 1280.0f)) * 40.0f + 110.0f) / ff();
    }
    // 9-10: heading and distance factor
    if (!smoothed) {
        g.H = ht;
    } else {
        const f32 dh = wrapPi(ht - g.H), q = clamp01(1.0f - std::fabs(dh) / kPi);
        g.H += dh / (k - 0.8f * k * q);
    }
    g.H = wrapPi(g.H);
    f32 dfGoal = 1.0f;
    if (!marked && !look) {
        // Pulls the eye back while the heading lags: a gap of 1.414 rad with the ball 1408 away
        // gives 1.25. It needs both a gap over 0.942 rad and a distance over 768.
        const f32 t = clampf(std::fabs(wrapPi(ht - g.H)) / 0.9424779f, 1.0f, 2.0f);
        dfGoal = (t - 1.0f) * clamp01((dist - 768.0f) / 1280.0f) + 1.0f;
    }
    g.Df = smoothed ? g.Df + (dfGoal - g.Df) * 0.1f : dfGoal;
    // 11: the base stays off the goal lines
    if (g.H > 0.0f) g.B[0] = clampf(g.B[0], -(13465.0f - 665.0f * std::fabs(g.H - kHalfPi) / kHalfPi), 12800.0f);
    else g.B[0] = clampf(g.B[0], -12800.0f, 13465.0f - 665.0f * std::fabs(g.H + kHalfPi) / kHalfPi);
    // 12: output
    const f32 a = smoothed ? 1.0f - 0.5f / ff() : 1.0f;
    const f32 goal[4] = {g.B[0] - kEyeDistance * g.Df * std::sin(g.H), g.B[2] - kEyeDistance * g.Df * std::cos(g.H), g.B[0],
                         g.B[2]};
    pair->eye[0] = pair->eye[0] * (1.0f - a) + goal[0] * a;
    pair->eye[2] = pair->eye[2] * (1.0f - a) + goal[1] * a;
    pair->target[0] = pair->target[0] * (1.0f - a) + goal[2] * a;
    pair->target[2] = pair->target[2] * (1.0f - a) + goal[3] * a;
    // Heights are fixed, about -898.8 for the eye, and are not blended like x and z.
    pair->eye[1] = -kHeightRatio * kEyeDistance;
    pair->target[1] = kPlayerTargetY;
}
