// Paper thrown from the stands (streamers and ribbons) and the confetti cannon.
#include "stadium/effects/effect_kinds.h"

#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/camera.h"
#include "runtime/model_draw.h"
#include "runtime/settings.h"
#include "stadium/effects/effect_common.h"
#include "stadium/scene_effects.h"
#include "stadium/stand_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

using namespace stfx;

namespace {

// Heights are negative above the ground: falling adds to y, and a piece has landed once y reaches
// -1. 625 is 25 x 25, the grid spawnConfetti draws from, so changing the count means changing that
// split too.
constexpr int kStreamers = 100, kStreamerBurst = 900, kConfetti = 625;

void setVertex(MeshVertex& v, const f32* p) { v.x = p[0], v.y = p[1], v.z = p[2]; }

// The corners of a square piece from its centre and two edges.
void layCorners(MeshVertex* v, const f32* pos, const f32* e1, const f32* e2) {
    f32 q[3];
    // Starts half of both edges back from the centre; bit 0 of c then adds e1 and bit 1 adds e2.
    // So v[1] - v[0] is e1 and v[2] - v[0] is e2, which edges() reads back on the next update.
    for (int k = 0; k < 3; ++k) q[k] = pos[k] - (e1[k] + e2[k]) / 2;
    for (int c = 0; c < 4; ++c) {
        const f32 a = (c & 1) ? 1.0f : 0.0f, b = (c & 2) ? 1.0f : 0.0f;
        const f32 p[3] = {q[0] + a * e1[0] + b * e2[0], q[1] + a * e1[1] + b * e2[1], q[2] + a * e1[2] + b * e2[2]};
        setVertex(v[c], p);
    }
}

// A landed piece lies flat, its first edge kept in direction.
void flatEdges(const MeshVertex* v, f32 side, f32* e1, f32* e2) {
    e1[0] = v[1].x - v[0].x, e1[1] = 0, e1[2] = v[1].z - v[0].z;
    // An upright first edge has no horizontal direction to keep and would give norm3 a zero
    // vector, so fixed edges along z and x stand in.
    if (e1[0] == 0 && e1[2] == 0) {
        e1[0] = 0, e1[2] = -side, e2[0] = side, e2[1] = 0, e2[2] = 0;
        return;
    }
    norm3(e1);
    const f32 down[3] = {0, -1, 0};
    cross3(e1, down, e2);
    norm3(e2);
    for (int k = 0; k < 3; ++k) e1[k] *= side, e2[k] *= side;
}

// A piece's orientation is stored nowhere but in its corners, so the turn of one update builds on
// the last.
void edges(const MeshVertex* v, f32* e1, f32* e2) {
    e1[0] = v[1].x - v[0].x, e1[1] = v[1].y - v[0].y, e1[2] = v[1].z - v[0].z;
    e2[0] = v[2].x - v[0].x, e2[1] = v[2].y - v[0].y, e2[2] = v[2].z - v[0].z;
}

void setAlpha(MeshVertex* v, u8 a) {
    for (int c = 0; c < 4; ++c) v[c].a = a;
}

// Below 5 the alpha drops straight to 0, which marks the slot free. From 255 the steps of 4 reach
// 3 after 63 updates and 0 on the 64th.
u8 fade(u8 a) { return a < 5 ? 0 : u8(a - 4); }

void drawBatch(const MeshBlock& b) {
    mdrBeginList(0);
    mdrResetState();
    mdrApplyState();
    mdrDrawMesh(&b);
    mdrEndList();
}

// ---- paper streamers

struct StreamerState {
    Mat4 tumble;
    MeshBlock batch;
    u32 active, timer;
    f32 fan[4][3];
    f32 pos[kStreamers][3], vel[kStreamers][3];
    // Slot i is free while v[i][0].a is 0; there is no separate flag.
    MeshVertex v[kStreamers][4];
};
static_assert(sizeof(StreamerState) <= 12224);

const f32 kS5 = std::sin(5 * kPi / 180), kC5 = std::cos(5 * kPi / 180);
const f32 kS60 = std::sin(60 * kPi / 180), kC60 = std::cos(60 * kPi / 180);

bool spawnStreamer(StreamerState* s, const ViewProj& vp, int i) {
    f32 launch[3], d[3];
    if (!stfxPickStandSpawn(vp, launch, d, 0x20, 0)) return false;
    const f32 flat[3] = {d[0], 0, d[2]};
    const Mat4 r = turnTo(flat);
    f32 F[4][3];
    for (int k = 0; k < 4; ++k) {
        rotate(r, s->fan[k], F[k]);
        for (f32& c : F[k]) c *= 600;
    }
    const int n = rndInt(100);
    // n picks a cell of a 10 x 10 grid: 47 gives a = 0.7 and b = 0.4. a and 1 - a weigh the first
    // two arms of the fan, b and 1 - b the other two, which spreads the starting points; the
    // jitter softens the grid.
    const f32 a = f32(n % 10) / 10, b = f32(n / 10) / 10;
    const f32 w[4] = {a + rndFloat(0.1f), 1 - a + rndFloat(0.1f), b + rndFloat(0.1f), 1 - b + rndFloat(0.1f)};
    f32 v[3] = {};
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c) v[c] += F[k][c] * w[k];
    const f32 m = 0.7f + rndFloat(0.3f);
    for (f32& c : v) c *= m;
    // The arms add up to about 600 x (0.996 + 0.5) = 898 along the fan's own axis before jitter
    // and scaling, so 600 along d is taken off again.
    s->pos[i][0] = launch[0] + v[0] - 600 * d[0];
    s->pos[i][1] = launch[1] + v[1];
    s->pos[i][2] = launch[2] + v[2] - 600 * d[2];
    const f32 sp = speed(3);
    f32 sx, sz;
    randomSigns(&sx, &sz);
    s->vel[i][0] = d[0] * sp + sx * rndFloat(0.5f * sp);
    s->vel[i][1] = rndFloat(0.1f * sp);
    s->vel[i][2] = d[2] * sp + sz * rndFloat(0.5f * sp);
    // Three corners are enough here: moveStreamer follows at once, reads no more than v[0] to v[2]
    // and lays down four.
    const f32 c[3][3] = {{-3, -3, 0}, {-3, 3, 0}, {3, -3, 0}};
    for (int k = 0; k < 3; ++k) setVertex(s->v[i][k], c[k]);
    setAlpha(s->v[i], 255);
    return true;
}

