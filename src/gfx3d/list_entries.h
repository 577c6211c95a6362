// Display-list open and close and texture binding, as the model drawing state
// uses them.
#pragma once

#include "console/types.h"

void gfxListBegin(int layer);
void gfxListEnd();
void gfxBindTexture(u32 texture, u32 palette);
