// The match engine's side of the attract demonstration: its own reset after a
// demonstration, its exit step, and the playback of a presentation list (which
// plays nothing until the presentation lists come).
#pragma once

#include "console/types.h"

int gmoAttractQuery();          // 0: the demonstration's reset is wanted
void gmoAttractReset(s32 value);
int gmoExitStep();              // non-zero when done
int gmoPlaybackFinished();      // 1 once the playback has ended
void gmoPlaybackSkip();
