#include "overlays/select/select_leave.h"

#include "overlays/select/select.h"
#include "runtime/flow_state.h"
#include "runtime/overlay.h"

namespace {
int gLeft = 0;
}

// The menu accepts while its overlay is in its area. The party's session
// runs its set-up without the menu and takes it back itself.
int sloQueryState(int pad) {
    if (pad < 0 || pad > 7) return 0;
    if (flowGetMode(0) == FLOW_MULTI_SESSION) return 1;
    return ovlGetAreaOverlay(kSloArea) == kSloOverlay && ovlIsAreaReady(kSloArea) ? 1 : 0;
}

void sloLeave() { gLeft = 1; }

int sloTakeLeave() {
    const int l = gLeft;
    gLeft = 0;
    return l;
}
