// The scene choices the match sound sets: conditions, variant, preset, extra models.
#pragma once

#include "console/types.h"

void stsSetConditions(u32 stadium, int rain, int night, int cold);
void stsSetSceneVariant(int variant);
void stsSetScenePreset(int preset);
int stsGetScenePreset();
u8 stsGetSceneVariant();   // 0 until a match sets it
void stsSetExtraModel(int side0, int side1);
int stsExtraModel(int side);
