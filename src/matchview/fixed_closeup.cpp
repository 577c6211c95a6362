// Fixed-position cameras (types 6 and 7) and the close-up camera of mode 10.
#include "console/log.h"
#include "match/match_players.h"
#include "matchview/camera_inputs.h"
#include "matchview/follow_camera.h"
#include "players/match_rate.h"
#include "players/motion.h"
#include "runtime/game_work.h"

#include <algorithm>

using namespace mcam;

namespace {

// Drives two cameras that share the match camera settings record. The fixed camera steps through a
// small set of views, takes its eye from a table of fixed positions and eases its target into the
// caller's pair. The close-up camera picks one framing per shot number and writes straight to the
// live camera, then pulls the result back inside the limits for several shots. One close-up shot
// is itself a small state machine that fits three players on screen over successive frames.
// Heights are negative upward throughout, so a smaller y is higher.
MatchCameraSettings& S() { return *mcmSettings(); }

// The fixed camera's memory between frames: view selects the case, index the fixed position,
// frames counts calls since the view left 0, and last is the index used on the previous pass. A
// difference between index and last is what marks a cut.
struct FixedState {
    u8 view, index, frames, last;
} gFix;

// Shot and focus body of the previous close-up call. The starting 255 makes the first call count
// as a change, so it does not blend from an unrelated camera.
u8 gPrevShot = 255;
u8 gPrevFocus = 255;
// Progress of the line shot: step 0 places the camera, 1 fits the first lens, 2 and 3 refine it, 4
// holds the view from behind the line. The timer counts refining frames.
struct LineShot {
    u8 step, kind, third, screenCode;
    u32 timer;
} gLine;

// The player's height field: bits 2-8 the height above 148 cm (ability byte 36).
u32 heightField(const MatchActor* a) {
    const MatchPlayer* p = mchPlayer(a->team, a->slot);
    return p ? u32(p->abilityTail[0] & 127) << 2 : 0;
}

bool type7() { return S().cameraType == 7; }

void fixedPosition(u8 index, f32 out[3]) { mcmFixedPosition(index, out); }

// Replaces a target z below the type's minimum. Inside xLimit the minimum itself is returned;
// further out it is lowered by k times the ball's distance from the point 8729, 4648, taken in
// absolute coordinates. With the ball at x 9029, z -5048 and k 0.5 the offsets are 300 and 400,
// the distance 500, and the result is the minimum less 250. The incoming z does not enter that
// result.
f32 zoneZ(const CameraTypeRecord& t, f32 z, f32 bx, f32 bz, f32 k, f32 xLimit) {
    if (z < t.minTargetZ) {
        if (std::fabs(bx) < xLimit) return t.minTargetZ;
        const f32 a = 8729.0f - std::fabs(bx), b = 4648.0f - std::fabs(bz);
        return f32(t.minTargetZ) - k * std::trunc(std::sqrt(a * a + b * b));
    }
    return z;
}

}  // namespace

// Leaves last alone, so a new index still shows up as a cut in the next mcmFixedView.
void mcmFixedViewReset(u8 index) {
    if (S().cameraType != 6 && S().cameraType != 7) return;
    gFix.frames = 0;
    gFix.view = 0;
    gFix.index = index;
}
u8 mcmFixedViewPosition() { return gFix.index; }
u8 mcmFixedViewState() { return gFix.view; }
void mcmFixedViewSetState(u8 state) { gFix.view = state; }

