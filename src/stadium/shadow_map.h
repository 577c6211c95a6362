// The stadium's shadow map over the ground and the light factor of a point.
#pragma once

#include "console/types.h"

struct SceneBlock;

// Installs a shadow map block (relocated in place once) or, with an empty
// block, drops it. A block whose tables do not lie inside it is refused.
void stsSetShadowMap(const SceneBlock& block);
int stsHasShadowMap();
f32 stsShadowValueAt(f32 x, f32 z);   // 0 lit .. 1 full shadow
f32 stsLightFactorAt(f32 x, f32 z);   // 1 - the shadow value

struct ShadowVertex {
    s16 x, z;
    u16 shade;
};
int stsPointInShadowTri(const ShadowVertex& a, const ShadowVertex& b, const ShadowVertex& c, f32 x, f32 z);
f32 stsShadowTriValue(const ShadowVertex& a, const ShadowVertex& b, const ShadowVertex& c, f32 x, f32 z);
