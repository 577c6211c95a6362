// Camera-dependent scene fog and texture level of the match camera's modes.
#pragma once

#include "console/types.h"

void mcmApplySceneFog(int kind);     // 0 off, 1 and 2 the scene's fog sets, 3 scaled by camera type
void mcmTextureLevelCheck(int n);
int mcmLastFogKind();
