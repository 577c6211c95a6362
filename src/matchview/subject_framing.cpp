// Subject framing in view space: volumes of the subjects, the relative camera,
// the aim from the framed subjects' screen box with lead room, and the
// look-around set of nearby subjects that keep the group compact.
#include "matchview/follow_camera.h"
#include "matchview/follow_internal.h"

#include "matchview/extra_slots.h"
#include "matchview/motion.h"
#include "overlays/game/game.h"
#include "players/camera_services.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the chosen subjects into a camera target, using boxes measured on a plane at the primary
// subject's depth. mcmSubjectStep places the eye and target, then mcmAimFromSubjects has the
// subjects projected and the look-around set refreshed, joins the boxes and shifts the aim for the
// group and for lead room. The results pass between these stages through the shared
// MatchCameraWork, so projection has to come before selection, and selection before aiming. World
// up is negative y, volumes carry their radius in w, and angles count 0x10000 to a turn.
MatchCameraWork& W() { return *mcmWork(); }
// Frame of the last change to the look-around set; updateSubjectViews measures its hold from here.
u32 gLastChange = 0;
u32 gProjections = 0;   // staggers the refreshes whatever the frame rate
// Written as the position of a subject with no usable view, putting it far off centre and far out
// in depth.
constexpr f32 kFar = 40000.0f;

// Ids 0 to 22 are actors with joints, 23 to 26 the four extra slots.
bool isBody(u32 id) { return id < 27; }

// Builds an upright shape from x and z alone, without asking for joints; the subject's own height
// is ignored.
void cheapVolume(const V4& p, SubjectVolume* v) {
    v->bottom = v4(p.x, -50.0f, p.z, 50.0f);
    v->top = v4(p.x, -438.48f, p.z, 30.0f);
    v->margin = 40.0f;
}

// Clamping y to -50 or less keeps both points at least 50 above the ground. Extra slots and
// missing joints return false with the outputs untouched, and the caller falls back to
// cheapVolume.
bool joints(u32 id, V4* head, V4* hips) {
    if (id >= 23) return false;
    f32 h[3], b[3];
    if (!pmdGetJointPos(id, 16, h) || !pmdGetJointPos(id, 1, b)) return false;
    *head = v4(h[0], std::min(h[1], -50.0f), h[2]);
    *hips = v4(b[0], std::min(b[1], -50.0f), b[2]);
    return true;
}

// Half sizes on screen of a volume seen from the basis, at its own depth.
void extentsOf(const ViewBasis& b, const SubjectVolume& v, f32* cx, f32* cy, f32* cz, f32* ew, f32* eh) {
    V4 t, bo;
    // The volume's w is a radius, so it is replaced by 1 to transform the end as a point.
    mcmWorldToView(b, &t, v4(v.top.x, v.top.y, v.top.z, 1.0f));
    mcmWorldToView(b, &bo, v4(v.bottom.x, v.bottom.y, v.bottom.z, 1.0f));
    *cx = 0.5f * (t.x + bo.x), *cy = 0.5f * (t.y + bo.y), *cz = 0.5f * (t.z + bo.z);
    // The larger of the two end radii serves both ends, so the box can be generous but does not
    // cut into the wider end.
    const f32 r = std::max(v.top.w, v.bottom.w);
    *ew = 0.5f * std::fabs(t.x - bo.x) + r + 0.5f * v.margin;
    *eh = 0.5f * std::fabs(t.y - bo.y) + r + 0.5f * v.margin;
}

void storeView(u32 id, const ViewBasis& b, const SubjectVolume& v, f32 D) {
    MatchCameraWork& w = W();
    f32 x, y, z, ew, eh;
    extentsOf(b, v, &x, &y, &z, &ew, &eh);
    // At or behind the eye the division below would blow up or flip the sign, so the subject is
    // marked as out of view.
    if (z < 1.0f) {
        w.viewPos[id][0] = w.viewPos[id][1] = w.viewPos[id][2] = kFar;
        w.viewExt[id][0] = w.viewExt[id][1] = 0.0f;
        return;
    }
    // Scales to the primary's depth so that all boxes compare with the same half frame: with D
    // 10000, an x of 800 at depth 20000 becomes 400. The stored z stays the real depth.
    const f32 s = D / z;
    w.viewPos[id][0] = x * s, w.viewPos[id][1] = y * s, w.viewPos[id][2] = z;
    w.viewExt[id][0] = ew * s, w.viewExt[id][1] = eh * s;
}

void invalidView(u32 id) {
    MatchCameraWork& w = W();
    w.viewPos[id][0] = w.viewPos[id][1] = w.viewPos[id][2] = kFar;
    w.viewExt[id][0] = w.viewExt[id][1] = 0.0f;
}

f32 centreKey(u8 id) {
    const f32* p = W().viewPos[id];
    return p[0] * p[0] + p[1] * p[1];
}

