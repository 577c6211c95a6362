// Light glows with the lens flare, and the camera flashes.
#include "stadium/effects/effect_kinds.h"

#include "console/memory.h"
#include "gfx3d/camera.h"
#include "runtime/model_draw.h"
#include "runtime/settings.h"
#include "stadium/effects/effect_common.h"
#include "stadium/scene_effects.h"
#include "stadium/scene_objects.h"
#include "stadium/stand_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

using namespace stfx;

namespace {

// Sprite scratch in the state: corner texture coordinates and colours, read by address.
struct ShapeScratch {
    // Four u, v pairs going round the rectangle: (u0, v0), (u1, v0), (u1, v1), (u0, v1).
    f32 uv[8];
    u8 colour[4];
};

void setUv(ShapeScratch& s, f32 u0, f32 v0, f32 u1, f32 v1) {
    const f32 uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
    std::memcpy(s.uv, uv, sizeof uv);
}

// Draws with whatever corners setUv last left in the scratch, so set those first; one call can
// serve a run of sprites. The colour is rewritten for each sprite.
void sprite(ShapeScratch& s, const f32* pos, f32 size, const u8* rgba) {
    std::memcpy(s.colour, rgba, 4);
    ShapeRecord r{};
    std::memcpy(r.position, pos, 12);
    r.width = r.height = size;
    r.uv = mem::addrOf(s.uv);
    r.colours = mem::addrOf(s.colour);
    mdrDrawShape(&r);
}

// ---- light glows and lens flare

using LightRecord = StfxGlowLight;
// Lights lie sorted by group: first[g] and inGroup[g] mark each group's run in the array, which
// lets the draw bind one texture per run.
struct GlowState {
    u16 count;
    s16 flareOn;
    s16 first[2], inGroup[2];
    LightRecord lights[kMaxLightPoints];
    ShapeScratch scratch;
};
static_assert(sizeof(GlowState) <= kGlowStateBytes);

constexpr u32 kGlowTex[2] = {11010, 10048};
constexpr u32 kFlareTex = 11007, kFlareLastTex = 11008;

// t places the element on the line from the light (0) through the middle of the view and beyond;
// cell picks its part of the texture.
struct FlareElement {
    f32 t;
    char cell;
    f32 size;
};
// 'F' must stay last: the draw changes texture on reaching it and does not change back.
constexpr FlareElement kFlare[12] = {{0.26f, 'A', 12},  {0.27f, 'A', 36}, {0.3f, 'A', 18},  {0.5f, 'B', 7.5f},
                                     {0.62f, 'B', 15},  {0.4f, 'C', 12},  {0.68f, 'C', 18}, {0.69f, 'C', 36},
                                     {0.7f, 'C', 12},   {0.75f, 'D', 18}, {0.9f, 'E', 36},  {1.0f, 'F', 72}};

void cellUv(ShapeScratch& s, char cell) {
    switch (cell) {
    case 'A': setUv(s, 0, 0, 0.5f, 0.5f); break;
    case 'B': setUv(s, 0.5f, 0, 0.75f, 0.25f); break;
    case 'C': setUv(s, 0, 0.5f, 0.5f, 1); break;
    case 'D': setUv(s, 0.75f, 0, 1, 0.25f); break;
    case 'E': setUv(s, 0.5f, 0.5f, 1, 1); break;
    default: setUv(s, 0, 0, 1, 1); break;
    }
}

// An armed group fires with a chance of one in `chance` at each update; fired then holds until the
// draw takes it or the next update rolls again.
struct FlashState {
    u32 mode;
    struct {
        s16 chance;
        u8 fired, armed;
    } groups[4];
    ShapeScratch scratch;
};
static_assert(sizeof(FlashState) <= kFlashStateBytes);

FlashState* flashes() { return static_cast<FlashState*>(stfxState(7)); }

}  // namespace

int stfxGlowCanCreate() { return stsLightPointCount() > 0 ? 1 : 0; }

void stfxLightGlowsInit(void* p) {
    auto* g = new (p) GlowState{};
    const int n = stsLightPointCount();
    // One pass over the light points per group keeps each group contiguous. Any nonzero group
    // number falls in the second, and points that stsLightPoint refuses are left out of the count.
    for (int group = 0; group < 2; ++group) {
        g->first[group] = s16(g->count);
        for (int i = 0; i < n; ++i) {
            f32 pos[3], size;
            int grp, flare;
            if (!stsLightPoint(i, pos, &size, &grp, &flare) || (grp != 0) != (group != 0)) continue;
            LightRecord& r = g->lights[g->count++];
            r.pos[0] = 0.01f * pos[0], r.pos[1] = -0.01f * pos[1], r.pos[2] = 0.01f * pos[2];
            r.flare = flare;
            r.size = 3100 * size;
            r.facing = 0;
        }
        g->inGroup[group] = s16(g->count - g->first[group]);
    }
    g->flareOn = 1;
}

