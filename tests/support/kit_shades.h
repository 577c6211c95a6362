// The colours a composed kit is drawn in and where a shown character's
// chest lies on screen, for tests that look for a side's shirts in the shown
// picture.
#pragma once

#include "support/program_rig.h"

#include "gfx3d/model_data.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/view.h"
#include "players/character_record.h"
#include "players/kit_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kitshades {

struct Rgb {
    int r = 0, g = 0, b = 0;
};
inline int distance2(Rgb a, Rgb b) { return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b); }
inline Rgb of5551(u16 p) { return {(p & 31) << 3, ((p >> 5) & 31) << 3, ((p >> 10) & 31) << 3}; }
inline Rgb shown(int x, int y) { return of5551(rig::shownPixel(x, y)); }
inline Rgb ofClut(const TexImage* pal, int i) {
    u32 c;
    std::memcpy(&c, txmClutEntry(pal, i), 4);
    return {int(c & 255), int(c >> 8 & 255), int(c >> 16 & 255)};
}

// Hue and saturation without brightness: the light scales a colour, not its mix.
inline f32 mixDistance(Rgb a, Rgb b) {
    const f32 sa = f32(a.r + a.g + a.b + 1), sb = f32(b.r + b.g + b.b + 1);
    return std::fabs(f32(a.r) / sa - f32(b.r) / sb) + std::fabs(f32(a.g) / sa - f32(b.g) / sb) +
           std::fabs(f32(a.b) / sa - f32(b.b) / sb);
}

// The shades a kit slot's shirt is drawn in: the entries of the kit palette
// of the hue of the shirt's own index, the one most of its front and back
// wears (stripes and trim are other indices).
inline std::vector<Rgb> shirtShades(int slot) {
    std::vector<Rgb> out;
    TexImage* t = txmFind(KIT_TEX_FULL + u32(slot));
    TexImage* pal = txmFind(KIT_TEX_EIGHTH_DRAW + u32(slot));
    if (!t || !pal) return out;
    std::vector<u8> lin(size_t(txmLinearBytes(t)));
    txmUnswizzle(lin.data(), t);
    int count[256] = {};
    for (int y = 0; y < 143; ++y)
        for (int x = 0; x < 310; ++x) ++count[lin[size_t(y) * txmLevelRowBytes(t, 0) + size_t(x)]];
    const Rgb base = ofClut(pal, int(std::max_element(count, count + 256) - count));
    for (int i = 1; i < 256; ++i) {
        const Rgb c = ofClut(pal, i);
        if (mixDistance(c, base) < 0.1f) out.push_back(c);
    }
    return out;
}

// The colour of a texel of a registered texture (4 or 8 bits) through a
// registered palette.
inline Rgb texel(u32 texId, u32 paletteId, int x, int y) {
    TexImage* t = txmFind(texId);
    TexImage* p = txmFind(paletteId);
    if (!t || !p) return {};
    std::vector<u8> lin(size_t(txmLinearBytes(t)));
    txmUnswizzle(lin.data(), t);
    const u8 b = lin[size_t(y) * txmLevelRowBytes(t, 0) + size_t(t->format == 4 ? x / 2 : x)];
    return ofClut(p, t->format == 4 ? ((x & 1) ? b >> 4 : b & 15) : b);
}

// The commonest drawn (non-zero) index of a 4-bit texture, as a colour of the
// palette: the ink of a shirt's name or number.
inline Rgb inkOf(u32 texId, u32 paletteId) {
    TexImage* t = txmFind(texId);
    if (!t) return {};
    int count[16] = {}, best = -1, bx = 0, by = 0;
    std::vector<u8> lin(size_t(txmLinearBytes(t)));
    txmUnswizzle(lin.data(), t);
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) {
            const u8 b = lin[size_t(y) * txmLevelRowBytes(t, 0) + size_t(x / 2)];
            const int i = (x & 1) ? b >> 4 : b & 15;
            if (i && ++count[i] > (best < 0 ? 0 : count[best])) best = i, bx = x, by = y;
        }
    return best < 0 ? Rgb{} : texel(texId, paletteId, bx, by);
}

// The torso joint (6) of a posed character's drawn part, null before it is posed.
inline const ScePspFMatrix4* torsoJoint(const ModelInstance* in) {
    const MdiPartSlot* s = in ? in->drawnPart.get() : nullptr;
    return s && s->work ? &mdlWorkMatrices(s->work.get())[6] : nullptr;
}

// A point in the torso joint's space (where the kit model's back panels
// lie), through the joint and the instance into the world.
inline void torsoPoint(const ModelInstance* in, f32 x, f32 y, f32 z, f32 out[3]) {
    const f32* j = torsoJoint(in)->m;
    f32 m[3];
    for (int c = 0; c < 3; ++c) m[c] = x * j[c] + y * j[4 + c] + z * j[8 + c] + j[12 + c];
    const Mat4& w = in->world;
    for (int c = 0; c < 3; ++c) out[c] = m[0] * w.m[0][c] + m[1] * w.m[1][c] + m[2] * w.m[2][c] + w.m[3][c];
}

inline int nearest(Rgb c, const std::vector<Rgb>& shades) {
    int best = 1 << 30;
    for (const Rgb& s : shades) best = std::min(best, distance2(c, s));
    return best;
}

// A world point through the screen view matrix, as a pixel.
inline bool toPixel(const f32 p[3], f32 px[2]) {
    const ScePspFMatrix4* m = vwGetScreenViewMatrix();
    f32 q[4];
    for (int k = 0; k < 4; ++k) q[k] = p[0] * m->m[k] + p[1] * m->m[4 + k] + p[2] * m->m[8 + k] + m->m[12 + k];
    if (q[3] <= 0) return false;
    const f32 s[2] = {q[0] / q[3], q[1] / q[3]};
    vwScreenValueToPixel(s, px);
    return true;
}

inline constexpr int kNearShade = 32 * 32;   // a drawn pixel of that shade through the light

// A shown character's chest pixel, a third of the way from his head to his feet.
inline bool chestPixel(u32 actor, int at[2]) {
    const CharacterRecord* c = chrByIndex(actor);
    const ModelInstance* in = c ? c->instance.get() : nullptr;
    if (!in || !in->enabled || !c->shown) return false;
    const f32 view[2] = {c->view[0] + 2048, c->view[1] + 2048};
    const f32 p[3] = {in->position.x, in->position.y, in->position.z};
    f32 head[2], feet[2];
    vwScreenValueToPixel(view, head);
    if (!toPixel(p, feet)) return false;
    at[0] = int(std::lround(head[0] + (feet[0] - head[0]) / 3));
    at[1] = int(std::lround(head[1] + (feet[1] - head[1]) / 3));
    return true;
}

}  // namespace kitshades