// The order arrays persist between calls and are nearly sorted already, which keeps this cheap.
// They must hold each subject id once; equal keys keep their order.
void insertionSort(u8* order, f32 (*key)(u8)) {
    for (u32 i = 1; i < kSubjectCount; ++i) {
        const u8 v = order[i];
        const f32 k = key(v);
        u32 j = i;
        while (j > 0 && key(order[j - 1]) > k) order[j] = order[j - 1], --j;
        order[j] = v;
    }
}

// The sort key takes just an id, so the reference depth is passed through here and must be set
// before sorting.
f32 gDepthRef = 0.0f;
f32 depthKey(u8 id) { return std::fabs(W().viewPos[id][2] - gDepthRef); }

void projectSubjects() {
    MatchCameraWork& w = W();
    const u8 primary = w.framed[0];
    mcmSubjectVolumeOf(primary, &w.primaryVolume, 1);
    const V4 c = v4(0.5f * (w.primaryVolume.bottom.x + w.primaryVolume.top.x),
                    0.5f * (w.primaryVolume.bottom.y + w.primaryVolume.top.y),
                    0.5f * (w.primaryVolume.bottom.z + w.primaryVolume.top.z), 1.0f);
    // The basis looks from the eye at the middle of the primary's volume, so the primary sits at
    // view x and y 0 and D is its distance.
    mcmViewBasis(&w.basis, c, w.eye);
    const f32 D = w.basis.origin.w;
    w.subjectDepth = D;
    mcmFocalFromDepth(D);
    u32 framedSet = w.lookMask;
    // Starts at 1 because the primary is handled on its own in the loop below.
    for (u32 i = 1; i < w.framedCount && i < 2; ++i) framedSet |= mcmSubjectBit(w.framed[i]);
    const bool first = fcam::firstFrame();
    // Counts projections, not frames, so each quarter of the ids gets its turn even if frame
    // numbers skip.
    const u32 t = first ? (gProjections = 0) : ++gProjections;
    for (u32 id = 0; id < kSubjectCount; ++id) {
        if (id == primary) {
            f32 x, y, z, ew, eh;
            extentsOf(w.basis, w.primaryVolume, &x, &y, &z, &ew, &eh);
            w.viewPos[id][0] = 0.0f, w.viewPos[id][1] = 0.0f, w.viewPos[id][2] = D;
            const f32 s = z > 1.0f ? D / z : 1.0f;
            w.viewExt[id][0] = ew * s, w.viewExt[id][1] = eh * s;
            continue;
        }
        // Framed and look-around subjects are refreshed at every projection, the others at every
        // fourth; between turns they keep a view measured from an older basis.
        if (!first && !(framedSet & mcmSubjectBit(id)) && id % 4 != t % 4) continue;
        if (!mcmSubjectValid(id)) {
            invalidView(id);
            continue;
        }
        SubjectVolume v;
        mcmSubjectVolumeOf(id, &v, 0);
        storeView(id, w.basis, v, D);
    }
    // The two sorts alternate, except on the first frame, where both orders must be ready.
    if (first || t % 2 == 0) insertionSort(w.centreOrder, centreKey);
    gDepthRef = D;
    if (first || t % 2 == 1) insertionSort(w.depthOrder, depthKey);
    // precise extents near the centre
    const f32 F = mcmGetFraming();
    const f32 hw = fcam::halfWidth(F), hh = fcam::halfHeight(F);
    const f32 band = std::min(2.0f * hh, 0.5f * D);
    u32 updates = 0;
    // Joint-based volumes cost more, so they go to at most seven of the twelve subjects nearest
    // the centre, and just to those near the frame and within the depth band.
    for (u32 k = 0; k < 12 && k < kSubjectCount && updates < 7; ++k) {
        const u8 id = w.centreOrder[k];
        if (id == primary || !mcmSubjectValid(id) || centreKey(id) > 2.0f * (hw * hw + hh * hh)) continue;
        if (std::fabs(w.viewPos[id][2] - D) > band) continue;
        SubjectVolume v;
        mcmSubjectVolumeOf(id, &v, 1);
        storeView(id, w.basis, v, D);
        ++updates;
    }
}

// The framing depth: the primary's view depth, the aim distance without one.
f32 primaryDepth() {
    // Ids from kSubjectCount up have no entry in viewPos, so the basis distance is used for them.
    const MatchCameraWork& w = W();
    return w.framed[0] < kSubjectCount ? w.viewPos[w.framed[0]][2] : w.basis.origin.w;
}