void stfxSetLensFlareOn(int on) {
    if (auto* g = static_cast<GlowState*>(stfxState(6))) g->flareOn = s16(on);
}

f32 stfxGlowFacing(int i) {
    const auto* g = static_cast<GlowState*>(stfxState(6));
    return g && i >= 0 && i < g->count ? g->lights[i].facing : 0;
}

// Facing is 1 for a light straight ahead and falls with 1 - cos of its angle to D, so D must have
// unit length and spread must not be 0. It reaches 0.5 where the cosine is 1 - spread: with e =
// 0.75 in the caller, k = 1.25 and spread = 0.2, so a cosine of 0.8 gives 0.5.
f32 stfxGlowFacings(StfxGlowLight* lights, int n, const f32 D[3], const f32 P[3], f32 spread, f32 W[3], int* flareLight,
                    int* flareAlpha) {
    f32 best = 0, margin = 0;
    int light = -1, alpha = 0;
    for (int i = 0; i < n; ++i) {
        StfxGlowLight& r = lights[i];
        const f32 V[3] = {r.pos[0] - P[0], r.pos[1] - P[1], r.pos[2] - P[2]};
        const f32 u = V[0] * D[0] + V[1] * D[1] + V[2] * D[2];
        f32 a = 0, f = 0;
        // Lights behind the eye or less than this far ahead keep facing 0. Their f stays 0 too,
        // but the division by f below is reached only with a facing of at least 0.7.
        if (u > 22) {
            f = 1 / len3(V);
            a = 1 - (0.5f / spread) * (1 - u * f);
        }
        r.facing = a;
        // On a tie the later light wins. The margin is the lead over the lights before it, so the
        // result depends on their order.
        if (a >= best) {
            if (r.flare) {
                margin = a - best;
                if (a >= 0.7f) {
                    light = i;
                    // V * f is the unit direction to the light, so half of W leads from the light
                    // to the point on the view axis at the same distance. The draw multiplies t by
                    // 1.5, so an element with t = 1/3 would sit at the middle and larger values
                    // lie on the far side.
                    for (int c = 0; c < 3; ++c) W[c] = (D[c] - V[c] * f) * (2 / f);
                    alpha = u8(int(250 * (a - 0.7f)));
                }
            }
            best = a;
        }
    }
    *flareLight = light;
    *flareAlpha = int(f32(alpha) * std::min(1.0f, 10 * margin));
    return best;
}

void stfxLightGlowsDraw(void* p) {
    auto* g = static_cast<GlowState*>(p);
    const f32 focal = camGetBankFocal();
    // The fallback for a zero focal length keeps spread above 0, since stfxGlowFacings divides by
    // it.
    const f32 e = focal != 0 ? 256 / focal : 0.0001f;
    const f32 k = std::sqrt(1 + e * e);
    // 1 - 1/k without the cancellation that makes it 0 for a small e.
    const f32 spread = e * e / (k * (k + 1));
    int flareLight = -1;
    Vec4 dir, eye;
    camGetBankDir(&dir);
    camGetBankEye(&eye);
    // The eye gets the same scale and y flip as the lights got in stfxLightGlowsInit, so the two
    // can be subtracted; the direction needs only the flip.
    const f32 D[3] = {dir.x, -dir.y, dir.z}, P[3] = {0.01f * eye.x, -0.01f * eye.y, 0.01f * eye.z};
    f32 W[3] = {};
    int flareAlpha = 0;
    const f32 best = stfxGlowFacings(g->lights, g->count, D, P, spread, W, &flareLight, &flareAlpha);
    // The glows below use the same limit and a flare needs 0.7, so nothing visible is lost by
    // leaving here.
    if (best < 0.2f) return;

    mdrBeginList(0);
    mdrResetState();
    mdrSetBlend(0x48, 0);
    mdrNoTests();
    mdrSetWorldScale(1);
    mdrApplyState();
    setUv(g->scratch, 0, 0, 1, 1);
    for (int group = 0; group < 2; ++group) {
        bool bound = false;
        for (int i = g->first[group]; i < g->first[group] + g->inGroup[group]; ++i) {
            const LightRecord& r = g->lights[i];
            if (r.size == 0 || r.facing < 0.2f) continue;
            if (!bound) mdrBindTex(kGlowTex[group]), bound = true;
            // Alpha ramps from 0 at facing 0.2 to 220 at 0.3, so glows do not pop in at the limit.
            const u8 c[4] = {255, 255, 255, u8(220 * std::min(1.0f, 10 * (r.facing - 0.2f)))};
            // The two branches meet at e = 0.3, where 0.06 * 0.3 = 0.018; for wider views the size
            // stops growing.
            sprite(g->scratch, r.pos, r.size * (e < 0.3f ? 0.06f * e : 0.018f), c);
        }
    }
    mdrEndList();
    if (g->flareOn != 1 || flareLight < 0) return;
    mdrBeginList(0);
    mdrApplyState();
    const LightRecord& l = g->lights[flareLight];
    const u8 c[4] = {255, 255, 255, u8(flareAlpha)};
    mdrBindTex(kFlareTex);
    for (const FlareElement& el : kFlare) {
        const f32 t = el.t * 1.5f;
        const f32 pos[3] = {l.pos[0] + t * W[0], l.pos[1] + t * W[1], l.pos[2] + t * W[2]};
        if (el.cell == 'F') mdrBindTex(kFlareLastTex);
        cellUv(g->scratch, el.cell);
        sprite(g->scratch, pos, el.size * e, c);
    }
    mdrEndList();
}

