// Camera-dependent scene fog and texture level of the match camera's modes.
#pragma once

#include "console/types.h"

// 0 off, 1 and 2 the light set's fog entries, 3 entry 0 scaled by camera type.
void mcmApplySceneFog(int kind);
// The scene look of the in-match screens: 0 no fog and the default clear
// colour, 1-3 the scene fog of that kind; other looks change nothing.
void pmdSetFogLook(int look);
// Kind 3 switches the texture levels off in the high, long-lens view.
void mcmTextureLevelCheck(int kind);
f32 mcmFogScale(u32 cameraType);
u8 mcmGetLodFlag();
void mcmSetLodFlag(u8 v);
void mcmClearSceneBytes();