void keepNearby(u32* mask, f32 radius) {
    MatchCameraWork& w = W();
    const f32 F = mcmGetFraming();
    const f32 hw = fcam::halfWidth(F), hh = fcam::halfHeight(F);
    const f32 D = primaryDepth();
    // The depth tolerance is a fifth of the distance, held between one and four times the allowed
    // half width: D 10000, half width 1000 and radius 1.5 give 2000, inside 1500 to 6000.
    const f32 band = fcam::clampf(0.2f * D, radius * hw, 4.0f * radius * hw);
    for (u32 id = 0; id < kSubjectCount; ++id) {
        if (!(*mask & mcmSubjectBit(id))) continue;
        const f32* p = w.viewPos[id];
        // Tests centres, not boxes, so a subject partly inside but centred outside is dropped.
        if (!mcmSubjectValid(id) || std::fabs(p[0]) > radius * hw || std::fabs(p[1]) > radius * hh ||
            std::fabs(p[2] - D) > band)
            *mask &= ~mcmSubjectBit(id);
    }
}

// Walks the centre order and drops what would thin the group out; returns the
// fill ratio of the group that is kept.
f32 limitGrowth(u32* mask, u32 countLimit, f32 limit) {
    MatchCameraWork& w = W();
    const u8 primary = w.framed[0];
    auto box = [&](u8 id, f32 b[4]) {
        b[0] = w.viewPos[id][0] - w.viewExt[id][0], b[2] = w.viewPos[id][0] + w.viewExt[id][0];
        b[1] = w.viewPos[id][1] - w.viewExt[id][1], b[3] = w.viewPos[id][1] + w.viewExt[id][1];
    };
    auto area = [](const f32 b[4]) { return std::max(b[2] - b[0], 0.0f) * std::max(b[3] - b[1], 0.0f); };
    if (primary >= kSubjectCount) return 1.0f;   // no group round no subject
    f32 g[4];
    box(primary, g);
    f32 sum = area(g);
    f32 ratio = 1.0f;
    // One bit per side of the box: 1 low x, 2 low y, 4 high x, 8 high y. A side is blocked once a
    // candidate reaching past it has been refused.
    u32 blocked = 0;
    u32 pos = 0;
    for (u32 k = 0; k < kSubjectCount; ++k) {
        const u8 id = w.centreOrder[k];
        if (id == primary) continue;
        if (!(*mask & mcmSubjectBit(id))) continue;
        // Counts the candidates met, kept or not; past the limit, or with all four sides blocked,
        // the rest are removed.
        if (++pos > countLimit || blocked == 15) {
            *mask &= ~mcmSubjectBit(id);
            continue;
        }
        f32 b[4];
        box(id, b);
        u32 sides = (b[0] < g[0] ? 1u : 0u) | (b[1] < g[1] ? 2u : 0u) | (b[2] > g[2] ? 4u : 0u) | (b[3] > g[3] ? 8u : 0u);
        // Lies wholly inside the group box, so it is kept and adds nothing to the sum.
        if (sides == 0) continue;
        // Reaches out just over blocked sides, where a candidate nearer the centre was already
        // refused.
        if ((sides & ~blocked) == 0) {
            *mask &= ~mcmSubjectBit(id);
            continue;
        }
        f32 n[4] = {std::min(g[0], b[0]), std::min(g[1], b[1]), std::max(g[2], b[2]), std::max(g[3], b[3])};
        const f32 na = area(n);
        const f32 r = na > 0.0f ? std::min(sum + std::min(area(b), 4.0f * area(b)), na) / na : 1.0f;
        // With a group of area 100, a candidate of 50 and a joint box of 300, the ratio is 0.5; a
        // limit of 0.6 refuses it and blocks the sides it crossed. A limit of 0 refuses nobody.
        if (r < limit) {
            *mask &= ~mcmSubjectBit(id);
            blocked |= sides;
            continue;
        }
        std::copy(n, n + 4, g);
        // Overlapping boxes are counted twice in the sum, so it is capped at the area of the joint
        // box.
        sum = std::min(sum + area(b), na);
        ratio = r;
    }
    return ratio;
}

void dropFastMovers(u32* mask, u32 primary, f32 seconds) {
    MatchCameraWork& w = W();
    const f32 F = mcmGetFraming();
    // This is the half frame height at framing F, 144 at 1031.25, times seconds / 60. With 0.8 and
    // F 1031.25 the threshold is 1.92, and it grows with the framing.
    const f32 r = 144.0f * (seconds / 60.0f) * F / 1031.25f;
    V4 pv;
    mcmSubjectVelocity(&pv, primary);
    for (u32 id = 0; id < kSubjectCount; ++id) {
        if (!(*mask & mcmSubjectBit(id))) continue;
        V4 v;
        mcmSubjectVelocity(&v, id);
        const V4 d = v4(v.x - pv.x, 0.0f, v.z - pv.z, 0.0f);
        // Motion is taken relative to the primary, so a group running together stays. Slow
        // subjects are settled here without a projection.
        if (std::sqrt(d.x * d.x + d.z * d.z) < r) continue;
        V4 vv;
        mcmWorldToView(w.basis, &vv, d);
        const f32 z = w.viewPos[id][2];
        const f32 s = z > 1.0f ? primaryDepth() / z : 1.0f;
        // Only movement across the picture counts; a subject moving fast along the view line can
        // stay.
        if (std::fabs(vv.x * s) >= r || std::fabs(vv.y * s) >= r) *mask &= ~mcmSubjectBit(id);
    }
}

