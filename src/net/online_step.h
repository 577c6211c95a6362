// The online session's step levels. The online flow is not built yet: the
// least that the match's network handler needs, a step kept per level.
#pragma once

#include "console/types.h"

void onlSetStep(u32 level, s32 step);
s32 onlGetStep(u32 level);
// The online session's two match options (no session is kept yet: 0, 0), and
// the first side-select record on a side (-1 left, 1 right; -1 when none).
int onlGetMatchOption1();
int onlGetMatchOption2();
int adhFindPeerState(int state);
// The network play kind, -1 outside network play.
int onlGetPlayKind();
