/*
 * Keeps the stadium scene's settings in file-level state behind small setters and getters.
 * stsConditions gives out the live struct, which other code may write directly, while
 * stsSceneConditions returns a copy of five of its fields. Setters narrow their int without a
 * range check, so 256 is stored as 0.
 */
#include "stadium/scene_conditions.h"

#include "runtime/scene_files.h"

namespace {
SceneConditions gConditions{};
u16 gSceneHeap = 5;
u16 gEffectHeap = 1;
int gExtraModel[2] = {0, 0};
}  // namespace

SceneConditions* stsConditions() { return &gConditions; }

// The argument order is rain, night, cold, unlike the struct's field order; as all are ints, a
// swapped pair still compiles.
void stsSetConditions(int stadium, int rain, int night, int cold) {
    gConditions.stadium = u8(stadium);
    gConditions.rain = u8(rain);
    gConditions.night = u8(night);
    gConditions.cold = u8(cold);
}
void stsSetScenePreset(int preset) { gConditions.preset = u8(preset); }
void stsGetScenePreset(u8* out) {
    if (out) *out = gConditions.preset;
}
void stsSetSceneVariant(int variant) { gConditions.variant = u8(variant); }
void stsSetCrowdLevels(int a, int b) {
    gConditions.crowdLevel[0] = u8(a);
    gConditions.crowdLevel[1] = u8(b);
}
void stsSetExtraModel(int side0, int side1) {
    gExtraModel[0] = side0;
    gExtraModel[1] = side1;
    // The same two bytes are the supporter levels of the two teams.
    stsSetCrowdLevels(side0, side1);
}
// Only the low bit counts, so the index stays inside the pair: 2 reads entry 0, 3 reads entry 1.
int stsExtraModel(int side) { return gExtraModel[side & 1]; }
void stsSetDrawEnabled(int on) { gConditions.drawEnabled = u8(on); }
void stsSetEffectsEnabled(int on) { gConditions.effectsEnabled = u8(on); }
void stsSetUpdateFlag() { gConditions.updateFlag = 1; }
int stsIsFastDraw() { return gConditions.fastDraw; }
void stsSetFastDraw(int on) { gConditions.fastDraw = on ? 1 : 0; }

void stsSetSceneHeap(int heap) { gSceneHeap = u16(heap); }
void stsSetEffectHeap(int heap) { gEffectHeap = u16(heap); }
int stsSceneHeap() { return gSceneHeap; }
int stsEffectHeap() { return gEffectHeap; }

StsSceneConditions stsSceneConditions() {
    const SceneConditions& c = gConditions;
    return StsSceneConditions{c.stadium, c.night, c.cold, c.preset, u8(c.fastDraw ? 1 : 0)};
}

int stsQueryStub() { return 0; }
