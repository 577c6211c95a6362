#include "gfx3d/animation.h"

namespace { f32 gTimeBase = 1.0f; }
void anmResetTimeBase() { gTimeBase = 1.0f; }
f32 anmTimeBase() { return gTimeBase; }
