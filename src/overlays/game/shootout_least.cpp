// Least forms of the series bytes and the readiness test until the engine
// stages a shoot-out: no zone, no aim, the series always ready.
#include "overlays/game/shootout_least.h"

namespace {
GmoShootoutBytes gBytes{0, 0, 0, 1};
}

GmoShootoutBytes* gmoShootoutBytes() { return &gBytes; }
int gmoShootoutWaitCond() { return 0; }
