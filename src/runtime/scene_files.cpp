/*
 * Maps the match's conditions to file ids and holds the scene fog until it is applied. The scene
 * base is latched by stsSelectSceneBase, while the fast-draw, preset and light choices ask the
 * conditions hook again on each call. A change of stadium or night therefore has no effect until
 * the base is selected again.
 */
#include "runtime/scene_files.h"

#include "console/log.h"
#include "gfx3d/view.h"

namespace {

constexpr int kStadiums = 24;
constexpr int kPresets = 39;

// Entry 2 x stadium + night; stadium 0 at night shares the day scene.
constexpr auto kBase = [] {
    struct T { u32 v[2 * kStadiums]; } t{};
    // Ids run in steps of three: stadium 2 at night is k = 5, file 74460.
    for (u32 k = 0; k < 2 * kStadiums; ++k) t.v[k] = 74445 + 3 * k;
    t.v[1] = 74445;
    return t;
}();

constexpr auto kPreset = [] {
    struct T { u32 v[kPresets]; } t{};
    for (u32 p = 0; p <= 13; ++p) t.v[p] = 74406 + p;
    t.v[14] = 74421;
    for (u32 p = 15; p <= 32; ++p) t.v[p] = 74426 + (p - 15);
    for (u32 p = 33; p <= 36; ++p) t.v[p] = 74422 + (p - 33);
    t.v[37] = 74420;
    t.v[38] = 0;   // none: no preset file
    return t;
}();

constexpr u32 kLight[2] = {74404, 74405};

u32 gSceneBase = kBase.v[0];
StsConditionsHook gConditions = nullptr;

// The stadium keeps the match's conditions; none registered reads as stadium 0 by day.
StsSceneConditions conditions() { return gConditions ? gConditions() : StsSceneConditions{}; }

struct Fog {
    u8 level, r, g, b;
    s32 near, far;
};
Fog gFog{};

}  // namespace

void stsSetConditionsHook(StsConditionsHook fn) { gConditions = fn; }

void stsSelectSceneBase() {
    const StsSceneConditions c = conditions();
    u32 k = 2u * c.stadium + (c.night ? 1 : 0);
    if (k >= 2 * kStadiums) {
        logf("scene: stadium %u has no scene; stadium 0 is used", c.stadium);
        // The night flag survives the fallback, though entries 0 and 1 hold the same file.
        k = c.night ? 1 : 0;
    }
    gSceneBase = kBase.v[k];
}

u32 stsGetSceneBaseFileId() { return conditions().fastDraw ? kSceneFastDrawBase : gSceneBase; }

// The scene file follows its base directly, except that preset 14 takes the one after.
u32 stsGetSceneFileId() { return stsGetSceneBaseFileId() + (conditions().preset == 14 ? 2 : 1); }

u32 stsGetPresetFileId() {
    const u8 p = conditions().preset;
    if (p >= kPresets) {
        logf("scene: preset %u is unknown; preset 0 is used", p);
        return kPreset.v[0];
    }
    return kPreset.v[p];
}

u32 stsGetLightFileId() { return kLight[conditions().cold ? 1 : 0]; }

void fogSetLevel(u8 level) { gFog.level = level; }
void fogSetColor(u8 r, u8 g, u8 b) {
    gFog.r = r;
    gFog.g = g;
    gFog.b = b;
}
void fogSetRange(s32 near, s32 far) {
    gFog.near = near;
    gFog.far = far;
}
void fogGetColor(u8* r, u8* g, u8* b) {
    if (r) *r = gFog.r;
    if (g) *g = gFog.g;
    if (b) *b = gFog.b;
}
u8 fogGetLevel() { return gFog.level; }

// Sends the stored fog to the view; the setters alone change nothing there. Level 255 keeps the
// stored far distance, and level 51 adds 15000 x 0.8 = 12000.
void fogApply() {
    vwSetFogLevel(gFog.level);
    vwSetFogColor(f32(gFog.r), f32(gFog.g), f32(gFog.b));
    // Thinner fog reaches further: up to 15000 units beyond the stored far at level 0.
    vwSetFogRange(f32(gFog.near), f32(gFog.far) + 15000.0f * (1.0f - f32(gFog.level) / 255.0f));
}

// The stored fog is kept, so a later fogApply brings it back.
void fogDisable() { vwSetFogLevel(0); }
