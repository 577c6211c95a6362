// Coloured smoke from up to three emitters, and the carpets on the pitch.
#include "stadium/effects/effect_kinds.h"

#include "console/memory.h"
#include "gfx3d/camera.h"
#include "runtime/model_draw.h"
#include "runtime/settings.h"
#include "stadium/effects/effect_common.h"
#include "stadium/scene_effects.h"

#include <cmath>
#include <cstring>
#include <new>

using namespace stfx;

namespace {

constexpr int kPuffs = 100;

// Slots below count have been used since the emitter was started, and the rest are fresh. A life
// of exactly 0 marks a used slot as free for the next puff.
struct Emitter {
    u32 active;
    f32 size, damping;
    u32 count;
    f32 launch;
    f32 pos[3];
    f32 cone[4][3];
    f32 puff[kPuffs][3], vel[kPuffs][3];
    f32 life[kPuffs];
};
struct SmokeState {
    Emitter e[3];
    u8 colours[3][4];
    f32 uv[4][8];
    u8 colour[4];
};
static_assert(sizeof(SmokeState) <= kSmokeStateBytes);

SmokeState* smoke() { return static_cast<SmokeState*>(stfxState(14)); }

// The spread is the angle in degrees from the aim to the cone's edge, so the full opening is twice
// as wide. An aim with a positive y is refused.
bool smokeArgsOk(int emitter, const f32* aim, f32 spread) {
    return emitter >= 0 && emitter < 3 && aim[1] <= 0 && spread >= 3 && spread < 80;
}

// The direction is a weighted sum of the four cone edges, which lie in opposite pairs. A draw of
// 37 gives a = 0.7 and b = 0.3, so before the jitter the weights are 0.7, 0.3, 0.3 and 0.7, and
// the puff leans towards the first and fourth edges. norm3 then removes the length, so the launch
// speed alone sets the pace.
void spawnPuff(Emitter& e, int i) {
    const int r = rndInt(kPuffs);
    const f32 a = f32(r % 10) / 10, b = f32(r / 10) / 10;
    const f32 w[4] = {a + rndFloat(0.1f), 1 - a + rndFloat(0.1f), b + rndFloat(0.1f), 1 - b + rndFloat(0.1f)};
    f32 v[3] = {};
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c) v[c] += e.cone[k][c] * w[k];
    norm3(v);
    // A random part of the first step is already covered, so successive puffs do not all appear at
    // the same distance from the emitter.
    const f32 start = rndFloat(1);
    for (int c = 0; c < 3; ++c) {
        e.vel[i][c] = v[c] * e.launch;
        e.puff[i][c] = e.pos[c] + e.vel[i][c] * start;
    }
    e.life[i] = 1;
}

}  // namespace

void stfxSmokeInit(void* p) {
    auto* s = new (p) SmokeState{};
    for (auto& c : s->colours) c[0] = c[1] = c[2] = 255, c[3] = 0;
    // Each row starts one corner further round the texture, which gives four quarter turns of the
    // same picture.
    static const f32 kOrders[4][8] = {{0, 0, 1, 0, 1, 1, 0, 1}, {1, 0, 1, 1, 0, 1, 0, 0},
                                      {1, 1, 0, 1, 0, 0, 1, 0}, {0, 1, 0, 0, 1, 0, 1, 1}};
    std::memcpy(s->uv, kOrders, sizeof kOrders);
}

// Puffs in flight keep their velocity when the aim changes, but their life is measured against the
// new launch speed from then on.
void stfxSmokeAim(int emitter, const f32* position, const f32* aim, f32 spreadDeg) {
    SmokeState* s = smoke();
    if (!s || !smokeArgsOk(emitter, aim, spreadDeg) || !s->e[emitter].active) return;
    Emitter& e = s->e[emitter];
    std::memcpy(e.pos, position, 12);
    e.launch = len3(aim);
    const f32 h = spreadDeg * kPi / 180, sn = std::sin(h), cs = std::cos(h);
    const f32 edges[4][3] = {{0, sn, cs}, {0, -sn, cs}, {sn, 0, cs}, {-sn, 0, cs}};
    // A zero aim leaves the cone along +z; the puffs stand still either way.
    const f32 z[3] = {0, 0, 1};
    const Mat4 r = turnTo(e.launch > 0 ? aim : z);
    for (int k = 0; k < 4; ++k) rotate(r, edges[k], e.cone[k]);
}

