#include "overlays/game/game_attract.h"

int gmoAttractQuery() { return 0; }
void gmoAttractReset(s32) {}
int gmoExitStep() { return 1; }
int gmoPlaybackFinished() { return 1; }
void gmoPlaybackSkip() {}
