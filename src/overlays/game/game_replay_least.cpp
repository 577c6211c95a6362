#include "overlays/game/game_replay.h"

// Until the engine replays its goals the ring stays empty at frame 0 and no
// guide is wanted.
u16 gmoReplayFrame() { return 0; }
u16 gmoReplayLast() { return 0; }
u16 gmoReplayFirst() { return 0; }
void gmoReplayPanelHidden(int, int, int, int) {}
int gmoReplayGuideWanted() { return 0; }
