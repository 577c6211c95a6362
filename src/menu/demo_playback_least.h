// The menu toolkit's playback of a presentation list (the attract
// demonstration's third variant). Least form until the presentation lists
// come: the list is handed to the match engine, which plays nothing.
#pragma once

#include "console/types.h"

void mnDemoPlaybackStart(u32 list);   // list 0-6
