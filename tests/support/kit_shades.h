// The colours a composed kit is drawn in and where a shown character's
// chest lies on screen, for tests that look for a side's shirts in the shown
// picture.
#pragma once

#include "support/program_rig.h"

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
    const auto mix = [](Rgb c, int k) { return f32(k == 0 ? c.r : k == 1 ? c.g : c.b) / f32(c.r + c.g + c.b + 1); };
    for (int i = 1; i < 256; ++i) {
        const Rgb c = ofClut(pal, i);
        f32 d = 0;
        for (int k = 0; k < 3; ++k) d += std::fabs(mix(c, k) - mix(base, k));
        if (d < 0.1f) out.push_back(c);
    }
    return out;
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