void moveStreamer(StreamerState* s, int i, f32 fall) {
    f32* p = s->pos[i];
    p[0] += s->vel[i][0];
    p[1] += s->vel[i][1] + fall;
    p[2] += s->vel[i][2];
    f32 e1[3], e2[3];
    // On touchdown the piece is laid flat; from the next update on its height makes
    // stfxStreamersUpdate fade it instead of moving it.
    if (p[1] >= -1) {
        p[1] = -1;
        flatEdges(s->v[i], 6, e1, e2);
    } else {
        edges(s->v[i], e1, e2);
        rotate(s->tumble, e1, e1);
        rotate(s->tumble, e2, e2);
    }
    layCorners(s->v[i], p, e1, e2);
}

}  // namespace

int stfxPickStandSpawn(const ViewProj& vp, f32* outPos, f32* outDir, u32 kindMask, f32 speedY) {
    Vec4 d;
    camGetBankDir(&d);
    const int stands[2] = {d.x <= 0 ? 1 : 0, d.z <= 0 ? 2 : 3};
    for (int s : stands) {
        f32 p[3], facing[3], sp[3];
        // 0.2 x y must be -1 or less, so a point less than 5 units up is passed over: y = -4 gives
        // -0.8 and fails.
        if (!stsRandomEdgePoint(p, facing, s, kindMask) || 0.2f * p[1] > -1) continue;
        toScene(p, sp);
        if (outsideView(vp, sp)) continue;
        std::memcpy(outPos, sp, sizeof sp);
        outDir[0] = -facing[0], outDir[1] = speedY, outDir[2] = facing[2];
        if (speedY != 0) norm3(outDir);
        return 1;
    }
    return 0;
}

