// The four corner flags: static poles, and one cloth that waves in the match
// wind, drawn at the corner nearest the camera.
#include "stadium/effects/effect_kinds.h"

#include "console/memory.h"
#include "football/match_conditions.h"
#include "gfx3d/camera.h"
#include "gfx3d/view.h"
#include "runtime/model_draw.h"
#include "runtime/settings.h"
#include "stadium/effects/effect_common.h"
#include "stadium/scene_effects.h"
#include "stadium/scene_settings.h"
#include "stadium/shadow_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

using namespace stfx;

namespace {

// The cloth is a strip of 12 columns of points. Hinge k turns the columns k + 1 to 11, so the last
// column has no hinge of its own.
constexpr int kColumns = 12, kHinges = 11, kPoleSides = 6;
constexpr u32 kClothTex = 10052;
constexpr f32 kCorners[4][3] = {{-2690, 0, 1740}, {2690, 0, 1740}, {-2690, 0, -1740}, {2690, 0, -1740}};
constexpr f32 kBox[8][3] = {{-20, 0, 20},  {-20, -80, 20},  {20, 0, 20},  {20, -80, 20},
                            {-20, 0, -20}, {-20, -80, -20}, {20, 0, -20}, {20, -80, -20}};
constexpr f32 kClothLength = 36, kClothHeight = 24, kPoleRadius = 1.2f, kPoleHeight = 80;

// counter runs from 0 to cycle - 1 and wraps; counter / cycle is the phase that bend() takes.
struct Wave {
    u32 cycle, counter;
};
// Init fills the fixed parts, stepWind turns rest into work, and Draw turns work into cloth.
// counter runs a change of wind: 0 is steady, 1 to length blends prevHinge and wave[1] into the
// new level, and the steps after that hold the level before another change may start. g is level /
// 10. The batches keep addresses inside this block, so it must stay where Init built it.
struct CornerFlagState {
    u8 creating, active;
    Mat4 wind;
    u32 gust, gustTimer;
    int level, prevLevel;
    f32 g, prevG, oneMinusG;
    f32 hinge[kHinges], prevHinge[kHinges];
    Wave wave[2];
    u32 length, counter;
    // Flat cloth as [column][upper or lower edge][xyz], starting at the pole. Each step bends a
    // fresh copy of it, so turns do not pile up from step to step.
    f32 rest[kColumns][2][3];
    f32 work[kColumns][2][3];
    f32 colourA[4][4], colourB[4][4];
    MeshVertex cloth[2 * 2 * kColumns];
    u16 clothIdx[2 * 6 * (kColumns - 1)];
    MeshVertex pole[4 * kPoleSides * 6];
    MeshBlock clothBatch, poleBatch;
    u32 drawnFlag;   // 1 + the flag drawn last, 0: none
};
static_assert(sizeof(CornerFlagState) <= kCornerStateBytes);

f32 boxData[4][27];

// The test takes 27 floats: the flag's corner as an origin, then the eight box corners relative to
// it.
bool flagCulled(int f) {
    f32* d = boxData[f];
    std::memcpy(d, kCorners[f], 12);
    std::memcpy(d + 3, kBox, sizeof kBox);
    return stfxBoxCulled(0, d, 2) != 0;
}

void hingesFor(CornerFlagState* s, f32* out) {
    // The first `level` hinges are nearly straight at 4 degrees; those beyond start from 80
    // degrees times (1 - g) squared and shrink by 0.6 per hinge. At level 1, G is 1.131, so hinge
    // 1 gets 0.679 and hinge 2 gets 0.407. At level 10, G is 0.
    f32 G = 1.3962634f * (1 - s->g) * (1 - s->g);
    for (int i = 0; i < kHinges; ++i) {
        out[i] = i < s->level ? 0.06981317f : G;
        G *= 0.6f;
    }
}

u32 waveCycle(f32 g) {
    // Stronger wind waves faster: level 1 gives 93 steps a cycle and level 10 gives 35. With
    // rateFlag set these become 77 and 29.
    u32 c = 35 + u32(65 * (1 - g));
    return rateFlag() ? c * 50 / 60 : c;
}

int gustLevel() {
    // The level is the largest number from 10 down to 2 that divides f, else 1: 72 gives 9, 14
    // gives 7 and 11 gives 1. High levels are therefore rarer than low ones.
    const int f = rndInt(110);
    if (f == 0) return 10;
    for (int d = 10; d >= 2; --d)
        if (f % d == 0) return d;
    return 1;
}

f32 bend(const Wave& w, f32 g, f32 weight) {
    // A cycle of 0 would divide by zero, so it counts as phase 0. weight sets both the size of the
    // swing, up to 40 degrees, and its offset in the cycle, which makes the wave travel along the
    // hinges.
    const f32 phase = w.cycle ? f32(w.counter) / f32(w.cycle) : 0;
    return std::sin(2 * kPi * (weight + phase)) * 0.698132f * weight * g;
}

void stepWind(CornerFlagState* s) {
    // The first step starts calm at level 1. The hinges and the wave are derived from g, so g has
    // to be set before them.
    if (s->creating) {
        s->gust = 0, s->gustTimer = 0, s->level = 1, s->g = 0.1f, s->counter = 0;
        s->oneMinusG = 1 - s->g;
        hingesFor(s, s->hinge);
        s->wave[0] = {waveCycle(s->g), 0};
    }
    // gust flips after 1200 active steps, or 1000 with rateFlag. While it is off, the next change
    // of level leads back to 1.
    if (s->active && ++s->gustTimer >= (rateFlag() ? 1000u : 1200u)) {
        s->gustTimer = 0;
        s->gust ^= 1;
    }
    // A level is drawn when no change or hold is running and rndInt(20) gives 0. Drawing the
    // present level again changes nothing.
    if (s->counter == 0 && rndInt(20) == 0) {
        const int level = s->gust ? gustLevel() : 1;
        if (level != s->level) {
            // The old level, strength, shape and wave are saved before they are overwritten, since
            // the blend starts from what is on screen.
            s->prevLevel = s->level, s->prevG = s->g;
            std::memcpy(s->prevHinge, s->hinge, sizeof s->hinge);
            s->wave[1] = s->wave[0];
            s->level = level, s->g = f32(level) / 10, s->oneMinusG = 1 - s->g;
            s->length = stfxCornerBlendFrames(s->prevLevel, s->level);
            s->counter = 1;
            s->wave[0] = {waveCycle(s->g), 0};
        }
    }
    if (s->counter) {
        if (s->counter == s->length) {
            hingesFor(s, s->hinge);
        } else if (s->counter < s->length) {
            f32 target[kHinges];
            hingesFor(s, target);
            // Going from level 1 to 5 takes 26 steps, so at counter 13 a hinge is half way. The
            // step where counter equals length sets the exact target instead.
            const f32 w = f32(s->counter) / f32(s->length);
            for (int i = 0; i < kHinges; ++i) s->hinge[i] = s->prevHinge[i] * (1 - w) + target[i] * w;
        }
        if (++s->counter >= s->length + 180) s->counter = 0;
    }
    // counter has already moved on here and can equal length; t is then 1 and the old wave has no
    // weight left. The old wave advances only during the blend.
    const bool blending = s->counter && s->counter <= s->length;
    for (int c = 0; c < (blending ? 2 : 1); ++c) {
        Wave& w = s->wave[c];
        if (++w.counter >= w.cycle) w.counter = 0;
    }
    std::memcpy(s->work, s->rest, sizeof s->rest);
    // Works from the free end towards the pole. A turn at hinge k carries the already bent part
    // beyond it as one piece, so the angles add up along the cloth. Column k has not moved yet and
    // serves as the pivot; columns 0 and 1 stay at rest.
    for (int k = kHinges - 1; k >= 1; --k) {
        // Falls from 0.905 at hinge 1 to 0.5 at hinge 10.
        const f32 weight = 0.5f + 0.5f * (1 - f32(k) / 10) * (1 - f32(k) / 10);
        f32 angle = s->hinge[k];
        if (s->active) {
            f32 b = bend(s->wave[0], s->g, weight);
            if (blending) {
                const f32 t = f32(s->counter) / f32(s->length);
                b = bend(s->wave[1], s->prevG, weight) * (1 - t) + b * t;
            }
            angle += b;
        }
        f32 a = std::remainder(-angle, 2 * kPi);
        const f32 c = std::cos(a), sn = std::sin(a);
        const f32 cx = s->work[k][0][0], cz = s->work[k][0][2];
        for (int j = k + 1; j < kColumns; ++j)
            for (auto& v : s->work[j]) {
                const f32 x = v[0] - cx, z = v[2] - cz;
                v[0] = cx + x * c - z * sn;
                v[2] = cz + x * sn + z * c;
            }
    }
}

// Darkens both colours in place by the shadow value s, so it must run once on freshly set colours.
// Alpha is left alone. In the dry case s = 1 leaves 0.57 of a and 0.5 of b.
void shade(f32* a, f32* b, f32 s) {
    if (stsIsSpecialLighting()) {
        const f32 e = 0.97f - 0.7f * s, f = 0.86f - 0.76f * s;
        a[0] *= 0.95f * e, a[1] *= 0.95f * e, a[2] *= 1.06f * e;
        b[0] *= 0.95f * f, b[1] *= 0.95f * f, b[2] *= 1.06f * f;
        return;
    }
    const bool rain = stsIsRainOnPitch() != 0;
    const f32 ka = rain ? 0.97f - 0.52f * s : 0.97f - 0.4f * s, kb = rain ? 0.93f - 0.48f * s : 0.95f - 0.45f * s;
    for (int c = 0; c < 3; ++c) a[c] *= ka, b[c] *= kb;
}

void buildPoles(CornerFlagState* s) {
    int n = 0;
    for (int f = 0; f < 4; ++f) {
        // The factors -5 and 5 turn the scene position back into game units for the shadow lookup.
        // The grey is 247 at shadow 0 and 145 at shadow 1.
        const f32 sv = stsShadowValueAt(-5 * kCorners[f][0], 5 * kCorners[f][2]);
        const u8 grey = u8(std::clamp(255 * (0.97f - 0.4f * sv), 0.0f, 255.0f));
        for (int i = 0; i < kPoleSides; ++i) {
            const f32 a0 = 2 * kPi * f32(i) / kPoleSides, a1 = 2 * kPi * f32(i + 1) / kPoleSides;
            const f32 x0 = kCorners[f][0] + kPoleRadius * std::cos(a0), z0 = kCorners[f][2] + kPoleRadius * std::sin(a0);
            const f32 x1 = kCorners[f][0] + kPoleRadius * std::cos(a1), z1 = kCorners[f][2] + kPoleRadius * std::sin(a1);
            // Two triangles per side, without indices. The points are in scene units already, so
            // the poles need no moved view matrix.
            const f32 quad[6][3] = {{x0, 0, z0}, {x1, 0, z1}, {x0, -kPoleHeight, z0},
                                    {x1, 0, z1}, {x1, -kPoleHeight, z1}, {x0, -kPoleHeight, z0}};
            for (const auto& q : quad) {
                MeshVertex& v = s->pole[n++];
                v.x = q[0], v.y = q[1], v.z = q[2];
                v.r = v.g = v.b = grey, v.a = 255;
            }
        }
    }
    s->poleBatch.flags = 3 | MESH_COLOURS;
    s->poleBatch.count = u16(n / 3);
    s->poleBatch.vertices = mem::addrOf(s->pole);
}

// Each cloth vertex is lit on both sides from its strip normal.
void lightCloth(CornerFlagState* s, int f, const f32 (*out)[2][3]) {
    for (int j = 0; j < kColumns; ++j)
        for (int r = 0; r < 2; ++r) {
            // The last column has no next one and takes the edge before it, so column 11 uses
            // columns 10 and 11.
            const int jn = j < kColumns - 1 ? j + 1 : j, jp = j < kColumns - 1 ? j : j - 1;
            const f32 along[3] = {out[jn][0][0] - out[jp][0][0], out[jn][0][1] - out[jp][0][1], out[jn][0][2] - out[jp][0][2]};
            const f32 down[3] = {out[j][1][0] - out[j][0][0], out[j][1][1] - out[j][0][1], out[j][1][2] - out[j][0][2]};
            f32 n[3];
            cross3(along, down, n);
            norm3(n);
            for (int side = 0; side < 2; ++side) {
                const f32 d = side ? -n[1] : n[1];
                MeshVertex& v = s->cloth[side * 2 * kColumns + 2 * j + r];
                v.x = out[j][r][0], v.y = out[j][r][1], v.z = out[j][r][2];
                u8 c[3];
                for (int k = 0; k < 3; ++k) {
                    // y grows downwards, so a negative d means this side faces up and gets the
                    // colourB term on top of colourA.
                    const f32 val = d < 0 ? s->colourA[f][k] + s->colourB[f][k] * -d : s->colourA[f][k];
                    c[k] = u8(std::clamp(255 * val, 0.0f, 255.0f));
                }
                v.r = c[0], v.g = c[1], v.b = c[2], v.a = 255;
            }
        }
}

// Can be null, which is why the getters below check it.
CornerFlagState* corner() { return static_cast<CornerFlagState*>(stfxState(0)); }

}  // namespace

