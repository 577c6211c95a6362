// The match engine's playback of a recorded sequence (the attract
// demonstration), and its check in sub-mode 6 of the set-up. Least forms until
// the recorded sequences land: the playback is taken while the engine is
// resident and plays nothing; the check answers 1 (the chants go on).
#pragma once

#include "console/types.h"
#include "overlays/edit/edit.h"

int gmoPlaybackStart(s32 mode, const EdoSequence* list, EdoSequenceHook hook);   // 1 when taken
int gmoSubModeCheck();