void stfxSmokeStart(int emitter, const f32* position, const f32* aim, f32 size, f32 spreadDeg, f32 damping) {
    SmokeState* s = smoke();
    if (!s || !smokeArgsOk(emitter, aim, spreadDeg) || !(damping >= 0.5f && damping < 1)) return;
    Emitter& e = s->e[emitter];
    // The flag has to be set before stfxSmokeAim runs, because that call ignores an idle emitter.
    // Setting count to 0 drops the puffs of an earlier run.
    e.active = 1;
    e.size = size;
    e.damping = damping;
    e.count = 0;
    stfxSmokeAim(emitter, position, aim, spreadDeg);
}

void stfxSetSmokeColour(int emitter, const u8* rgba) {
    SmokeState* s = smoke();
    if (s && emitter >= 0 && emitter < 3) std::memcpy(s->colours[emitter], rgba, 4);
}

u32 stfxSmokeLive(int emitter) {
    const SmokeState* s = smoke();
    if (!s || emitter < 0 || emitter >= 3) return 0;
    u32 n = 0;
    for (u32 i = 0; i < s->e[emitter].count; ++i) n += s->e[emitter].life[i] > 0;
    return n;
}

f32 stfxSmokeLife(int emitter, int puff) {
    const SmokeState* s = smoke();
    return s && emitter >= 0 && emitter < 3 && puff >= 0 && puff < kPuffs ? s->e[emitter].life[puff] : 0;
}

// An emitter gains at most one puff per update, in its first free slot or else in the first fresh
// one, and the new puff does not move until the next update. While all 100 are alive, none is
// added.
void stfxSmokeUpdate(void* p) {
    auto* s = static_cast<SmokeState*>(p);
    for (Emitter& e : s->e) {
        if (!e.active) continue;
        bool spawned = false;
        for (int i = 0; i < kPuffs; ++i) {
            if (u32(i) >= e.count) {
                if (!spawned) spawnPuff(e, i), ++e.count;
                break;
            }
            if (e.life[i] == 0) {
                if (!spawned) spawnPuff(e, i), spawned = true;
                continue;
            }
            f32 sq = 0;
            for (int c = 0; c < 3; ++c) {
                e.puff[i][c] += e.vel[i][c];
                e.vel[i][c] *= e.damping;
                sq += e.vel[i][c] * e.vel[i][c];
            }
            // A still puff (launch speed 0) is free at once, without a division.
            const f32 life = e.launch > 0 ? std::sqrt(sq) / e.launch : 0;
            // Life is the share of the launch speed that is left. With a damping of 0.5 it is
            // 0.0078 after seven moves, which is cut to 0 because the free-slot test above looks
            // for exactly 0.
            e.life[i] = life < 0.01f ? 0 : life;
        }
    }
}

int stfxSmokeColourOf(int emitter, u8* out) {
    SmokeState* s = smoke();
    if (!s || emitter < 0 || emitter >= 3) return 0;
    static const u8 kDefault[4] = {255, 255, 255, 255};
    const u8* c = s->colours[emitter];
    // Only emitter 0 gives way when the two colours are close, so emitter 1 keeps its own.
    if (emitter == 0 && coloursClose(s->colours[0], s->colours[1])) c = kDefault;
    std::memcpy(out, c, 4);
    return 1;
}

void stfxSmokeDraw(void* p) {
    auto* s = static_cast<SmokeState*>(p);
    bool any = false;
    for (const Emitter& e : s->e) any = any || (e.active && e.count);
    if (!any) return;
    mdrBeginList(0);
    mdrResetState();
    mdrNoAlphaTest();
    mdrApplyState();
    mdrBindTex(11001);
    for (int k = 0; k < 3; ++k) {
        const Emitter& e = s->e[k];
        if (!e.active || !e.count) continue;
        u8 c[4];
        stfxSmokeColourOf(k, c);
        for (u32 i = 0; i < e.count; ++i) {
            const f32 l = e.life[i];
            std::memcpy(s->colour, c, 3);
            // Opacity falls slowly at first: a life of 0.5 still gives 191 of 255. A freed slot is
            // drawn too, but with alpha 0.
            s->colour[3] = u8(255 * (1 - (1 - l) * (1 - l)));
            ShapeRecord r{};
            std::memcpy(r.position, e.puff[i], 12);
            r.width = r.height = e.size * (2 - l);
            r.uv = mem::addrOf(s->uv[i % 4]);
            r.colours = mem::addrOf(s->colour);
            mdrDrawShape(&r);
        }
    }
    mdrEndList();
}

// ---- pitch carpets

namespace {

struct CarpetState {
    u8 count, fadeMode, target, pad;
    u32 duration, timer;
    MeshBlock batch;
    struct {
        u32 texture;
        MeshVertex v[4];
    } rects[2];
};
static_assert(sizeof(CarpetState) <= 228);

CarpetState* carpets() { return static_cast<CarpetState*>(stfxState(15)); }

}  // namespace