u32 lookAround() {
    MatchCameraWork& w = W();
    u32 mask = 0;
    const u32 kinds = w.subjectFlags & 0x1F;
    // A zero radius or no kinds turns the group off and gives an empty set.
    if (w.groupRadius > 0.0f && kinds) {
        mask = mcmCandidateMask(kinds, w.framed[0]);
        keepNearby(&mask, w.groupRadius);
        // Growth is checked after distant subjects are gone, so they cannot block a side. A limit
        // of 0 means no check.
        if (w.densityLimit != 0.0f) limitGrowth(&mask, kSubjectCount, w.densityLimit);
        dropFastMovers(&mask, w.framed[0], 0.8f);
    }
    return mask;
}

void updateSubjectViews() {
    MatchCameraWork& w = W();
    const u32 t = fcam::frames();
    projectSubjects();
    // Views are refreshed on every call, but a changed set is held: after a change at frame 100
    // the next choice comes at 161. Once the hold is over, the choice is repeated at each call
    // until the set changes again.
    if (t != 0 && t - gLastChange < 61) return;
    const u32 mask = lookAround();
    if (t == 0 || mask != w.lookMask) gLastChange = t;
    w.lookMask = mask;
}

// Margins are in half frames from the aim, low sides negative and high sides positive. Both the
// aim and the margins are changed, so they still describe the same box afterwards.
void applyLeadRoom(V4* aim, f32* m, f32 hw, f32 hh) {
    MatchCameraWork& w = W();
    f32 lx = 0.0f, ly = 0.0f;
    if (w.leadFacing > 0.0f) {
        f32 fx = 0.0f, fy = 0.0f;
        // Facing counts just for a lone subject; with a second one or a group fx and fy stay 0 and
        // give no lead.
        if (w.framedCount <= 1 && w.lookMask == 0) {
            const u16 a = mcmSubjectAngle(w.relative[0]);
            V4 f;
            mcmWorldToView(w.basis, &f, v4(f32(gmoPolarX(a, 4096)) / 4096.0f, 0.0f, f32(gmoPolarZ(a, 4096)) / 4096.0f, 0.0f));
            fx = f.x, fy = f.y;
        }
        auto dz = [&](f32 c) {
            if (std::fabs(c) <= 0.4f) return 0.0f;
            // Leaves a dead zone of 0.4 and stretches the rest back to 0 to 1: a component of 0.7
            // gives half of leadFacing.
            return (c > 0.0f ? c - 0.4f : c + 0.4f) * w.leadFacing / 0.6f;
        };
        lx = dz(fx), ly = dz(fy);
    }
    if (w.leadVelocity > 0.0f) {
        V4 v, vv;
        mcmSubjectVelocity(&v, w.framed[0]);
        mcmWorldToView(w.basis, &vv, v);
        // Full velocity lead is reached at a 25th of the half frame, 40 for a half width of 1000.
        const f32 vx = fcam::clampf(vv.x / (hw / 25.0f), -1.0f, 1.0f) * w.leadVelocity;
        const f32 vy = fcam::clampf(vv.y / (hh / 25.0f), -1.0f, 1.0f) * w.leadVelocity;
        auto mix = [](f32 a, f32 b) {
            // Leads that agree do not add up, opposing ones cancel: 0.5 and 0.4 give 0.5, 0.5 and
            // -0.4 give 0.1.
            const f32 lim = std::max(std::fabs(a), std::fabs(b));
            return fcam::clampf(a + b, -lim, lim);
        };
        lx = mix(lx, vx), ly = mix(ly, vy);
    }
    if (w.leadVertical != 0.0f) ly += w.leadVertical;
    // The first frame takes the lead at once; later ones ease 3 percent of the gap per unit of
    // frame factor.
    if (fcam::firstFrame()) {
        w.leadX = lx, w.leadY = ly;
    } else {
        const f32 k = 0.03f * motFrameFactor();
        w.leadX += (lx - w.leadX) * k;
        w.leadY += (ly - w.leadY) * k;
    }
    // Up to 1 the lead uses that share of the margin on one side, beyond 1 it goes on into the
    // width left of the frame's 2. With margins -0.5 and 0.5, a lead of 0.5 shifts by 0.25 and 1.5
    // by 1.0; negative leads mirror this.
    auto shiftOf = [](f32 L, f32 lo, f32 hi) {
        if (L > 0.0f && L <= 1.0f) return -lo * L;
        if (L > 1.0f) return -lo + (L - 1.0f) * (2.0f + lo - hi);
        if (L < 0.0f && L >= -1.0f) return hi * L;
        if (L < -1.0f) return -hi + (1.0f + L) * (2.0f + lo - hi);
        return 0.0f;
    };
    if (w.leadX != 0.0f) {
        const f32 s = shiftOf(w.leadX, m[0], m[2]);
        aim->x += hw * s;
        // The margins move with the aim, but each keeps at least a quarter of a half frame.
        m[0] = std::min(m[0] + s, -0.25f);
        m[2] = std::max(m[2] + s, 0.25f);
    }
    if (w.leadY != 0.0f) {
        const f32 s = shiftOf(w.leadY, m[1], m[3]);
        aim->y += hh * s;
        m[1] = std::min(m[1] + s, -0.25f);
        m[3] = std::max(m[3] + s, 0.25f);
    }
}

