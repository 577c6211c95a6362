// The match engine's playback of a list of presentation files (the attract
// demonstration's third variant): taken while the engine is resident, the
// files are loaded and played one after another on a frame task, the hook
// told each frame of (0, position, close mark, length). And the check in
// sub-mode 6 of the set-up, which answers 1 (the chants go on).
#pragma once

#include "console/types.h"
#include "overlays/edit/edit.h"

int gmoPlaybackStart(s32 mode, const EdoSequence* list, EdoSequenceHook hook);   // 1 when taken
int gmoPlaybackFinished();      // 1 once the playback has ended (or never started)
void gmoPlaybackSkip();         // ends it after the current frame (or the load in flight)
void gmoPlaybackFrame();        // the frame task's step
s32 gmoPlaybackPosition();      // frame of the clip playing, -1 when none
s32 gmoPlaybackIndex();         // the list entry playing or loading; the count once all played
int gmoSubModeCheck();
