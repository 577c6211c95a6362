/*
 * Plays and stops numbered sound cues through the sound director's cue table, which maps a cue
 * number to a sound id. Both directions drop a cue on a bad number, a replay of kind 4, a
 * switched-off effect switch or a zero entry. Playing also tests the game mode and the director's
 * mode.
 */
#include "menu/director_cues.h"

#include "console/audio.h"
#include "console/log.h"
#include "overlays/game/game.h"
#include "overlays/game/game_playback.h"
#include "screens/setup/setup_predicates.h"
#include "overlays/game/game_crowd.h"
#include "runtime/game_work.h"
#include "sound/crowd_director.h"
#include "sound/sound_director.h"
#include "sound/sound_front.h"

namespace {
int gEffectSwitch = 1;
void (*gTrace)(int, int) = nullptr;

bool replayOfKind4() { return gmoRecords() && gmoReplayActive() && gmoReplayKind() == 4; }
bool validCue(int n) { return n >= 0 && n < kDirectorCues; }
}  // namespace

int sdirCuePlay(int n) {
    if (!validCue(n)) return 0;
    if (gwbGameMode() == GAME_MODE_TRAINING && n != 0 && n != 1) return 0;
    if (replayOfKind4() || sdirGet()->mode == 0 || gEffectSwitch == 0) return 0;
    const u32 id = sdirGet()->cues[n];
    if (id == 0) return 0;
    // The trace runs after the last test, so it reports just the cues that reach SD_call.
    if (gTrace) gTrace(1, n);
    SD_call(id);
    logf("crowd: process %d cue %d (sound frame %llu)", crwdRunningProcess(), n,
         static_cast<unsigned long long>(audio::runFrames()));
    return 1;
}

// The game mode and the director's mode are not tested here, so a cue started before either
// changed can still be stopped.
int sdirCueStop(int n) {
    if (!validCue(n) || replayOfKind4() || gEffectSwitch == 0) return 0;
    const u32 id = sdirGet()->cues[n];
    if (id == 0) return 0;
    if (gTrace) gTrace(0, n);
    SD_stop(id);
    return 1;
}

int mnSubMode6Done() { return mstSubModeIs6() && gmoSubModeCheck() == 0 ? 1 : 0; }
void sdirSetEffectSwitch(int on) { gEffectSwitch = on; }
void sdirSetCueTrace(void (*fn)(int, int)) { gTrace = fn; }