// The average position of the relative subjects.
V4 relativeCentre() {
    const MatchCameraWork& w = W();
    V4 sum = v4(0, 0, 0, 0);
    // A count of 0 still uses relative[0] and avoids dividing by zero.
    const u32 n = std::max<u32>(w.relativeCount, 1);
    for (u32 i = 0; i < n && i < 2; ++i) {
        V4 p = v4(0, 0, 0, 0);
        mcmSubjectPos(&p, w.relative[i]);
        sum = fcam::add(sum, p);
    }
    return fcam::scale(sum, 1.0f / f32(n));
}

}  // namespace

// ---- accessors

void mcmSetSubject(u32 id) {
    MatchCameraWork& w = W();
    // Flag 0x100 belongs to the subject it was set for, so it survives setting the same subject
    // again but not a change.
    if (w.framed[0] != id) w.subjectFlags &= u16(~0x100u);
    w.framed[0] = w.relative[0] = u8(id);
    w.framedCount = w.relativeCount = 1;
}
void mcmSetRelSubject(u32 id) {
    W().relative[0] = u8(id);
    W().relativeCount = 1;
}
u8 mcmGetSubject() { return W().framed[0]; }
// Adds bits without clearing others; mcmSetSubject drops 0x100 and mcmSubjectStep drops 0xE0.
void mcmSetSubjectFlags(u16 bits) { W().subjectFlags |= bits; }
void mcmSetGroup(f32 radius, f32 limit, u32 kinds) {
    MatchCameraWork& w = W();
    w.groupRadius = radius;
    w.densityLimit = limit;
    // The kinds share the flag word, so just the low five bits are replaced.
    w.subjectFlags = u16((w.subjectFlags & ~0x1Fu) | (kinds & 0x1F));
    // Turning the group off empties the set now instead of leaving old members in the aim until
    // the next choice.
    if (!(radius > 0.0f && (kinds & 0x1F))) w.lookMask = 0;
}
f32 mcmGetGroupRadius() { return W().groupRadius; }
f32 mcmGetGroupLimit() { return W().densityLimit; }
void mcmSetFollowStrength(f32 v) { W().followStrength = v; }
f32 mcmGetFollowStrength() { return W().followStrength; }
void mcmSetLeadFacing(f32 v) { W().leadFacing = v; }
void mcmSetLeadVelocity(f32 v) { W().leadVelocity = v; }
void mcmSetLeadVertical(f32 v) { W().leadVertical = v; }
void mcmSetShotOptions(u8 o) {
    W().shotOptions = o;
    mcmApplySubjectOptions(o);
}
u8 mcmGetShotOptions() { return W().shotOptions; }

void mcmApplySubjectOptions(u8 o) {
    MatchCameraWork& w = W();
    // Option 4 freezes the framing: the current target becomes a fixed region, which then takes
    // the place of the framed subjects.
    if (o & 4) {
        V4 p = w.target;
        mcmPitchAimAdjust(&p, w.framingRequest);
        mcmSetRegion(p.x, p.y, p.z);
        w.framed[0] = kSubjectPoint;
        w.framedCount = 1;
    }
    // Option 8 freezes the reference. Centre and angle must be read before relative[0] is
    // overwritten, or they would come from the point itself.
    if (o & 8) {
        w.point = relativeCentre();
        w.point.w = 1.0f;
        w.pointAngle = mcmSubjectAngle(w.relative[0]);
        w.relative[0] = kSubjectPoint;
        w.relativeCount = 1;
    }
}

void mcmSetPoint(f32 x, f32 y, f32 z) { W().point = v4(x, y, z, 1.0f); }
// Scales by 5 and mirrors x: (10, -20, 30) becomes (-50, -100, 150).
void mcmSetPointScaled(f32 x, f32 y, f32 z) { W().point = v4(-5.0f * x, 5.0f * y, 5.0f * z, 1.0f); }
// Converts radians to a 16-bit angle running the other way: 0 gives 0xC000 and pi / 2 gives
// 0x8000. The cast wraps, so -pi gives 0x4000.
void mcmSetPointAngle(f32 a) { W().pointAngle = u16(s32(0xC000 - a * 32768.0f / fcam::pi())); }
void mcmSetRegion(f32 x, f32 y, f32 z) {
    MatchCameraWork& w = W();
    const f32 yy = std::min(y, 0.0f);
    w.regionUpper = v4(x, yy, z, 300.0f);
    // The lower radius shrinks to the height above ground, so at y -100 it is 100 and the volume
    // ends at the ground. Points below ground are first lifted to 0.
    w.regionLower = v4(x, yy, z, yy > -300.0f ? -yy : 300.0f);
    w.regionMargin = 300.0f;
}