void stfxCornerFlagsInit(void* p) {
    auto* s = new (p) CornerFlagState{};
    // creating must be set for the first update: it skips the view test there and makes stepWind
    // seed the wind. It is cleared at the end.
    s->creating = 1;
    const f32 wind = cndWindAngle(), c = std::cos(-wind), sn = std::sin(-wind);
    s->wind = Mat4{{{c, 0, -sn, 0}, {0, 1, 0, 0}, {sn, 0, c, 0}, {0, 0, 0, 1}}};
    u8 amb[4], dif[4];
    stsGetClothColours(amb, dif);
    for (int f = 0; f < 4; ++f) {
        const f32 sv = stsShadowValueAt(-5 * kCorners[f][0], 5 * kCorners[f][2]);
        for (int k = 0; k < 4; ++k) {
            s->colourA[f][k] = 232.0f / 255 * f32(amb[k]) / 255;
            s->colourB[f][k] = 207.0f / 255 * f32(dif[k]) / 255;
        }
        shade(s->colourA[f], s->colourB[f], sv);
    }
    for (int j = 0; j < kColumns; ++j) {
        const f32 x = kClothLength * f32(j) / f32(kColumns - 1);
        s->rest[j][0][0] = x, s->rest[j][0][1] = 0, s->rest[j][0][2] = 0;
        s->rest[j][1][0] = x, s->rest[j][1][1] = kClothHeight, s->rest[j][1][2] = 0;
        // Texture coordinates stay fixed; lightCloth later writes only positions and colours to
        // the same vertices.
        for (int side = 0; side < 2; ++side)
            for (int r = 0; r < 2; ++r) {
                MeshVertex& v = s->cloth[side * 2 * kColumns + 2 * j + r];
                v.u = f32(j) / f32(kColumns - 1), v.v = f32(r);
            }
    }
    int n = 0;
    for (int side = 0; side < 2; ++side)
        for (int j = 0; j < kColumns - 1; ++j) {
            const u16 b = u16(side * 2 * kColumns + 2 * j);
            const u16 t0[3] = {b, u16(b + 1), u16(b + 2)}, t1[3] = {u16(b + 2), u16(b + 1), u16(b + 3)};
            // The second side lists its corners backwards so that it faces the other way: 0, 1, 2
            // on the first side becomes 26, 25, 24.
            for (int k = 0; k < 3; ++k) s->clothIdx[n + k] = side ? t0[2 - k] : t0[k];
            for (int k = 0; k < 3; ++k) s->clothIdx[n + 3 + k] = side ? t1[2 - k] : t1[k];
            n += 6;
        }
    s->clothBatch.flags = 3 | MESH_COLOURS | MESH_UV;
    s->clothBatch.count = u16(n / 3);
    s->clothBatch.vertices = mem::addrOf(s->cloth);
    s->clothBatch.indices = mem::addrOf(s->clothIdx);
    buildPoles(s);
    s->active = u8(stsSceneFlag4() == 1);
    stfxCornerFlagsUpdate(s);
    s->creating = 0;
}

