// Stadium effects.
#pragma once

#include "console/types.h"
void stfxInit();
void stfxSetEffectBuffer();  // the scene effect pointer at its work buffer
