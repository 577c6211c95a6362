// The match engine's playback of a recorded sequence (the attract
// demonstration). A least form until the recorded sequences land: it takes the
// request while the engine is resident and plays nothing.
#pragma once

#include "console/types.h"
#include "overlays/edit/edit.h"

int gmoPlaybackStart(s32 mode, const EdoSequence* list, EdoSequenceHook hook);   // 1 when taken
