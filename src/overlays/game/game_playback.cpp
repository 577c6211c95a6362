#include "overlays/game/game_playback.h"

#include "console/log.h"
#include "console/memory.h"
#include "overlays/game/game.h"
#include "overlays/game/presentation_file.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"
#include "runtime/task.h"

#include <cstring>

namespace {

constexpr int kMaxFiles = 16;
constexpr int kTaskPrio = 16;

enum : u8 { kIdle, kLoading, kPlaying, kDone };

struct Playback {
    u32 files[kMaxFiles];
    s32 count;
    EdoSequenceHook hook;
    s32 index;
    s32 position;
    Presentation clip;
    u8 state;
    u8 skip;
    // written by the load's completion on the loader thread
    volatile u8 arrived;
    u32 data;
    u32 size;
};

Playback gPlay{};

void onLoaded(const FileLoadResult* r) {
    gPlay.data = r->data;
    gPlay.size = r->size;
    gPlay.arrived = 1;
}

void playbackTask() { gmoPlaybackFrame(); }

void finish() {
    gPlay.state = kDone;
    tskRemove(playbackTask);
    logf("game: playback over after %d of %d files", int(gPlay.index), int(gPlay.count));
}

void request(s32 i) {
    gPlay.index = i;
    gPlay.arrived = 0;
    gPlay.data = gPlay.size = 0;
    gPlay.state = kLoading;
    if (!fileLoad(gPlay.files[i], onLoaded, nullptr, 0)) gPlay.arrived = 1;   // refused: taken as missing
}

void next() {
    if (gPlay.skip) return finish();
    if (gPlay.index + 1 >= gPlay.count) {
        gPlay.index = gPlay.count;
        return finish();
    }
    request(gPlay.index + 1);
}

}  // namespace

// Once a frame while a list plays: a clip's frames one by one, the hook told
// of each; a file that is missing or unsound is passed over.
void gmoPlaybackFrame() {
    if (gPlay.state == kLoading) {
        if (!gPlay.arrived) return;   // a skip waits for the load in flight, which frees its block here
        const u32 id = gPlay.files[gPlay.index];
        void* block = mem::ptr<void>(gPlay.data);
        const bool ok = gPlay.data && gmoPresentationRead(block, gPlay.size, &gPlay.clip);
        if (block) memFree(block);
        if (gPlay.skip) return finish();
        if (!ok) {
            logf("game: presentation file 0x%x is %s; passed over", unsigned(id), gPlay.data ? "unsound" : "missing");
            return next();
        }
        logf("game: presentation file 0x%x: %u frames, %u shots, closing at %u", unsigned(id),
             unsigned(gPlay.clip.length), unsigned(gPlay.clip.shotCount), unsigned(gPlay.clip.closeMark));
        gPlay.state = kPlaying;
        gPlay.position = 0;
    }
    if (gPlay.state != kPlaying) return;
    if (gPlay.skip) return finish();
    if (gPlay.hook) gPlay.hook(0, gPlay.position, gPlay.clip.closeMark, gPlay.clip.length);
    if (++gPlay.position >= gPlay.clip.length) next();
}

int gmoPlaybackStart(s32, const EdoSequence* list, EdoSequenceHook hook) {
    if (!ovlIsAreaReady(kGmoArea) || ovlGetAreaOverlay(kGmoArea) != kGmoOverlay) {
        logf("gmoPlaybackStart: not resident");
        return 0;
    }
    if (!list || !list->entries || list->count <= 0) return 0;
    if (gPlay.state == kLoading || gPlay.state == kPlaying) return 0;   // one list at a time
    gPlay = Playback{};
    gPlay.count = list->count < kMaxFiles ? list->count : kMaxFiles;
    for (int i = 0; i < gPlay.count; ++i) gPlay.files[i] = list->entries[i].fileId;
    gPlay.hook = hook;
    logf("game: playback of %d files from 0x%x", int(gPlay.count), unsigned(gPlay.files[0]));
    request(0);
    tskAdd(playbackTask, kTaskPrio);
    return 1;
}

// A playback never started counts as ended: the demonstration never waits on it.
int gmoPlaybackFinished() { return gPlay.state == kLoading || gPlay.state == kPlaying ? 0 : 1; }
void gmoPlaybackSkip() {
    if (gPlay.state == kLoading || gPlay.state == kPlaying) gPlay.skip = 1;
}
s32 gmoPlaybackPosition() { return gPlay.state == kPlaying ? gPlay.position : -1; }
s32 gmoPlaybackIndex() { return gPlay.index; }

int gmoSubModeCheck() { return 1; }
