// A picture's sprite information: its four corners {u, v, 1} normalised to
// the texture it lies in (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
#pragma once

#include "console/types.h"

struct MnSpriteInfo {
    f32 corner[4][3];
};
static_assert(sizeof(MnSpriteInfo) == 48);