int mcmSubjectValid(u32 id) {
    if (id < 23) return pmdActorShown(id);
    if (id < 27) {
        ExtraSlotView e;
        return mcmExtraSlotRead(id - 23, &e) && e.drawn;
    }
    // The point is usable once mcmSetRegion has given it a margin; ids not handled above count as
    // valid.
    if (id == kSubjectPoint) return W().regionMargin != 0.0f;
    return 1;
}

void mcmSubjectVolumeOf(u32 id, SubjectVolume* v, int full) {
    MatchCameraWork& w = W();
    if (isBody(id)) {
        V4 p = v4(0, 0, 0, 1);
        mcmSubjectPos(&p, id);
        if (full && fcam::firstFrame() && !mcmKeepPoses() && !(w.lookMask & mcmSubjectBit(id)) && id >= 23)
            rtbExtraModelStep(id - 23);
        V4 head, hips;
        if (!full || !joints(id, &head, &hips)) {
            cheapVolume(p, v);
            return;
        }
        const V4 d = fcam::sub(head, hips);
        // The hips-to-head line is extended both ways to cover the whole body: hips at -200 and
        // head at -400 put the top at -429.6 and the bottom at 133.4, which the next check pulls
        // up to the subject's own y.
        v->top = fcam::add(hips, fcam::scale(d, 1.148f));
        // Flag 0x100 widens the top just for the primary.
        v->top.w = 30.0f + (id == w.framed[0] && (w.subjectFlags & 0x100) ? 51.2f : 0.0f);
        v->bottom = fcam::sub(hips, fcam::scale(d, 1.666896f));
        if (v->bottom.y > p.y) v->bottom.y = p.y;
        v->bottom.w = 50.0f;
        v->margin = 40.0f;
        return;
    }
    if (id == kSubjectBall) {
        V4 p = v4(0, 0, 0, 1);
        mcmSubjectPos(&p, id);
        // With a radius of 50, this height keeps the volume from reaching below the ground.
        p.y = std::min(p.y, -50.0f);
        v->bottom = v->top = v4(p.x, p.y, p.z, 50.0f);
        v->margin = 50.0f;
        return;
    }
    if (id == kSubjectPoint) {
        v->bottom = w.regionLower;
        v->top = w.regionUpper;
        v->margin = w.regionMargin;
        return;
    }
    // Remaining ids use the current target, with its height above ground as the radius, from 0 up
    // to 100.
    const f32 r = -w.target.y < 100.0f ? std::max(-w.target.y, 0.0f) : 100.0f;
    v->bottom = v->top = v4(w.target.x, w.target.y, w.target.z, r);
    v->margin = 100.0f;
}

u32 mcmCandidateMask(u32 kinds, u32 primary) {
    u32 m = 0;
    if (kinds & 3) {
        // Ids 1 to 11 and 12 to 22 are the two sides. A primary outside them has no side, so
        // either kind then takes both groups.
        const bool sided = primary >= 1 && primary <= 22;
        const u32 own = primary <= 11 ? 0x00000FFEu : 0x007FF000u;
        const u32 other = primary <= 11 ? 0x007FF000u : 0x00000FFEu;
        if (!sided) m |= 0x007FFFFEu;
        else {
            if (kinds & 1) m |= own;
            if (kinds & 2) m |= other;
        }
        // Id 0 joins with either kind. Primary 5 with kind 1 gives 0xFFF less its own bit, 0xFDF.
        m |= 1u;
    }
    if (kinds & 4) m |= 0x07800000u;
    if (kinds & 8) m |= mcmSubjectBit(kSubjectBall);
    if (kinds & 16) m |= mcmSubjectBit(kSubjectPoint);
    return m & ~mcmSubjectBit(primary);
}

// Works on a local mask and the views of the last projection, so measuring does not disturb the
// look-around set.
f32 mcmGroupDensity(u32 kinds, u32 count, f32 factor, f32 limit) {
    MatchCameraWork& w = W();
    u32 mask = mcmCandidateMask(kinds, w.framed[0]);
    keepNearby(&mask, factor);
    return limitGrowth(&mask, count, limit);
}

// Skips the hold in updateSubjectViews, so new group settings take effect at once.
void mcmUpdateLookAround() {
    projectSubjects();
    const u32 mask = lookAround();
    if (mask != W().lookMask) gLastChange = fcam::frames();
    W().lookMask = mask;
}