// Updates the pair for shots 3, 1 and 0; another shot number leaves eye and target as they were.
// Smoothing starts from the pair or the live target depending on the shot, so the pair must carry
// over between calls.
void mcmFixedView(CameraPair* p, int smoothed) {
    MatchCameraSettings& s = S();
    const CameraTypeRecord& t = *mcmTypeRecord(s.cameraType);
    f32 live[3];
    liveTarget(live);
    const Ball b = ball();
    const s32 n = markedActor() ? gmoMarkedFrames() : 0;
    s.viewAngle = 16384;
    const u8 sit = situation();
    // Falls back to the main view with a cleared frame count, but carries last over so that the
    // index comparison further down stays valid.
    if (type7() && (sit == 3 || sit == 6 || sit == 2 || sit == 1) && normalPlay() && gmoFlowGet(1) == 14 &&
        gmoFlowGet(2) == 16)
        gFix = {0, 0, 0, gFix.last};
    camSetFocal(1960.0f);
    // Views other than 0 belong to type 7. The frame count then advances before the switch, while
    // case 0 zeroes it, so a newly entered view starts counting from 0.
    if (!type7()) gFix.view = 0;
    if (gFix.view != 0) gFix.frames = u8(gFix.frames + 1);
    camSetNearFar(gFix.view == 3 ? 512.0f : 50.0f, 16000.0f);
    s.smoothWeight = std::min(s.smoothWeight, 60.0f);
    const s32 f60 = [](s32 k) { return evsFramesFor60Hz(k); }(60), f90 = evsFramesFor60Hz(90),
              f100 = evsFramesFor60Hz(100);
    // Shot 3 looks from position 0 at the ball or the situation point. Situations 7 and 2 take no
    // lead and snap; otherwise a smoothed call moves a sixth of the way, so a goal 600 away brings
    // a step of 100.
    if (s.shot == 3) {
        f32 gx, gz;
        if (sit == 7 || sit == 2) {
            camSetFocal(1960.0f);
            if (specialSituation() && sit == 2) gmoSituationPoint(&gx, &gz, mchRun()->setPieceTaker);
            else gx = b.x, gz = b.z;
        } else {
            s.leadOffset = s16(sideFactor(taker()) * t.leadDistance);
            if (specialSituation() && sit == 6) {
                gmoSituationPoint(&gx, &gz, mchRun()->setPieceTaker);
                gx += s.leadOffset;
            } else {
                gx = b.x + s.leadOffset, gz = b.z;
            }
        }
        gx = clampf(gx, -f32(t.maxTargetX), f32(t.maxTargetX));
        gz = std::min(gz, f32(t.maxTargetZ));
        gz = zoneZ(t, gz, b.x, b.z, 0.5f, 8729.0001f);
        fixedPosition(0, p->eye);
        if (sit == 7 || sit == 2 || !smoothed) {
            p->target[0] = gx, p->target[1] = t.targetHeight, p->target[2] = gz;
        } else {
            p->target[0] = (p->target[0] * 5.0f + gx) / 6.0f;
            p->target[1] = (p->target[1] * 5.0f + t.targetHeight) / 6.0f;
            p->target[2] = (p->target[2] * 5.0f + gz) / 6.0f;
        }
        s.flightRise = 0;
        return;
    }
    // Shot 1 aims between the ball and its predicted landing point. While holdFrames runs the pair
    // stays untouched, and without a prediction the shot drops to 0 for the next call to handle.
    if (s.shot == 1) {
        gFix.index = 0;
        if (gFix.view == 3) camSetFocal(6050.0f);
        if (s.holdFrames != 0) {
            s.flightRise = 0;
            return;
        }
        if (!landingPredicted()) {
            s.shot = 0;
            return;
        }
        // Seven parts ball with lead to three parts landing point along x, but halfway between the
        // two along z.
        f32 x = clampf(((b.x + s.leadOffset) * 7.0f + landingX() * 3.0f) / 10.0f, -f32(t.maxTargetX), f32(t.maxTargetX));
        f32 z = std::min((b.z + landingZ()) / 2.0f, f32(t.maxTargetZ));
        if (gFix.view == 0) z = std::max(z, f32(t.minTargetZ));
        // Unsmoothed calls use weight 0, which snaps x and y. The z line below adds 10 to the
        // weight, so z still moves by an eleventh then, and by 1/26 when smoothed against 1/16 for
        // x.
        const f32 w = smoothed ? 15.0f : 0.0f;
        s.smoothWeight = w;
        p->target[0] = (x + live[0] * w) / (w + 1.0f);
        p->target[1] = (t.targetHeight + live[1] * w) / (w + 1.0f);
        p->target[2] = (z + live[2] * (w + 10.0f)) / (w + 11.0f);
        if (gFix.view == 0) {
            fixedPosition(0, p->eye);
        } else if (gFix.frames > f60) {
            // A special view keeps its eye until f60 frames have passed, then returns to the main
            // position, lens and clip range together.
            fixedPosition(0, p->eye);
            camSetFocal(1960.0f);
            gFix.view = 0;
            nearFar();
        }
        return;
    }
    if (s.shot != 0) return;
    // The count is 0 without a marked actor, and the thresholds below must be exceeded, so the
    // special views then stay closed.
    s32 marked = n;
    if (type7()) {
        switch (gFix.view) {
        case 0:
            gFix.frames = 0;
            gFix.index = 0;
            // A ball at x 9500, z 5000 opens view 1 from position 6, at x -9500 from position 4.
            // Near the middle, below 3072, it opens view 2 from position 5; between the two bands
            // the main view stays.
            if (b.z > 4904.0f && marked > f60) {
                if (std::fabs(b.x) > 9241.0f) gFix.view = 1, gFix.index = b.x > 0.0f ? 6 : 4;
                else if (std::fabs(b.x) < 3072.0f) gFix.view = 2, gFix.index = 5;
            } else if (b.z < -4904.0f && marked > f100) {
                // View 3 keeps position 0 and changes the lens instead. Because the index does not
                // change, the jump onto the ball below is not triggered, and the target z is taken
                // from the live camera here.
                gFix.view = 3;
                camSetFocal(6050.0f);
                p->target[2] = live[2];
                gFix.index = 0;
            }
            break;
        case 1:
            // Leaving needs both the ball outside the zone and more than f90 frames in the view,
            // which stops a ball on the boundary from flipping the camera back and forth.
            if ((std::fabs(b.x) < 9241.0f || b.z < 4904.0f) && gFix.frames > f90) gFix.view = 0, gFix.index = 0;
            break;
        case 2:
            if ((std::fabs(b.x) >= 3072.0f || b.z <= 4904.0f) && gFix.frames > f90) gFix.view = 0, gFix.index = 0;
            break;
        case 3:
            camSetFocal(6050.0f);
            if ((marked < f100 || b.z >= -4904.0f) && gFix.frames > f90) {
                gFix.view = 0;
                // Restarts the z easing from a value the main view accepts: the ball's z capped at
                // the maximum, or the live z when the ball is still below the minimum.
                p->target[2] = b.z < t.minTargetZ ? live[2] : std::min(b.z, f32(t.maxTargetZ));
                gFix.frames = 0;
                camSetFocal(1960.0f);
                gFix.index = 0;
            }
            break;
        // No other case here leads to view 4; mcmFixedViewSetState can select it. Its exit drops
        // the condition on a lasting mark, a ball near the middle in z and far out in x.
        case 4:
            if (!(marked >= f100 && std::fabs(b.z) < 4392.0f && std::fabs(b.x) > 9241.0f) && gFix.frames > f90) {
                gFix.view = 0;
                p->target[2] = clampf(b.z, t.minTargetZ, t.maxTargetZ);
                gFix.frames = 0;
                camSetFocal(1960.0f);
                gFix.index = 0;
            }
            break;
        default: break;
        }
    } else {
        gFix.index = 0;
    }
    fixedPosition(gFix.index, p->eye);
    // On a cut to another position the target jumps onto the ball, since easing from the old aim
    // would swing the new view across the pitch. Going back to position 0 keeps the old target and
    // eases.
    if (gFix.index != gFix.last && gFix.index != 0) p->target[0] = b.x, p->target[1] = -196.0f, p->target[2] = b.z;
    gFix.last = gFix.index;
    // The lead stands still during a pause. It is zeroed in the special views, which aim without
    // an offset.
    if (!paused()) {
        if (gFix.view == 0) {
            moveLead(t.leadDistance, lastTouchActor());
        } else {
            s.leadOffset = 0;
        }
    }
    f32 gx = b.x + s.leadOffset, gz = b.z;
    const u8 m = markedActor();
    if (m != 0 && s.holdFrames == 0) {
        f32 pos[4];
        actorPos(actor(m), pos);
        const f32 dx = pos[0] - b.x, dz = pos[2] - b.z, d = std::sqrt(dx * dx + dz * dz);
        // Close to the ball the marked actor replaces it as the goal. From 384 to 1152 a smoothed
        // call blends the two: k is 10 at 384, 5 at 768 and 0 at 1152, so the goal does not jump
        // at either end.
        if (d < 384.0f || !normalPlay()) {
            gx = pos[0] + s.leadOffset, gz = pos[2];
        } else if (smoothed) {
            const f32 k = d <= 1152.0f ? (1152.0f - d) / 76.8f : 0.0f;
            gx = (pos[0] * k + b.x * (10.0f - k)) / 10.0f + s.leadOffset;
            gz = (pos[2] * k + b.z * (10.0f - k)) / 10.0f;
        }
        // Drops the mark once the ball has gone away, and raises the weight to 60 so that the
        // shift to the ball starts gently.
        if (d > 640.0f && touchKind() == 5) {
            s.smoothWeight = 60.0f;
            mchRun()->markedActor = 0;
        }
    }
    if (specialSituation()) gmoSituationPoint(&gx, &gz, mchRun()->setPieceTaker);
    // Must follow the lead, mark and situation choices, as it bounds whichever goal they produced.
    // The special views may aim 1280 further out in x.
    const f32 xl = gFix.view == 0 ? f32(t.maxTargetX) : f32(t.maxTargetX) + 1280.0f;
    gx = clampf(gx, -xl, xl);
    gz = std::min(gz, f32(t.maxTargetZ));
    if (gFix.view == 0) gz = zoneZ(t, gz, b.x, b.z, 0.3f, 9241.0f);
    f32 w = s.smoothWeight;
    // The weight loses 1 per call down to 10, or 16 during a hold. From 60 it takes 50 calls to
    // reach 10, so a camera slowed by a change of subject regains its pace gradually.
    w = std::max(w - 1.0f, s.holdFrames == 0 ? 10.0f : 16.0f);
    s.smoothWeight = w;
    if (!smoothed) {
        p->target[0] = gx, p->target[1] = t.targetHeight, p->target[2] = gz;
    } else if (gFix.view != 0) {
        // old values are the pair's, so that a cut's jump onto the ball holds
        p->target[0] = (2.0f * p->target[0] + gx) / 3.0f;
        p->target[1] = smooth(t.targetHeight, p->target[1], w);
        p->target[2] = smooth(gz, p->target[2], w);
    } else {
        p->target[0] = smooth(gx, p->target[0], w);
        p->target[1] = smooth(t.targetHeight, p->target[1], w);
        // Adds to the z weight on top of w, far more with the ball near a corner on the negative z
        // side, where zoneZ shifts the goal with the ball's distance.
        const f32 extra = (std::fabs(b.x) > 7193.0f && b.z < -4648.0f) ? 180.0f : 20.0f;
        p->target[2] = smooth(gz, p->target[2], w + extra);
    }
}

