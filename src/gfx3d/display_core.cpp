#include "gfx3d/display_core.h"

namespace {
s8 gVolatileState = 2;
int gVolatileLent;
}  // namespace

s8 gfxGetVolatileState() { return gVolatileState; }
int gfxIsVolatileLent() { return gVolatileLent; }

void gfxVolatileRelease(int lent) {
    if (gVolatileState != 2) return;
    gVolatileState = 0;
    gVolatileLent = lent ? 1 : 0;
}

void gfxVolatileAcquire() {
    gVolatileState = 2;
    gVolatileLent = 0;
}