void stfxStreamersInit(void* p) {
    auto* s = new (p) StreamerState{};
    s->tumble = tumble(speed(10), speed(7), speed(14));
    const f32 fan[4][3] = {{0, kS5, kC5}, {0, -kS5, kC5}, {kS60, 0, kC60}, {-kS60, 0, kC60}};
    std::memcpy(s->fan, fan, sizeof fan);
    s->batch.flags = 4 | MESH_COLOURS;
    s->batch.count = kStreamers;
    // The batch holds the address of v, so the state must stay where it was built.
    s->batch.vertices = mem::addrOf(s->v);
    for (auto& piece : s->v)
        for (MeshVertex& v : piece) v.r = v.g = v.b = 175, v.a = 0;
}

u32 stfxStreamersActive() {
    const auto* s = static_cast<StreamerState*>(stfxState(11));
    return s ? s->active : 0;
}

int stfxStreamerAlpha(int i, f32* y) {
    const auto* s = static_cast<StreamerState*>(stfxState(11));
    if (!s || i < 0 || i >= kStreamers) return -1;
    if (y) *y = s->pos[i][1];
    return s->v[i][0].a;
}

int stfxStreamerPiece(int i, f32* pos, u8* rgb) {
    const auto* s = static_cast<StreamerState*>(stfxState(11));
    if (!s || i < 0 || i >= kStreamers) return -1;
    std::memcpy(pos, s->pos[i], 12);
    rgb[0] = s->v[i][0].r, rgb[1] = s->v[i][0].g, rgb[2] = s->v[i][0].b;
    return s->v[i][0].a;
}

void stfxStreamersUpdate(void* p) {
    auto* s = static_cast<StreamerState*>(p);
    const f32 fall = speed(3);
    const ViewProj vp = viewProj();
    s->active = 0;
    const bool spawning = s->timer < kStreamerBurst;
    if (spawning) ++s->timer;
    bool tried = false;
    for (int i = 0; i < kStreamers; ++i) {
        MeshVertex* v = s->v[i];
        if (v[0].a == 0) {
            if (!spawning || tried) continue;
            // Set before the attempt, so one update makes a single pick even when it fails.
            tried = true;
            if (!spawnStreamer(s, vp, i)) continue;
            ++s->active;
            moveStreamer(s, i, fall);
            continue;
        }
        ++s->active;
        if (s->pos[i][1] >= -1) setAlpha(v, fade(v[0].a));
        else moveStreamer(s, i, fall);
    }
    if (s->timer >= kStreamerBurst && s->active < 40) s->timer = 0;
}

void stfxStreamersDraw(void* p) {
    auto* s = static_cast<StreamerState*>(p);
    if (s->active) drawBatch(s->batch);
}

// ---- ribbons