// ---- close-up camera

void mcmNearestJoint(u32 id, f32 out[3], f32 x, f32 z) {
    const MatchActor* a = actor(id);
    auto pick = [&](u32 j0, u32 j1, f32 o[3]) {
        f32 p0[3], p1[3];
        pmdJointPosOrBody(a, j0, p0);
        pmdJointPosOrBody(a, j1, p1);
        const f32 d0 = (p0[0] - x) * (p0[0] - x) + (p0[2] - z) * (p0[2] - z);
        const f32 d1 = (p1[0] - x) * (p1[0] - x) + (p1[2] - z) * (p1[2] - z);
        const f32* w = d1 < d0 ? p1 : p0;
        for (int i = 0; i < 3; ++i) o[i] = w[i];
        return std::min(d0, d1);
    };
    f32 a0[3], a1[3];
    const f32 d0 = pick(12, 13, a0), d1 = pick(17, 18, a1);
    const f32* w = d1 <= d0 ? a1 : a0;
    for (int i = 0; i < 3; ++i) out[i] = w[i];
}

// Reads the live camera and writes it back, so a shot must set eye and target before calling it,
// and anything set afterwards is not limited.
void mcmEyeLimits() {
    f32 e[3], t[3];
    liveEye(e);
    liveTarget(t);
    f32 X = 14105.0f, Z = 9369.0f;
    // Above 4000 the allowed box shrinks with height: an eye at -5000 loses about 372 on each
    // side, leaving X near 13733.
    if (e[1] < -4000.0f) {
        const f32 k = (-e[1] - 4000.0f) * 0.37236363f;
        X = std::max(X - k, 0.0f);
        Z = std::max(Z - k, 0.0f);
    }
    // A target past the margin is brought back and the eye shifted by the same amount, which keeps
    // the viewing direction. The z axis is handled the same way.
    if (std::fabs(t[0]) >= X - 128.0f) {
        const f32 nx = t[0] < 0.0f ? -(X - 128.0f) : X - 128.0f;
        e[0] += nx - t[0];
        t[0] = nx;
    }
    if (std::fabs(t[2]) >= Z - 128.0f) {
        const f32 nz = t[2] < 0.0f ? -(Z - 128.0f) : Z - 128.0f;
        e[2] += nz - t[2];
        t[2] = nz;
    }
    if (std::fabs(e[0]) > X || std::fabs(e[2]) > Z) {
        // The eye is pulled in along a line that ends 1280 above the target, or 1280 below it when
        // the eye is lower than the target and that point is still above the ground. Its height
        // therefore changes along with its distance.
        const f32 base = (e[1] > t[1] && t[1] + 1280.0f < -128.0f) ? t[1] + 1280.0f : t[1] - 1280.0f;
        f32 v[3] = {e[0] - t[0], e[1] - base, e[2] - t[2]};
        // Keeps the divisions below defined when the eye is straight along one axis from the
        // target.
        if (v[0] == 0.0f) v[0] = 0.00001f;
        if (v[2] == 0.0f) v[2] = 0.00001f;
        const f32 bx = v[0] < 0.0f ? -X : X, bz = v[2] < 0.0f ? -Z : Z;
        // Compares slopes to find which wall the line meets first. With the target at the centre
        // and the eye at x 16000, z 1000 the x wall is first: s is 14105/16000, about 0.88, and z
        // becomes about 882.
        const f32 s = std::fabs(v[0] / v[2]) > std::fabs((bx - t[0]) / (bz - t[2])) ? (bx - t[0]) / v[0] : (bz - t[2]) / v[2];
        e[0] = t[0] + s * v[0], e[1] = base + s * v[1], e[2] = t[2] + s * v[2];
    }
    camSetEyeXyz(e[0], e[1], e[2]);
    camSetTargetXyz(t[0], t[1], t[2]);
}

