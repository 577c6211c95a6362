#include "overlays/game/game.h"

// The kind of the running playback. Least form: the stand-in runs no playback
// (gmoReplayActive answers 0), so no caller reaches a kind.
int gmoReplayKind() { return 0; }