int stfxCornerWindLevel() {
    const CornerFlagState* s = corner();
    return s ? s->level : 0;
}
u32 stfxCornerBlendLength() {
    const CornerFlagState* s = corner();
    return s ? s->length : 0;
}
int stfxCornerDrawnFlag() {
    const CornerFlagState* s = corner();
    return s ? int(s->drawnFlag) - 1 : -1;
}
// A rising wind blends in quickly, a dropping one slowly.
u32 stfxCornerBlendFrames(int from, int to) {
    // From 1 to 10 takes 46 steps, from 10 to 1 takes 190.
    return to > from ? 10 + u32(40 * (to - from) / 10) : 100 + u32(100 * (from - to) / 10);
}

int stfxCornerGustLevel(int f) {
    if (f == 0) return 10;
    for (int d = 10; d >= 2; --d)
        if (f % d == 0) return d;
    return 1;
}

void stfxCornerFlagsUpdate(void* p) {
    auto* s = static_cast<CornerFlagState*>(p);
    if (!s->creating) {
        // One visible corner is enough to step the wind. With none in view the wind stands still
        // and later goes on from the same state.
        bool any = false;
        for (int f = 0; f < 4 && !any; ++f) any = !flagCulled(f);
        if (!any) return;
    }
    stepWind(s);
}

