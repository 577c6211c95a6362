#include "overlays/game/game_training.h"

#include "console/log.h"

namespace {
s32 gWords[13] = {};
s32 gClock = 0;
}  // namespace

void gmoOptionWordSet(int word, s32 value) {
    if (word < 0 || word >= 13) return;
    gWords[word] = value;
    logf("game: option word %d = %d", word, value);
}

s32 gmoOptionWordGet(int word) { return word >= 0 && word < 13 ? gWords[word] : 0; }

void gmoMatchClockSet(s32 frames) { gClock = frames; }
s32 gmoMatchClock() { return gClock; }

// The engine has no training situations of its own: its step answers at once.
int gmoTrainingStep() { return 1; }
