// The online session's step levels. The online flow is not built yet: the
// least that the match's network handler needs, a step kept per level.
#pragma once

#include "console/types.h"

void onlSetStep(u32 level, s32 step);
s32 onlGetStep(u32 level);