void stfxCornerFlagsDraw(void* p) {
    auto* s = static_cast<CornerFlagState*>(p);
    Vec4 e;
    camGetBankEye(&e);
    // The eye comes in game units; scaling and mirroring x brings it into the scene units of
    // kCorners.
    const f32 eye[3] = {-0.2f * e.x, 0.2f * e.y, 0.2f * e.z};
    int best = -1;
    f32 bestD = 0;
    for (int f = 0; f < 4; ++f) {
        if (flagCulled(f)) continue;
        f32 d = 0;
        // Squared distance is enough to compare. On a tie the lower corner number wins.
        for (int k = 0; k < 3; ++k) d += (kCorners[f][k] - eye[k]) * (kCorners[f][k] - eye[k]);
        if (best < 0 || d < bestD) best = f, bestD = d;
    }
    // Set before the early return, so it becomes 0 when no corner is visible.
    s->drawnFlag = u32(best + 1);
    if (best < 0) return;
    f32 out[kColumns][2][3];
    for (int j = 0; j < kColumns; ++j)
        for (int r = 0; r < 2; ++r) rotate(s->wind, s->work[j][r], out[j][r]);
    lightCloth(s, best, out);
    mdrBeginList(0);
    mdrResetState();
    mdrSetBlend(0x2a, 0);
    mdrSetCull(1);
    mdrApplyState();
    mdrBindTex(kClothTex);
    const ScePspFMatrix4 saved = *vwGetViewMatrix();
    ScePspFMatrix4 moved = saved;
    // The cloth hangs from y 0 in its own space, so the view is moved to the pole top at -80; its
    // lower edge ends up at -56.
    const f32 t[3] = {kCorners[best][0], kCorners[best][1] - kPoleHeight, kCorners[best][2]};
    for (int j = 0; j < 4; ++j) moved.m[12 + j] = t[0] * saved.m[j] + t[1] * saved.m[4 + j] + t[2] * saved.m[8 + j] + saved.m[12 + j];
    vwSetViewMatrix(&moved);
    mdrDrawMesh(&s->clothBatch);
    // The saved view has to be back before the poles are drawn, or they would be shifted by the
    // corner position too.
    vwSetViewMatrix(&saved);
    mdrDrawMesh(&s->poleBatch);
    mdrEndList();
}
