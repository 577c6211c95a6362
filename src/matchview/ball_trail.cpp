/*
 * Records the ball's position in a ring of points and turns it into a coloured strip mesh.
 * trlEnable allocates the record and has to come first; trlStart then lets points in. An update
 * stores or drops a point and rebuilds the vertices, and the draw step only submits them. The
 * tasks run only with bit 0 set in both the enable mask and their own mask, and with the volatile
 * memory state at 2.
 */
#include "matchview/ball_trail.h"

#include "gfx3d/camera.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "gfx3d/volatile_memory.h"
#include "match/match_actors.h"
#include "runtime/heap.h"
#include "runtime/settings.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

u32 gEnable;
u32 gUpdateMask = ~0u, gDrawMask = ~0u;
BallTrail* gTrail;

constexpr f32 kRainbow[7][3] = {{1, 0, 1}, {1, 0.5f, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0.5f, 0.5f, 1}, {0.5f, 0, 0.5f}};

struct P3 {
    f32 x, y, z;
};
P3 sub(const f32* a, const f32* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
P3 sub(const f32* a, const P3& b) { return {a[0] - b.x, a[1] - b.y, a[2] - b.z}; }
bool isZero(const P3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
P3 norm(const P3& v) {
    const f32 l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? P3{v.x / l, v.y / l, v.z / l} : v;
}
P3 cross(const P3& a, const P3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The ball's position in match units, from its model instance; while no
// ball model is built a stand-in follows the ball record itself.
bool ballPosition(f32 out[3]) {
    const BallState* b = balGet();
    if (!b) return false;
    if (b->drawable) {
        const ModelInstance* m = reinterpret_cast<const ModelInstance*>(static_cast<std::uintptr_t>(b->drawable));
        // Model space to match units: a factor of five with x mirrored. buildStrip converts the
        // camera the same way, so the two can be subtracted.
        out[0] = -5.0f * m->world.m[3][0];
        out[1] = 5.0f * m->world.m[3][1];
        out[2] = 5.0f * m->world.m[3][2];
        return true;
    }
    out[0] = b->x, out[1] = b->y, out[2] = b->z;
    return true;
}

// Needs at least two points, because the position along the trail is divided by n - 1.
void buildStrip(BallTrail& t) {
    Vec4 eye, dir;
    camGetBankEye(&eye);
    camGetBankDir(&dir);
    const P3 e{-5.0f * eye.x, 5.0f * eye.y, 5.0f * eye.z};
    const P3 d = norm(P3{-dir.x, dir.y, dir.z});
    P3 s0 = norm(cross(d, P3{0, 1, 0}));
    // Looking straight up or down makes the cross product zero; the x axis then keeps the strip
    // from collapsing.
    if (isZero(s0)) s0 = {1, 0, 0};
    // Moves the colours on by 11 a build with no spacing and by 1 at spacing 10. The largest sum,
    // 199 + 11 = 210, still fits the byte before the wrap; 195 + 11 ends as 6.
    t.colourPhase = u8(t.colourPhase + 11 - t.spacing);
    if (t.colourPhase >= 200) t.colourPhase = u8(t.colourPhase - 200);
    const f32 h0 = f32(t.colourPhase) / 200.0f;
    const u32 n = t.count;
    for (u32 k = 0; k < n; ++k) {
        const u32 c = (t.head + k) % kTrailPoints, nx = (c + 1) % kTrailPoints, pv = (c + kTrailPoints - 1) % kTrailPoints;
        const f32* pc = t.points[c];
        P3 v = sub(pc, e);
        v = isZero(v) ? d : norm(v);
        P3 tan;
        if (k == 0) tan = sub(t.points[nx], pc);
        else if (k == n - 1) tan = sub(pc, t.points[pv]);
        else {
            tan = sub(t.points[nx], t.points[pv]);
            // The neighbours coincide when the ball goes out and back, and then the next point
            // alone gives the direction.
            if (isZero(tan)) tan = sub(t.points[nx], pc);
        }
        tan = norm(tan);
        // Perpendicular to both the line of sight and the path, so the strip keeps its breadth
        // towards the camera.
        P3 side = norm(cross(v, tan));
        if (isZero(side)) side = s0;
        const f32 u = f32(k) / f32(n - 1);
        const f32 w = 28.0f * (1.0f - u) + 19.6f * u;
        u8 rgba[4];
        trlColourAt(0, rgba, h0 + 0.5f * (1.0f - u));
        rgba[3] = u8(s32(128.0f * (1.0f - u)));
        for (int s = 0; s < 2; ++s) {
            const f32 sign = s ? -1.0f : 1.0f;
            MeshVertex& mv = t.vertices[2 * k + u32(s)];
            mv.x = pc[0] + sign * w * side.x;
            mv.y = pc[1] + sign * w * side.y;
            mv.z = pc[2] + sign * w * side.z;
            mv.r = rgba[0], mv.g = rgba[1], mv.b = rgba[2], mv.a = rgba[3];
        }
    }
}

bool tasksRun(u32 mask) { return gEnable && mask && gfxGetVolatileState() == 2 && (gEnable & 1) && (mask & 1); }

}  // namespace

// A second call with the trail on is ignored. A mask without bit 0 is kept but allocates nothing.
void trlEnable(u32 mask) {
    if (gEnable != 0) return;
    gEnable = mask;
    if (!(mask & 1)) return;
    gTrail = static_cast<BallTrail*>(memAllocAny(sizeof(BallTrail)));
    if (!gTrail) {
        gEnable = 0;   // no record, no trail
        return;
    }
    std::memset(static_cast<void*>(gTrail), 0, sizeof *gTrail);
    gTrail->mesh.flags = 0x53;
    gTrail->mesh.vertices = u32(reinterpret_cast<std::uintptr_t>(gTrail->vertices));
}

void trlDisable() {
    if ((gEnable & 1) && gTrail) memFree(gTrail);
    gTrail = nullptr;
    gEnable = 0;
}

// Forgets the record without freeing it; trlDisable is the call that gives the memory back.
void trlReset() {
    gEnable = 0;
    gTrail = nullptr;
    gUpdateMask = gDrawMask = ~0u;
}

void trlStart() {
    if (gTrail) gTrail->recording = 1;
}

void trlClear() {
    if (!gTrail) return;
    gTrail->count = 0;
    gTrail->recording = 0;
    gTrail->spacing = 0;
}

void trlSetSpacing(u32 n) {
    if (gTrail) gTrail->spacing = u8(n < 10 ? n : 10);
}

const BallTrail* trlRecord() { return gTrail; }

// Walks round a circle of seven colours: t = 0.5 gives 3.5, halfway from green to cyan, so 0, 255,
// 127. The index wraps, so t may exceed 1, as it can in buildStrip.
void trlColourAt(int withAlpha, u8* out, f32 t) {
    const f32 x = t * 7.0f;
    const s32 whole = s32(x);
    const f32 frac = x - f32(whole);
    const u32 i = u32(((whole % 7) + 7) % 7), j = (i + 1) % 7;
    for (int c = 0; c < 3; ++c) {
        f32 v;
        if (frac < 0.0001f) v = kRainbow[i][c];
        else if (frac > 0.9999f) v = kRainbow[j][c];
        else v = kRainbow[i][c] + (kRainbow[j][c] - kRainbow[i][c]) * frac;
        out[c] = u8(s32(v * 255.0f));
    }
    out[3] = withAlpha ? 255 : 0;
}

void trlUpdate() {
    if (!gTrail || !mdiIs3dOn()) return;
    BallTrail& t = *gTrail;
    f32 p[3];
    if (!ballPosition(p)) {
        t.count = 0;
        return;
    }
    const auto same = [&](u32 i) { return t.points[i][0] == p[0] && t.points[i][1] == p[1] && t.points[i][2] == p[2]; };
    const auto store = [&](u32 i) { t.points[i][0] = p[0], t.points[i][1] = p[1], t.points[i][2] = p[2], t.points[i][3] = 1.0f; };
    if (t.count == 0) {
        if (t.recording) {
            t.count = 1;
            t.colourPhase = u8(rndInt(200));
            t.head = 19;
            store(19);
        }
    } else if (t.recording && t.count >= 2 && t.spacingCounter < t.spacing) {
        ++t.spacingCounter;
        // Between recorded points the newest one slides along with the ball: with spacing 2, two
        // updates move it and the third adds a point. If the ball is back on the second newest
        // point, the head is dropped instead.
        const u32 n = (t.head + 1u) % kTrailPoints;
        if (same(n)) {
            --t.count;
            t.head = u8(n);
        } else {
            store(t.head);
        }
    } else {
        t.spacingCounter = 0;
        if (same(t.head)) {
            // For a ball at rest the count shrinks, so the oldest point leaves and the tail
            // catches up.
            --t.count;
        } else {
            if (t.recording) t.count = t.count < kTrailPoints ? t.count + 1 : kTrailPoints;
            else --t.count;
            // With recording off, an update still moves the head to the ball but takes one off the
            // count, so 20 points are gone after 20 updates.
            if (t.count) {
                t.head = u8(t.head == 0 ? kTrailPoints - 1 : t.head - 1u);
                store(t.head);
            }
        }
    }
    if (t.count >= 2) buildStrip(t);
}

void trlDraw() {
    if (!gTrail || !mdiIs3dOn() || gTrail->count < 2) return;
    BallTrail& t = *gTrail;
    // Twenty points give 40 vertices and a count of 38, the number of triangles in such a strip.
    t.mesh.count = u16(2 * (t.count - 1));
    t.mesh.vertices = u32(reinterpret_cast<std::uintptr_t>(t.vertices));
    t.mesh.indices = 0;
    // the strip runs from the head; the vertices are written in that order
    mdrBeginList(0);
    mdrResetState();
    mdrSetWorldScale(2);
    mdrApplyState();
    mdrDrawMesh(&t.mesh);
    mdrEndList();
}

void trlUpdateTask() {
    if (tasksRun(gUpdateMask)) trlUpdate();
}

void trlDrawTask() {
    if (tasksRun(gDrawMask)) trlDraw();
}