// Borrows the broadcast camera for the focus body. It needs shot 0, a type other than 7, the focus
// as marked actor and no touch kind, so these shared values are swapped in around the calls and
// put back afterwards. A new focus or a snap request runs the snap step first. The shot ends as 4
// instead of being restored, so the next close-up call comes back here.
void mcmCloseupBroadcast(int snap) {
    MatchCameraSettings& s = S();
    const u16 angle = s.viewAngle;
    const u8 type = s.cameraType;
    MatchRunState* r = mchRun();
    const u8 marked = r->markedActor;
    const u16 touch = balGet()->touchKind;
    if (s.cameraType == 7) s.cameraType = 6;
    const u8 focus = gmoFocusBody();
    r->markedActor = focus;
    balGet()->touchKind = 0;
    s.shot = 0;
    if (focus != gPrevFocus || snap) mcmBroadcastSnap();
    mcmBroadcastLive();
    s.shot = 4;
    s.viewAngle = angle;
    s.cameraType = type;
    r->markedActor = marked;
    balGet()->touchKind = touch;
    gPrevFocus = focus;
}

void mcmLineShotReset() { gLine.step = 0; }

// The line shot's fit: the three players inside a box inset from the screen's
// edges (a margin of the screen height over 2.3, over 4), their spread filling
// at least half its width.
namespace {

// Works out to about 29.6 pixels, which leaves a box about 420.9 wide; a spread under about 210
// counts as too small.
constexpr f32 kLineMargin = 272.0f / 2.3f / 4.0f;
constexpr f32 kLineBoxW = 480.0f - 2.0f * kLineMargin;
constexpr u8 kOffLeft = 1, kOffRight = 2, kOffTop = 4, kOffBottom = 8, kTooSmall = 16, kBehind = 32;
// The spread in pixels the first lens aims for; the lens no shorter than the camera's.
constexpr f32 kLineSpread = 400.0f, kShortestLens = 200.0f;

// A world point through the live camera as a pinhole (the focal distance is
// the screen distance in pixels); false behind the eye.
bool lineProject(const f32 p[3], f32& sx, f32& sy) {
    f32 e[3], t[3];
    liveEye(e);
    liveTarget(t);
    f32 f[3] = {t[0] - e[0], t[1] - e[1], t[2] - e[2]};
    const f32 fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    // Without a viewing direction, or looking straight up or down, no sideways axis can be formed,
    // so the point is reported as not visible.
    if (fl == 0.0f) return false;
    for (f32& v : f) v /= fl;
    f32 r[3] = {f[2], 0.0f, -f[0]};
    const f32 rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
    if (rl == 0.0f) return false;
    r[0] /= rl, r[2] /= rl;
    // down on the screen is +y in match space
    f32 u[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
    if (u[1] < 0.0f) u[0] = -u[0], u[1] = -u[1], u[2] = -u[2];
    const f32 d[3] = {p[0] - e[0], p[1] - e[1], p[2] - e[2]};
    const f32 z = d[0] * f[0] + d[1] * f[1] + d[2] * f[2];
    if (z <= 1.0f) return false;
    // Offsets scale with focal over depth around the centre 240, 136. With focal 1430, a point
    // 1000 to the side at depth 14300 lands 100 pixels from the centre.
    sx = 240.0f + camGetFocal() * (d[0] * r[0] + d[1] * r[1] + d[2] * r[2]) / z;
    sy = 136.0f + camGetFocal() * (d[0] * u[0] + d[1] * u[1] + d[2] * u[2]) / z;
    return true;
}

struct LinePlayers {
    f32 x[3], z[3];
};

// Feet and head of each player measured; the code's bits say which edges
// they cross, and the horizontal spread the fit sees.
u8 lineScreenCode(const LinePlayers& lp, f32* spread) {
    u8 code = 0;
    f32 lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 3; ++i)
        for (f32 y : {0.0f, -180.0f}) {
            const f32 p[3] = {lp.x[i], y, lp.z[i]};
            f32 sx, sy;
            if (!lineProject(p, sx, sy)) {
                // Setting both side bits as well makes the point count as off screen and blocks
                // the too-small bit. It adds nothing to the spread, which would otherwise be
                // meaningless.
                code |= kBehind | kOffLeft | kOffRight;
                continue;
            }
            lo = std::min(lo, sx), hi = std::max(hi, sx);
            if (sx < kLineMargin) code |= kOffLeft;
            if (sx > 480.0f - kLineMargin) code |= kOffRight;
            if (sy < kLineMargin) code |= kOffTop;
            if (sy > 272.0f - kLineMargin) code |= kOffBottom;
        }
    const f32 w = hi > lo ? hi - lo : 0.0f;
    if (spread) *spread = w;
    if (!(code & (kOffLeft | kOffRight)) && w < kLineBoxW / 2.0f) code |= kTooSmall;
    return code;
}

// The view from behind the line when the fit cannot hold the three.
void lineFallback(f32 xl, f32 x1, f32 s) {
    // Starts at the line and moves against s by one and a half times player 1's distance from it.
    // With s 1, the line at -3000 and player 1 at -5400 this gives -6600, past the 6000 limit, so
    // the corner view is used; player 1 at -3400 gives -3600 and the view behind the line.
    f32 ex = xl - 1.5f * s * std::fabs(x1 - xl);
    if (-s * ex > 6000.0f) {
        camSetEyeXyz(20197.5f, -4859.76f, 8985.0f);
        camSetTargetXyz(s * 13465.0f / 2.0f, 3600.0f, -1400.0f);
        camSetFocal(605.0f);
        logf("camera: line shot from the far corner");
        return;
    }
    camSetEyeXyz(ex, -4859.76f, 17420.08f);
    camSetTargetXyz(clampf((x1 + xl) / 2.0f, -10649.0f, 10649.0f), 795.25f, 1280.0f);
    camSetFocal(768.75f);
    logf("camera: line shot from behind the line");
}

}  // namespace