// Alpha starts at 0, so the carpets stay hidden until an alpha or a fade is set. The texture
// corners are fixed here, and later calls change only the positions.
void stfxCarpetsInit(void* p) {
    auto* s = new (p) CarpetState{};
    s->batch.flags = 3 | MESH_UV | MESH_STRIP;
    s->batch.count = 2;
    s->batch.colour[0] = s->batch.colour[1] = s->batch.colour[2] = 255;
    static const f32 kUv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (auto& r : s->rects)
        for (int k = 0; k < 4; ++k) r.v[k].u = kUv[k][0], r.v[k].v = kUv[k][1];
}

void stfxSetCarpetCount(int n) {
    if (CarpetState* s = carpets()) s->count = u8(n < 0 ? 0 : n > 2 ? 2 : n);
}
// The index is checked against the current count, so the count must be set before the textures and
// rectangles.
void stfxSetCarpetTexture(int i, u32 id) {
    CarpetState* s = carpets();
    if (s && i >= 0 && i < s->count) s->rects[i].texture = id;
}
void stfxSetCarpetAlpha(int alpha) {
    if (CarpetState* s = carpets()) s->batch.colour[3] = u8(alpha);
}
// The rectangle is x, z, width and depth. The texture corners belong to the vertex numbers, so
// reordering the positions turns the picture a quarter either way to suit the camera. The
// direction is read only here, and a later camera change needs a new call.
void stfxSetCarpetRect(int i, const f32* rect) {
    CarpetState* s = carpets();
    if (!s || i < 0 || i >= s->count) return;
    const f32 x = rect[0], z = rect[1], w = rect[2], d = rect[3], c = camGetBankDirX();
    f32 q[4][2];
    if (c > 0.5f) q[0][0] = x + w, q[0][1] = z, q[1][0] = x, q[1][1] = z, q[2][0] = x + w, q[2][1] = z + d, q[3][0] = x, q[3][1] = z + d;
    else if (c <= -0.5f) q[0][0] = x, q[0][1] = z + d, q[1][0] = x + w, q[1][1] = z + d, q[2][0] = x, q[2][1] = z, q[3][0] = x + w, q[3][1] = z;
    else q[0][0] = x, q[0][1] = z, q[1][0] = x, q[1][1] = z + d, q[2][0] = x + w, q[2][1] = z, q[3][0] = x + w, q[3][1] = z + d;
    for (int k = 0; k < 4; ++k) s->rects[i].v[k].x = q[k][0], s->rects[i].v[k].y = 0, s->rects[i].v[k].z = q[k][1];
}
void stfxSetCarpetFade(int mode, int target, u32 duration) {
    if (CarpetState* s = carpets()) s->fadeMode = u8(mode), s->target = u8(target), s->duration = duration, s->timer = 0;
}
int stfxCarpetAlpha() {
    const CarpetState* s = carpets();
    return s ? s->batch.colour[3] : -1;
}

void stfxCarpetsUpdate(void* p) {
    auto* s = static_cast<CarpetState*>(p);
    if (!s->count || (s->fadeMode != 1 && s->fadeMode != 2)) return;
    ++s->timer;
    // A duration of 0 ends the fade on its first update, so the division below is reached only
    // with a duration of at least 2.
    if (s->timer >= s->duration) {
        s->batch.colour[3] = s->fadeMode == 1 ? s->target : 0;
        s->fadeMode = 0;
        return;
    }
    const f32 t = f32(s->timer) / f32(s->duration);
    // Fading in is quickest at the start and fading out is slowest there. With a target of 200 and
    // t = 0.2, mode 1 gives about 72 and mode 2 about 192. Mode 2 starts from the target, whatever
    // the alpha was before.
    s->batch.colour[3] = u8(s->fadeMode == 2 ? f32(s->target) * (1 - t * t) : f32(s->target) * (1 - (1 - t) * (1 - t)));
}

void stfxCarpetsDraw(void* p) {
    auto* s = static_cast<CarpetState*>(p);
    if (!s->count || !s->batch.colour[3]) return;
    mdrBeginList(0);
    mdrResetState();
    mdrNoTests();
    mdrSetWorldScale(2);
    mdrApplyState();
    for (int i = 0; i < s->count; ++i) {
        mdrBindTex(s->rects[i].texture);
        s->batch.vertices = mem::addrOf(s->rects[i].v);
        mdrDrawMesh(&s->batch);
    }
    mdrEndList();
}