f32 mcmWantedFraming() {
    const MatchCameraWork& w = W();
    // Finds the framing whose 75 percent area holds the last measured boxes, plus a tenth: half
    // sizes 512 by 144 need 2062.5, which becomes 3025.
    const f32 f = std::max(1031.25f * w.reqHalfWidth / 256.0f, 1031.25f * w.reqHalfHeight / 144.0f) / 0.75f * 1.1f;
    return std::max(f, 1000.0f);
}

void mcmAimFromSubjects(V4* aim, f32* margins) {
    MatchCameraWork& w = W();
    w.volumeScale = 1.0f;
    // Flag 0x20 limits this to one projection per step; mcmSubjectStep clears it first.
    if (!(w.subjectFlags & 0x20)) {
        updateSubjectViews();
        w.subjectFlags |= 0x20;
    }
    const f32 F = mcmGetFraming();
    const f32 hw = fcam::halfWidth(F), hh = fcam::halfHeight(F);
    const f32 sw = 0.75f * hw, sh = 0.75f * hh;
    f32 req[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    for (u32 i = 0; i < w.framedCount && i < 2; ++i) {
        const u8 id = w.framed[i];
        if (id >= kSubjectCount) continue;
        req[0] = std::min(req[0], w.viewPos[id][0] - w.viewExt[id][0]);
        req[1] = std::min(req[1], w.viewPos[id][1] - w.viewExt[id][1]);
        req[2] = std::max(req[2], w.viewPos[id][0] + w.viewExt[id][0]);
        req[3] = std::max(req[3], w.viewPos[id][1] + w.viewExt[id][1]);
    }
    const f32 depth = w.viewPos[w.framed[0] < kSubjectCount ? w.framed[0] : 0][2];
    const f32 cx = 0.5f * (req[0] + req[2]), cy = 0.5f * (req[1] + req[3]);
    const f32 bw = 0.5f * (req[2] - req[0]), bh = 0.5f * (req[3] - req[1]);
    f32 opt[4] = {0, 0, 0, 0};
    f32 tot[4] = {-bw, -bh, bw, bh};   // seen from the required box's centre
    bool anyOpt = false;
    for (u32 id = 0; id < kSubjectCount; ++id) {
        if (!(w.lookMask & mcmSubjectBit(id))) continue;
        const f32 *p = w.viewPos[id], *e = w.viewExt[id];
        // A group member counts fully up to 1.2 half frames from the centre and fades out at 2.2,
        // by the smaller of its two ratios, so it does not tug the aim suddenly on entering:
        // ratios 1.7 and 1.9 give 0.5.
        const f32 om = fcam::clampf(2.2f - std::min(std::fabs(p[0]) / hw, std::fabs(p[1]) / hh), 0.0f, 1.0f);
        const f32 edge[4] = {p[0] - e[0], p[1] - e[1], p[0] + e[0], p[1] + e[1]};
        if (!anyOpt) {
            for (int k = 0; k < 4; ++k) opt[k] = edge[k] * om;
            anyOpt = true;
        } else {
            for (int k = 0; k < 2; ++k)
                if (edge[k] < opt[k]) opt[k] += (edge[k] - opt[k]) * om;
            for (int k = 2; k < 4; ++k)
                if (edge[k] > opt[k]) opt[k] += (edge[k] - opt[k]) * om;
        }
        // Uses the full edges without the fade, since this box tells mcmWantedFraming what it
        // would take to show everybody.
        tot[0] = std::min(tot[0], edge[0] - cx), tot[1] = std::min(tot[1], edge[1] - cy);
        tot[2] = std::max(tot[2], edge[2] - cx), tot[3] = std::max(tot[3], edge[3] - cy);
    }
    w.reqHalfWidth = 0.5f * (tot[2] - tot[0]);
    w.reqHalfHeight = 0.5f * (tot[3] - tot[1]);
    f32 sx = 0.0f, sy = 0.0f;
    if (anyOpt) {
        const f32 k = w.followStrength;
        // The shift towards the group may use just the room the required box leaves in the safe
        // frame: 750 less a half box of 300 allows 450.
        const f32 limx = std::max(sw - bw, 0.0f), limy = std::max(sh - bh, 0.0f);
        sx = fcam::clampf(k * (0.5f * (opt[0] + opt[2]) - cx), -limx, limx);
        sy = fcam::clampf(k * (0.5f * (opt[1] + opt[3]) - cy), -limy, limy);
    }
    V4 a = v4(cx + sx, cy + sy, depth, 1.0f);
    if (margins) {
        // room between the box and the safe frame on each side
        f32 l = req[0] - (a.x - sw), r = (a.x + sw) - req[2];
        f32 t = req[1] - (a.y - sh), b = (a.y + sh) - req[3];
        if (anyOpt) {
            l = std::min(l, opt[0] - (a.x - sw)), r = std::min(r, (a.x + sw) - opt[2]);
            t = std::min(t, opt[1] - (a.y - sh)), b = std::min(b, (a.y + sh) - opt[3]);
        }
        // 0.25 is the strip outside the safe frame. With 300 to spare and a half width of 1000 the
        // margin is -0.55.
        margins[0] = std::min(-l, 0.0f) / hw - 0.25f;
        margins[1] = std::min(-t, 0.0f) / hh - 0.25f;
        margins[2] = 0.25f + std::max(r, 0.0f) / hw;
        margins[3] = 0.25f + std::max(b, 0.0f) / hh;
        applyLeadRoom(&a, margins, hw, hh);
    }
    V4 world;
    mcmViewToWorld(w.basis, &world, a);
    // The aim is moved along its ray to distance D, so a sideways shift does not change how far
    // the target is from the eye.
    const V4 d = fcam::sub(world, w.eye);
    const f32 len = fcam::len3(d);
    const f32 D = w.basis.origin.w;
    *aim = len > 0.0f ? fcam::add(w.eye, fcam::scale(d, D / len)) : world;
    aim->w = 1.0f;
}

void mcmSubjectStep() {
    MatchCameraWork& w = W();
    // With option 2 the eye and target are offsets from the relative subjects, turned by the
    // point's angle and then moved. They are changed in place, as is the focal, so fresh values
    // are needed before another run.
    if ((w.shotOptions & 2) && fcam::running()) {
        f32 a = f32(w.pointAngle) * 2.0f * fcam::pi() / 65536.0f;
        if ((w.shot.kind & 15) == 4) a += fcam::pi() / 2.0f;
        while (a > fcam::pi()) a -= 2.0f * fcam::pi();
        while (a <= -fcam::pi()) a += 2.0f * fcam::pi();
        const f32 c = std::cos(a), s = std::sin(a);
        auto turn = [&](V4& p) {
            const f32 x = p.x * c + p.z * s, z = -p.x * s + p.z * c;
            p.x = x, p.z = z;
        };
        turn(w.eye);
        turn(w.target);
        V4 o = relativeCentre();
        if (isBody(w.framed[0])) {
            // Raises the origin for actors taller than 183: a height of 193 gives -25.6. Extra
            // slots use 183 and get no change.
            const f32 dy = (f32(w.framed[0] < 23 ? pmdActorHeight(w.framed[0]) : 183) - 183.0f) * -2.56f;
            // The eye's y is added below, so this bound leaves the eye at least 10 above the
            // ground.
            o.y = std::min(o.y + dy, -10.0f - w.eye.y);
            w.focal *= 0.75f;
        }
        w.eye.x += o.x, w.eye.y += o.y, w.eye.z += o.z;
        w.target.x += o.x, w.target.y += o.y, w.target.z += o.z;
    }
    // Allows a new projection and clears the change flags 0x40 and 0x80, which therefore last one
    // step.
    w.subjectFlags &= u16(~0xE0u);
    const bool framed = w.framed[0] < kSubjectNone;
    f32 D;
    if ((w.shotOptions & 1) && framed) {
        V4 aim;
        mcmAimFromSubjects(&aim, w.margins);
        w.target = aim;
        mcmViewBasis(&w.basis, w.target, w.eye);
        // Taken from the projection, since the new basis is aimed at the shifted target and not at
        // the primary.
        D = w.subjectDepth;
    } else if (framed) {
        V4 p;
        mcmAimFromSubjects(&p, nullptr);
        // Projecting left the basis aimed at the primary, so it is rebuilt for the shot's own
        // target. The view direction stays and the target slides along it to the subject's depth,
        // at least 50.
        mcmViewBasis(&w.basis, w.target, w.eye);
        D = std::max(fcam::dot3(fcam::sub(p, w.eye), w.basis.forward), 50.0f);
        w.target = fcam::add(w.eye, fcam::scale(w.basis.forward, D));
        w.target.w = 1.0f;
        for (f32& m : w.margins) m = 0.0f;
        w.subjectDepth = D;
    } else {
        mcmViewBasis(&w.basis, w.target, w.eye);
        for (f32& m : w.margins) m = 0.0f;
        D = w.basis.origin.w;
        w.subjectDepth = D;
    }
    w.rawAimDepth = std::max(fcam::dot3(fcam::sub(w.target, w.eye), w.basis.forward), 1.0f);
    mcmFocalFromDepth(D);
    u32 m = w.lookMask;
    for (u32 i = 0; i < w.framedCount && i < 2; ++i) m |= mcmSubjectBit(w.framed[i]);
    // The first frame takes the set as it is, so a new shot does not report a change.
    if (fcam::firstFrame()) w.framedMask = m;
    if (w.framedMask != m) {
        // 0x40 marks any change of the shown set, 0x80 one that shares no subject with the set
        // before.
        if ((w.framedMask & m) == 0) w.subjectFlags |= 0x80;
        w.subjectFlags |= 0x40;
        w.framedMask = m;
    }
    if (w.shotOptions & 1) mcmPitchAimAdjust(&w.target, mcmGetFraming());
}