// Runs one step per call and changes nothing when the record is absent or a player is outside 1 to
// 22, so the same step is tried again next time. Step 0 is reached again through mcmLineShotReset.
void mcmLineShot() {
    const GmoLineInputs in = gmoLineInputs();
    const GmoSidePlayRecord* rec = gmoSidePlayRecord(in.side);
    if (!rec) return;
    const u8 p1 = in.player1, p2 = in.player2;
    if (p1 < 1 || p1 > 22 || p2 < 1 || p2 > 22) return;
    const f32 xl = in.x;
    auto px = [&](u8 i) { return f32(rec->players[i][0]); };
    auto pz = [&](u8 i) { return f32(rec->players[i][1]); };
    if (gLine.step == 0) {
        gLine.timer = 0;
        gLine.screenCode = 255;
        camSetFocal(1430.0f);
        // the third player from the other side's outfield, nearest to the line
        const u8 from = p1 >= 12 ? 1 : 12;
        u8 third = 3;
        // Only a player closer than 1000 to the line replaces the starting choice.
        f32 best = 1000.0f;
        for (u8 i = from; i < from + 11; ++i) {
            const f32 d = std::fabs(px(i) - xl);
            if (d < best) best = d, third = i;
        }
        gLine.third = third;
        const f32 x1 = px(p1), x2 = px(p2), x3 = px(third);
        if (std::fabs(x1) < 4000.0f && std::fabs(x2) < 4000.0f && std::fabs(x3) < 4000.0f) {
            gLine.kind = 1;
        } else {
            const f32 sg = x1 < 0.0f ? -1.0f : 1.0f;
            const f32 far = sg * x2 > sg * x3 ? x2 : x3;
            const f32 d = x1 - far;
            // The permitted gap widens from 3000 with player 2 at z 8729 to 7500 at z -8729; at z
            // 0 it is 5250. A smaller gap gives the lower eye of kind 0, a larger one the raised
            // eye of kind 2.
            gLine.kind = std::fabs(d) < 3000.0f + 4500.0f * (8729.0f - pz(p2)) / 17458.0f ? 0 : 2;
        }
        static constexpr f32 kEye[3][3] = {{10240, -2090, 9241}, {0, -3584, 13640}, {10240, -3584, 9241}};
        const f32 sx = x1 < 0.0f ? -1.0f : 1.0f;
        camSetEyeXyz(kEye[gLine.kind][0] * sx, kEye[gLine.kind][1], kEye[gLine.kind][2]);
        f32 xs[3] = {x1, x2, x3}, zs[3] = {pz(p1), pz(p2), pz(third)};
        for (int i = 0; i < 3; ++i) xs[i] = clampf(xs[i], -13466.0f, 13466.0f), zs[i] = clampf(zs[i], -8730.0f, 8730.0f);
        // Each axis is sorted separately, so the aim combines the middle x with the middle z and
        // need not be any one player's place.
        std::sort(xs, xs + 3);
        std::sort(zs, zs + 3);
        const f32 tz = zs[1] - 2182.25f;
        static constexpr f32 kHeight[3] = {1500.0f, 2000.0f, 2200.0f};
        // Positive y lies below the ground, which tilts the view down more the smaller tz is. For
        // kind 0 and tz 0 this is 750, and the target gets three quarters of it, 562.5.
        f32 y = kHeight[gLine.kind] * (8729.0f - tz) / 17458.0f;
        if (camGetFocal() < 700.0f) y += (900.0f - camGetFocal()) * 6.5f;
        camSetTargetXyz(std::trunc(xs[1]), y == 0.0f ? 0.0f : y * 0.75f, tz);
        logf("camera: line shot kind %u on players %u, %u and %u", u32(gLine.kind), u32(p1), u32(p2), u32(third));
        gLine.step = 1;
        return;
    }
    const LinePlayers lp = {{px(p1), px(p2), px(gLine.third)}, {pz(p1), pz(p2), pz(gLine.third)}};
    if (gLine.step == 1) {
        // the lens that brings the spread to 400 pixels, no longer than the kind's own
        static constexpr f32 kLens[3] = {1020.0f, 868.25f, 1096.0f};
        f32 spread = 0.0f;
        const u8 code = lineScreenCode(lp, &spread);
        f32 focal = kLens[gLine.kind];
        // Spread grows in proportion to the lens, so a spread of 800 at focal 1430 asks for 715. A
        // spread of 0 keeps the kind's own lens and avoids the division.
        if (spread > 0.0f) focal = std::min(focal, camGetFocal() * kLineSpread / spread);
        if (focal < kShortestLens || (code & kBehind)) {
            lineFallback(xl, lp.x[0], rec->refX < 0 ? -1.0f : 1.0f);
            gLine.step = 4;   // the fallback holds
            return;
        }
        camSetFocal(std::max(focal, kLens[gLine.kind] / 2.3f));
        gLine.step = 2;
        return;
    }
    if (gLine.step > 3) return;
    // Steps 2 and 3: pan and zoom a little each frame; step 3 no longer narrows
    // the lens, and from its later threshold pans only to bring a player back.
    ++gLine.timer;
    const bool rate = gwbGet()->frameMode == 1;
    const u32 settle = rate ? 11 : 12, hold = rate ? 18 : 19;
    const u8 code = lineScreenCode(lp, nullptr);
    gLine.screenCode = code;
    const u8 off = code & (kOffLeft | kOffRight | kOffTop | kOffBottom | kBehind);
    f32 focal = camGetFocal();
    if (off && focal <= kShortestLens) {
        // the shortest lens still loses a player: the view from behind the line
        lineFallback(xl, lp.x[0], rec->refX < 0 ? -1.0f : 1.0f);
        gLine.step = 4;
        return;
    }
    // A player off an edge widens the view by a twelfth per frame; a small group tightens it by an
    // eighteenth. Focal 1000 becomes about 917 or 1056.
    if (off) focal *= 11.0f / 12.0f;
    else if ((code & kTooSmall) && gLine.step == 2) focal *= 19.0f / 18.0f;
    camSetFocal(clampf(focal, 10.03f, 2992.0f));
    if (off || gLine.timer < hold) {
        f32 t[3];
        liveTarget(t);
        const f32 cx = (std::min({lp.x[0], lp.x[1], lp.x[2]}) + std::max({lp.x[0], lp.x[1], lp.x[2]})) / 2.0f;
        const f32 cz = (std::min({lp.z[0], lp.z[1], lp.z[2]}) + std::max({lp.z[0], lp.z[1], lp.z[2]})) / 2.0f;
        // Only the aim moves, a quarter of the remaining way in x and an eighth in z; eye and
        // target height stay as placed in step 0.
        camSetTargetXyz(t[0] + (cx - t[0]) / 4.0f, t[1], t[2] + (cz - t[2]) / 8.0f);
    }
    if (gLine.step == 2 && !off && gLine.timer >= settle) gLine.step = 3;
}

