/*
 * Writes stadium, night, cold and preset into the shared condition record, and keeps the variant
 * and the extra-model pair in variables of its own.
 */
#include "stadium/scene_setters.h"

#include "stadium/scene_conditions.h"

namespace {
u8 gVariant = 0;
int gRain = 0;
int gExtra[2] = {0, 0};
}  // namespace

void stsSetConditions(u32 stadium, int rain, int night, int cold) {
    SceneConditions* c = stsConditions();
    c->stadium = u8(stadium);
    c->night = u8(night != 0);
    c->cold = u8(cold != 0);
    gRain = rain;
}
void stsSetSceneVariant(int variant) { gVariant = u8(variant); }
void stsSetScenePreset(int preset) { stsConditions()->preset = u8(preset); }
int stsGetScenePreset() { return stsConditions()->preset; }
u8 stsGetSceneVariant() { return gVariant; }
void stsSetExtraModel(int side0, int side1) {
    gExtra[0] = side0;
    gExtra[1] = side1;
}
// The mask keeps the index inside the pair: side 2 reads entry 0.
int stsExtraModel(int side) { return gExtra[side & 1]; }
