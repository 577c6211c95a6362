#include "overlays/game/game_playback.h"

#include "console/log.h"
#include "overlays/game/game.h"
#include "runtime/overlay.h"

int gmoPlaybackStart(s32, const EdoSequence* list, EdoSequenceHook) {
    if (!ovlIsAreaReady(kGmoArea) || ovlGetAreaOverlay(kGmoArea) != kGmoOverlay) {
        logf("gmoPlaybackStart: not resident");
        return 0;
    }
    if (!list || !list->entries || list->count <= 0) return 0;
    logf("game: playback of %d files from 0x%x", int(list->count), unsigned(list->entries[0].fileId));
    return 1;
}

int gmoSubModeCheck() { return 1; }