u8 mcmLineShotStep() { return gLine.step; }
u8 mcmLineShotKind() { return gLine.kind; }
u8 mcmLineShotThird() { return gLine.third; }

// Picks the subject, then lets the current shot write the camera. The subject is the focus body,
// or the ball when that body's id is 0. flightRise serves as the camera distance in most shots,
// and viewAngle sets the side the eye is on.
void mcmCloseup() {
    MatchCameraSettings& s = S();
    const Ball b0 = ball();
    const f32 B[3] = {f32(s16(b0.x)), f32(s16(b0.y)), f32(s16(b0.z))};
    const u8 focus = gmoFocusBody();
    const MatchActor* A = actor(focus);
    const bool real = A->id != 0;
    f32 ap[4] = {0, 0, 0, 0};
    if (real) actorPos(A, ap);
    f32 P[3] = {B[0], B[1], B[2]};
    if (real) {
        f32 j13[3], j12[3];
        pmdJointPosOrBody(A, 13, j13);
        pmdJointPosOrBody(A, 12, j12);
        // The larger y is the lower of the two joints. The limit that follows keeps the aim at
        // least 128 above the ground.
        P[0] = ap[0], P[1] = std::max(j13[1], j12[1]), P[2] = ap[2];
    }
    P[1] = std::min(P[1], -128.0f);
    nearFar();
    const f32 a = angleRad(u32(s.viewAngle) + 16384);
    const f32 dx = std::sin(a), dz = std::cos(a);
    f32 L = s.flightRise;
    f32 t[3], e[3];
    liveTarget(t);
    liveEye(e);
    // True on the first call after a shot change, when ySmooth takes the new height at once
    // because the old one belongs to another framing.
    const bool first = gPrevShot != s.shot;
    // Moves the height a fifth of the way when the possession side is one of the two play sides,
    // and a tenth otherwise.
    auto ySmooth = [&](f32 old, f32 ty) {
        if (first || gmoFlowGet(2) == 0) return ty;
        const s16 ps = gmoPossessionSide();
        if (ps == gmoPlaySideB() || ps == gmoPlaySideA()) return (old * 4.0f + ty) / 5.0f;
        return (old * 9.0f + ty) / 10.0f;
    };
    switch (s.shot) {
    case 8:
        t[0] += ((real ? ap[0] : 0.0f) - t[0]) / 10.0f;
        t[2] += ((real ? ap[2] : 0.0f) - t[2]) / 10.0f;
        camSetTargetXyz(t[0], t[1], t[2]);
        break;
    // Places the camera once and hands over to shot 8, which from the next call only eases the
    // target and leaves the eye here.
    case 7:
        camSetTargetXyz(ap[0], -320.0f, ap[2]);
        camSetEyeXyz(ap[0], -2048.0f, ap[2] - 5632.0f);
        camSetFocal(1430.0f);
        s.shot = 8;
        break;
    case 6: mcmLineShot(); break;
    case 4: mcmCloseupBroadcast(gPrevShot == 4 ? 0 : 1); break;
    case 3: {
        f32 h = P[1];
        if (real) {
            const u32 hb = heightField(A);
            // Integer arithmetic: a stored value of 32 gives 180 cm, then 180 * 388 / 183 is 381,
            // so the aim is at -381.
            h = -std::trunc(f32(((hb & 511) / 4 + 148) * 388 / 183));
        }
        // The distance raises the eye here instead of moving it outward, and a larger distance
        // also tightens the area the aim may cover.
        const f32 k = 2.0f - L / 31488.0f;
        const f32 px = clampf(P[0], -7728.0f * k, 7728.0f * k), pz = clampf(P[2], -3819.0f * k, 3819.0f * k);
        const f32 r = real ? 1152.0f : 640.0f;
        camSetEyeXyz(px + r * dx, h - L - 1280.0f, pz + r * dz);
        camSetTargetXyz(px, h, pz);
        camSetFocal(1430.0f);
        break;
    }
    case 21:
        camSetTargetXyz(P[0], (t[1] * 9.0f + 2.0f * P[1] / 3.0f) / 10.0f, P[2]);
        camSetEyeXyz(P[0] + L * dx, -L / 6.0f - 64.0f, P[2] + L * dz);
        // The limits are applied while aiming at the subject and the camera is turned to the ball
        // afterwards, so the ball's position cannot drag the eye along. The target is read again
        // because the limits may have moved it.
        mcmEyeLimits();
        liveTarget(t);
        camSetTargetXyz(B[0], (t[1] * 9.0f + 2.0f * B[1] / 3.0f) / 10.0f, B[2]);
        camSetFocal(1237.5f);
        break;
    case 0: {
        if (real) {
            if (t[1] > 0.0f) t[1] = 0.0f;
            f32 j[3];
            pmdJointPosOrBody(A, 16, j);
            P[1] = j[1];
        }
        const f32 ty = ySmooth(t[1], P[1]);
        f32 ex, ez;
        if (!real) {
            ex = P[0] + (L + 640.0f) * dx, ez = P[2] + (L + 640.0f) * dz;
        } else {
            ex = P[0] + L * dx, ez = P[2] + L * dz;
            f32 j[3];
            mcmNearestJoint(focus, j, ex, ez);
            // When the nearest joint comes too close to the live eye, the distance becomes 752 and
            // is stored, so later calls keep it.
            if (std::fabs(j[1] - e[1]) < 500.0f && std::hypot(j[0] - e[0], j[2] - e[2]) < 300.0f) {
                L = 752.0f;
                s.flightRise = 752;
                ex = P[0] + L * dx, ez = P[2] + L * dz;
            }
        }
        const s32 py = s32(P[1]), li = s32(L);
        // Takes the higher of two slopes, which meet at a distance of 2500. At 1500 the eye is 150
        // above the subject, at 5000 it is 1500 above.
        f32 ey = f32(std::min(py - li / 10, py - li / 2 + 1000));
        f32 tyy = ty;
        if (real) tyy = std::min(tyy, -250.0f), ey = std::min(ey, -250.0f);
        camSetTargetXyz(P[0], tyy, P[2]);
        camSetEyeXyz(ex, ey, ez);
        mcmEyeLimits();
        camSetFocal(1210.0f);
        break;
    }
    case 1: {
        f32 ty = P[1] - 928.0f;
        if (real) {
            f32 j[3];
            pmdJointPosOrBody(A, 1, j);
            ty = j[1] - 10.0f;
        }
        ty = std::min(ty, -128.0f);
        const f32 y = ySmooth(t[1], ty);
        f32 ey = ty + (640.0f - L) * 0.05f;
        f32 tgy = y;
        if (real) {
            // With a real body the eye sits level with the smoothed aim, at least 250 above the
            // ground.
            ey = tgy;
            if (ey > -250.0f) ey = tgy = -250.0f;
        }
        camSetTargetXyz(P[0], tgy, P[2]);
        camSetEyeXyz(P[0] + L * dx, ey, P[2] + L * dz);
        if (!real) camSetTargetXyz(std::trunc(b0.x), std::trunc(b0.y), std::trunc(b0.z));
        mcmEyeLimits();
        camSetFocal(1237.5f);
        break;
    }
    case 2: {
        f32 ty = B[1] - 80.0f;
        if (real) {
            f32 j[3];
            pmdJointPosOrBody(A, 1, j);
            ty = j[1];
        }
        f32 ey = -106.18f;
        // The lower the joint, the higher the eye: at -200 the term is 86.4 and the eye goes to
        // about -192.6. The aim is then kept at least 281.6 up, so the shot looks upward.
        if (ty > -243.2f) ey = -106.18f - std::max(2.0f * (ty + 243.2f), -102.4f);
        ty = std::min(ty, -281.6f);
        camSetTargetXyz(P[0], ySmooth(t[1], ty), P[2]);
        camSetEyeXyz(P[0] + L * dx, ey, P[2] + L * dz);
        mcmEyeLimits();
        camSetFocal(637.5f);
        break;
    }
    default: break;
    }
    // Stored after the switch, so the change from 7 to 8 is already included.
    gPrevShot = s.shot;
}
