// The match engine's side of the attract demonstration: its own reset after a
// demonstration and its exit step; the playback of a presentation list is in
// game_playback.h.
#pragma once

#include "console/types.h"

int gmoAttractQuery();          // 0: the demonstration's reset is wanted
void gmoAttractReset(s32 value);
int gmoExitStep();              // non-zero when done
