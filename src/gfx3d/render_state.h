// Render-state defaults of the 3D engine.
#pragma once

#include "console/types.h"
void rstMaterialDefaults();
// The per-frame defaults, at the start of every 3D frame.
void rstResetAll();
