// Render-state defaults of the 3D engine.
#pragma once

#include "console/types.h"
void rstMaterialDefaults();