namespace {

struct Ribbon {
    u32 alive;
    // 1 while the point is still falling, 0 once it lies at y = -1.
    u8 landed[13];
    // fade is 0 until the tail lands; flight counts the head's updates in the air, up to 120.
    u32 fade, sway, flight;
    f32 vel[3], side[3];
    f32 pts[13][3];
    MeshVertex strip[24];
    u8 colour[4];
};
struct RibbonState {
    u32 init;
    MeshBlock batch;
    Ribbon r[3];
};
static_assert(sizeof(RibbonState) <= 2576);

void throwRibbon(Ribbon& r, const ViewProj& vp) {
    f32 dir[3];
    // A failed pick leaves alive at 0, so stepRibbon throws again on the next update. The negative
    // slope sends the ribbon upwards.
    r.alive = u32(stfxPickStandSpawn(vp, r.pts[0], dir, 0x40, -0.1f - rndFloat(0.6f)));
    if (!r.alive) return;
    r.landed[0] = 1;
    r.fade = 0;
    r.sway = u32(rndInt(60));
    r.flight = 0;
    const f32 sp = rateFlag() ? 12 + rndFloat(6) : 10 + rndFloat(5);
    for (int k = 0; k < 3; ++k) r.vel[k] = dir[k] * sp;
    const f32 down[3] = {0, -1, 0};
    cross3(r.vel, down, r.side);
    norm3(r.side);
    for (f32& c : r.side) c *= 2;
    for (int j = 1; j < 13; ++j) {
        // The tail starts out behind the head at twice the velocity per point; a speed of 12 gives
        // gaps of 24, which the limit of 20 in stepRibbon then draws in.
        for (int k = 0; k < 3; ++k) r.pts[j][k] = r.pts[j - 1][k] - 2 * r.vel[k];
        r.landed[j] = 1;
    }
    r.colour[0] = r.colour[1] = r.colour[2] = 189, r.colour[3] = 255;
}

void stepRibbon(Ribbon& r, const ViewProj& vp, bool init) {
    if (init || !r.alive) {
        throwRibbon(r, vp);
        if (!r.alive) return;
    }
    // The shape stays frozen while it fades: fade 15 gives alpha 127, and at 30 the ribbon ends.
    if (r.fade) {
        if (++r.fade >= 30) r.alive = 0;
        else r.colour[3] = u8(255 * (1 - f32(r.fade) / 30));
        return;
    }
    if (r.landed[0]) {
        if (r.flight < 120) ++r.flight;
        const f32 fall = rateFlag() ? 0.12f : 0.1f;
        for (f32& c : r.vel) c *= 0.99f;
        r.vel[1] += fall;
        for (int k = 0; k < 3; ++k) r.pts[0][k] += r.vel[k];
        if (r.pts[0][1] > -1) r.pts[0][1] = -1, r.landed[0] = 0;
    }
    const f32 amp = f32(r.flight) / 240;
    // Head to tail order matters: each point is held against the one before it, which has already
    // moved in this update.
    for (int j = 1; j < 13; ++j) {
        if (!r.landed[j]) continue;
        f32* p = r.pts[j];
        p[1] += 2;
        const f32 t = f32(j - 1) / 11;
        // Sway quickens towards the tail: point 1 has t = 0 and a period of 60 updates, point 12
        // has t = 1 and 30. amp grows to 120 / 240 = 0.5 as the head flies.
        const u32 period = u32(60 * (1 - t) + 30 * t);
        const f32 phase = f32(r.sway % period) / f32(period) + t;
        const f32 w = amp * std::sin(2 * kPi * phase);
        for (int k = 0; k < 3; ++k) p[k] += r.side[k] * w;
        f32 d[3] = {p[0] - r.pts[j - 1][0], p[1] - r.pts[j - 1][1], p[2] - r.pts[j - 1][2]};
        const f32 l = len3(d);
        if (l == 0) continue;
        if (l > 20)
            for (int k = 0; k < 3; ++k) p[k] = r.pts[j - 1][k] + 20 * d[k] / l;
        if (p[1] > -1) {
            p[1] = -1;
            r.landed[j] = 0;
            if (j == 12) r.fade = 1;
        }
    }
    // Once both ends are out of view the ribbon is given up, and its slot tries to throw a new one
    // on the next update.
    if (outsideView(vp, r.pts[0]) && outsideView(vp, r.pts[12])) {
        r.alive = 0;
        return;
    }
    ++r.sway;
    // Two vertices for each of points 0 to 11 fill the 24 of the strip; point 12 shapes the motion
    // but is not drawn.
    for (int j = 0; j < 12; ++j) {
        const f32 a[3] = {r.pts[j][0] - r.side[0], r.pts[j][1] - r.side[1], r.pts[j][2] - r.side[2]};
        const f32 b[3] = {r.pts[j][0] + r.side[0], r.pts[j][1] + r.side[1], r.pts[j][2] + r.side[2]};
        setVertex(r.strip[2 * j], a);
        setVertex(r.strip[2 * j + 1], b);
    }
}

}  // namespace

