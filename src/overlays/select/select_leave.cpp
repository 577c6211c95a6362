#include "overlays/select/select_leave.h"

#include "overlays/select/select.h"
#include "runtime/overlay.h"

namespace {
int gLeft = 0;
}

// The menu accepts while its overlay is in its area.
int sloQueryState(int pad) {
    if (pad < 0 || pad > 7) return 0;
    return ovlGetAreaOverlay(kSloArea) == kSloOverlay && ovlIsAreaReady(kSloArea) ? 1 : 0;
}

void sloLeave() { gLeft = 1; }

int sloTakeLeave() {
    const int l = gLeft;
    gLeft = 0;
    return l;
}
