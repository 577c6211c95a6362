// The display position hook: the user's horizontal picture offset.
#pragma once

#include "console/types.h"

void gfxScreenPosHook(s16 horizontal);
s16 gfxScreenPos();