void stfxRibbonsInit(void* p) {
    auto* s = new (p) RibbonState{};
    s->batch.flags = 3 | MESH_STRIP;
    s->batch.count = 22;   // 24 strip vertices
    s->init = 1;
    stfxRibbonsUpdate(s);
    s->init = 0;
}

void stfxRibbonsUpdate(void* p) {
    auto* s = static_cast<RibbonState*>(p);
    const ViewProj vp = viewProj();
    for (Ribbon& r : s->r) stepRibbon(r, vp, s->init != 0);
}

int stfxRibbonAlpha(int k) {
    const auto* s = static_cast<RibbonState*>(stfxState(12));
    return s && k >= 0 && k < 3 && s->r[k].alive ? s->r[k].colour[3] : -1;
}

void stfxRibbonsDraw(void* p) {
    auto* s = static_cast<RibbonState*>(p);
    bool any = false;
    for (const Ribbon& r : s->r) any = any || r.alive;
    if (!any) return;
    mdrBeginList(0);
    mdrResetState();
    mdrApplyState();
    for (Ribbon& r : s->r) {
        if (!r.alive) continue;
        std::memcpy(s->batch.colour, r.colour, 4);
        s->batch.vertices = mem::addrOf(r.strip);
        mdrDrawMesh(&s->batch);
    }
    mdrEndList();
}

// ---- confetti

