// The stadium scene's light set and its light factor at a ground position.
#pragma once
#include "console/types.h"

struct LightSet;
const LightSet* stsGetLightSet();      // null: the characters take the default
f32 stsLightFactorAt(f32 x, f32 z);    // 1.0 full light
