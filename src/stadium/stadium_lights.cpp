// Least form until the stadium scene lands: no light set of its own, full
// light everywhere.
#include "stadium/stadium_lights.h"

const LightSet* stsGetLightSet() { return nullptr; }
f32 stsLightFactorAt(f32, f32) { return 1.0f; }