namespace {

struct ConfettiState {
    u32 active, layout;
    Mat4 tumble[3];
    MeshBlock batch;
    f32 a, a2, gravity, damping;
    // One past the highest slot used in this throw; slots below it may be free.
    u32 count;
    f32 from[3];
    f32 cone[4][3];
    MeshVertex v[kConfetti][4];
    f32 pos[kConfetti][3], vel[kConfetti][3];
    u8 flutter[kConfetti];
    u8 colour1[4], colour2[4];
};
static_assert(sizeof(ConfettiState) <= 75968);

ConfettiState* confetti() { return static_cast<ConfettiState*>(stfxState(13)); }

bool coneArgsOk(const f32* from, const f32* aim, f32 spread) {
    return from[1] <= -1 && aim[1] <= 0 && spread >= 20 && spread < 80;
}

void buildCone(f32 (*cone)[3], const f32* aim, f32 spreadDeg, f32 length) {
    // Each arm leans from the aim by the full spread angle, so the cone opens to twice that;
    // length becomes the arms' speed.
    const f32 h = spreadDeg * kPi / 180, s = std::sin(h), c = std::cos(h);
    const f32 e[4][3] = {{0, s, c}, {0, -s, c}, {s, 0, c}, {-s, 0, c}};
    const Mat4 r = turnTo(aim);
    for (int k = 0; k < 4; ++k) {
        rotate(r, e[k], cone[k]);
        for (int j = 0; j < 3; ++j) cone[k][j] *= length;
    }
}

void spawnConfetti(ConfettiState* s, int i) {
    s->flutter[i] = 0;
    std::memcpy(s->pos[i], s->from, 12);
    const int r = rndInt(kConfetti);
    // r = 310 gives a = 10 / 25 = 0.4 and b = 12 / 25 = 0.48. The weighted arms here give the
    // velocity, while a streamer's gave its starting place.
    const f32 a = f32(r % 25) / 25, b = f32(r / 25) / 25;
    const f32 w[4] = {a + rndFloat(0.1f), 1 - a + rndFloat(0.1f), b + rndFloat(0.1f), 1 - b + rndFloat(0.1f)};
    const f32 m = 0.7f + rndFloat(0.3f);
    for (int c = 0; c < 3; ++c) {
        f32 v = 0;
        for (int k = 0; k < 4; ++k) v += s->cone[k][c] * w[k];
        s->vel[i][c] = v * m;
    }
    const f32 c[3][3] = {{-s->a, -s->a, 0}, {-s->a, s->a, 0}, {s->a, -s->a, 0}};
    for (int k = 0; k < 3; ++k) setVertex(s->v[i][k], c[k]);
    setAlpha(s->v[i], 255);
}

void moveConfetti(ConfettiState* s, int i, const f32* D) {
    f32* p = s->pos[i];
    f32* vel = s->vel[i];
    p[0] += vel[0];
    p[1] += vel[1] + s->gravity;
    p[2] += vel[2];
    f32 e1[3], e2[3];
    int shade = 255;
    if (p[1] >= -1) {
        p[1] = -1;
        flatEdges(s->v[i], s->a2, e1, e2);
    } else {
        if (!s->flutter[i]) {
            for (int k = 0; k < 3; ++k)
                if (vel[k] != 0) {
                    vel[k] *= s->damping;
                    // Damping alone would leave an endless tail of small speeds, so they are cut:
                    // at 0.5, 0.03 goes to 0.015 and then, as 0.0075 is under 0.01, to 0.
                    if (std::fabs(vel[k]) < 0.01f) vel[k] = 0;
                }
            if (vel[0] == 0 && vel[1] == 0 && vel[2] == 0) {
                // From here on damping is off and gravity carries the piece down with a slight
                // random drift.
                s->flutter[i] = 1;
                f32 sx, sz;
                randomSigns(&sx, &sz);
                const f32 g = s->gravity;
                vel[0] = sx * rndFloat(0.2f * g), vel[1] = rndFloat(0.1f * g), vel[2] = sz * rndFloat(0.2f * g);
            }
        }
        edges(s->v[i], e1, e2);
        const f32 sq = vel[0] * vel[0] + vel[1] * vel[1] + vel[2] * vel[2];
        // The slower the piece, the gentler the tumble; at zero speed it does not turn.
        const Mat4* t = sq > 0.03f ? &s->tumble[0] : sq >= 0.01f ? &s->tumble[1] : sq > 0 ? &s->tumble[2] : nullptr;
        if (t) rotate(*t, e1, e1), rotate(*t, e2, e2);
        f32 n[3];
        cross3(e1, e2, n);
        norm3(n);
        // A piece facing along D gets 63 + 192 = 255, one seen edge on 63, and a dot product of
        // 0.5 gives 159. The limit keeps rounding above 1 from wrapping the byte.
        shade = std::min(255, 63 + int(192 * std::fabs(n[0] * D[0] + n[1] * D[1] + n[2] * D[2])));
    }
    static const u8 kDefault[4] = {255, 255, 255, 255};
    const u8* c = s->colour1;
    // One slot in four takes the second colour, or white when coloursClose finds the two alike.
    if (i % 4 == 0) c = coloursClose(s->colour2, s->colour1) ? kDefault : s->colour2;
    for (int k = 0; k < 4; ++k) {
        MeshVertex& v = s->v[i][k];
        v.r = u8(c[0] * shade / 255), v.g = u8(c[1] * shade / 255), v.b = u8(c[2] * shade / 255);
    }
    layCorners(s->v[i], p, e1, e2);
}

}  // namespace

void stfxConfettiInit(void* p) {
    auto* s = new (p) ConfettiState{};
    s->tumble[0] = tumble(10, 7, 14);
    s->tumble[1] = tumble(7.5f, 5.25f, -10.5f);
    s->tumble[2] = tumble(-5, 3.5f, 7);
    s->batch.flags = 4 | MESH_COLOURS;
    s->batch.vertices = mem::addrOf(s->v);
    std::memset(s->colour1, 255, 4);
    std::memset(s->colour2, 255, 4);
}