// ---- camera flashes



void stfxFlashesInit(void* p) { new (p) FlashState{}; }

// Sets all four groups, so bits left out disarm theirs: mask 5 arms 0 and 2 and disarms 1 and 3.
// Arming resets the chance to 8, so a call to stfxSetFlashChance must follow it to last.
void stfxArmFlashes(u32 mask) {
    FlashState* f = flashes();
    if (!f) return;
    for (int i = 0; i < 4; ++i) {
        f->groups[i].armed = u8(mask >> i & 1);
        if (f->groups[i].armed) f->groups[i].fired = 0, f->groups[i].chance = 8;
    }
}

void stfxSetFlashChance(int group, int n) {
    FlashState* f = flashes();
    // A chance of 0 is stored as 1, which makes an armed group fire at every update.
    if (f && group >= 0 && group < 4) f->groups[group].chance = s16(n ? n : 1);
}

void stfxSetFlashMode(u32 mode) {
    if (FlashState* f = flashes()) f->mode = mode;
}

int stfxFlashFired(int group) {
    const FlashState* f = flashes();
    return f && group >= 0 && group < 4 ? f->groups[group].fired : 0;
}

void stfxFlashesUpdate(void* p) {
    auto* f = static_cast<FlashState*>(p);
    for (auto& g : f->groups) {
        // A flash that was not drawn is dropped here and does not carry over to the next update.
        g.fired = 0;
        if (g.armed && rndInt(g.chance > 0 ? g.chance : 1) == 0) g.fired = 1;
    }
}

namespace {

void flashState() {
    mdrResetState();
    mdrNoAlphaTest();
    mdrSetWorldScale(2);
    mdrSetBlend(0x48, 0);
    mdrApplyState();
}

void standFlash(FlashState* f) {
    f32 points[4][3];
    int n = 0;
    // n moves on only when a point was found, so a slot from a failed try is reused by the next
    // stand.
    for (int s = 0; s < 4; ++s)
        if (stsIsObjectVisible(8 + s) && stsRandomCrowdPoint(points[n], s)) ++n;
    mdrBeginList(0);
    flashState();
    mdrBindTex(11006);
    setUv(f->scratch, 0, 0, 1, 1);
    const u8 c[4] = {255, 255, 255, 255};
    for (int i = 0; i < n; ++i) sprite(f->scratch, points[i], 800, c);
    mdrEndList();
}

void spotFlash(FlashState* f) {
    f32 spot[3];
    if (!stsRandomFlashSpot(spot)) return;
    const bool towardsX = camGetBankDirX() > 0;
    // A spot on the side of x the camera looks towards gets the smaller, stronger flash; an x of 0
    // counts as the negative side.
    const bool same = (spot[0] > 0) == towardsX;
    mdrBeginList(0);
    flashState();
    mdrBindTex(11010);
    setUv(f->scratch, 0, 0, 1, 1);
    const u8 c[4] = {230, 230, 230, u8(same ? 180 : 100)};
    sprite(f->scratch, spot, same ? 700.0f : 1000.0f, c);
    mdrEndList();
}

// Both rectangles draw without the depth test, so the flash covers the whole picture.
void screenFlash() {
    mdrBeginList(0);
    mdrResetState();
    mdrNoTests();
    mdrSetBlend(0xa1, 128);
    mdrApplyState();
    const u8 dark[4] = {48, 48, 48, 255}, light[4] = {50, 50, 50, 255};
    mdrFillScreen(dark, 0);
    mdrSetBlend(0x48, 0);
    mdrApplyState();
    mdrFillScreen(light, 0);
    mdrEndList();
}

}  // namespace

void stfxFlashesDraw(void* p, int pass) {
    auto* f = static_cast<FlashState*>(p);
    // Reading the flag also clears it, so a flash is drawn once per update even if the pass is
    // drawn again. After that stfxFlashFired reports 0.
    auto take = [&](int g) {
        if (!f->groups[g].fired) return false;
        f->groups[g].fired = 0;
        return true;
    };
    if (pass == 3) {
        bool flash = take(2);
        // Group 3 is taken only in mode 1; otherwise its flag stays set until the next update.
        // Either group, or both, leads to a single standFlash.
        if (f->mode == 1 && take(3)) flash = true;
        if (flash) standFlash(f);
    } else if (pass == 4) {
        if (take(1)) spotFlash(f);
        if (take(0)) screenFlash();
    }
}