void stfxConfettiAim(const f32* from, const f32* aim, f32 spreadDeg) {
    ConfettiState* s = confetti();
    // Pieces in flight keep their velocity. active must already be set, so stfxConfettiStart sets
    // it first.
    if (!s || !s->active || !coneArgsOk(from, aim, spreadDeg)) return;
    std::memcpy(s->from, from, 12);
    buildCone(s->cone, aim, spreadDeg, len3(aim));
}

void stfxConfettiStart(const f32* from, const f32* aim, f32 size, f32 spreadDeg, f32 gravity, f32 damping) {
    ConfettiState* s = confetti();
    // Written as a negated range so that a NaN damping is refused too; nothing has been changed
    // yet when it returns.
    if (!s || !coneArgsOk(from, aim, spreadDeg) || !(damping >= 0.5f && damping < 1)) return;
    s->active = 1;
    s->a = size, s->a2 = 2 * size, s->gravity = gravity, s->damping = damping;
    s->count = 0;
    for (auto& piece : s->v) setAlpha(piece, 0);
    stfxConfettiAim(from, aim, spreadDeg);
    s->layout = 1;
    stfxConfettiUpdate(s);
    s->layout = 0;
    const u8 *a = s->colour1, *b = s->colour2;
    logf("scene: confetti thrown in %u %u %u and %u %u %u", u32(a[0]), u32(a[1]), u32(a[2]), u32(b[0]), u32(b[1]), u32(b[2]));
}

void stfxSetConfettiColours(const u8* c1, const u8* c2) {
    if (ConfettiState* s = confetti()) std::memcpy(s->colour1, c1, 4), std::memcpy(s->colour2, c2, 4);
}

u32 stfxConfettiCount() {
    const ConfettiState* s = confetti();
    if (!s) return 0;
    u32 n = 0;
    for (u32 i = 0; i < s->count; ++i) n += s->v[i][0].a != 0;
    return n;
}

int stfxConfettiPiece(int i, f32* pos, u8* rgb) {
    const ConfettiState* s = confetti();
    if (!s || i < 0 || u32(i) >= s->count) return -1;
    std::memcpy(pos, s->pos[i], 12);
    rgb[0] = s->v[i][0].r, rgb[1] = s->v[i][0].g, rgb[2] = s->v[i][0].b;
    return s->v[i][0].a;
}

void stfxConfettiUpdate(void* p) {
    auto* s = static_cast<ConfettiState*>(p);
    if (!s->active) return;
    Vec4 d;
    camGetBankDir(&d);
    const f32 D[3] = {-d.x, d.y, d.z};
    int spawned = 0;
    for (int i = 0; i < kConfetti; ++i) {
        MeshVertex* v = s->v[i];
        if (u32(i) < s->count && v[0].a != 0) {
            if (s->pos[i][1] >= -1) setAlpha(v, fade(v[0].a));
            else moveConfetti(s, i, D);
            continue;
        }
        // The starting update fills slots 0 to 29 at once; later updates add two at most, reusing
        // freed low slots before new ones.
        if (s->layout) {
            if (i >= 30) break;
        } else if (spawned >= 2) {
            continue;
        }
        spawnConfetti(s, i);
        ++spawned;
        if (s->count < u32(i) + 1) s->count = u32(i) + 1;
        moveConfetti(s, i, D);
    }
}

void stfxConfettiDraw(void* p) {
    auto* s = static_cast<ConfettiState*>(p);
    if (!s->active) return;
    // The batch runs up to the highest slot used, and free slots inside it are drawn with alpha 0.
    s->batch.count = u16(s->count);
    if (s->count) drawBatch(s->batch);
}
