#include "screens/misc/pause_panels.h"

#include "console/log.h"
#include "menu/mode_support.h"
#include "screens/misc/loading_panels.h"

namespace {
constexpr int kSlots[5] = {1, 5, 6, 7, 8};
constexpr int kHold = 150;   // frames a panel stays when nobody skips it
struct {
    bool open;
    int next;   // index into kSlots of the panel to show next; -1 while the set loads
    int slot;   // the slot showing, 0 none
} gPages;
}  // namespace

void pausePanelsOpen() {
    if (gPages.open) return;
    gPages = {true, -1, 0};
    ldpSetStart(mnLoadStageGet());
    logf("pause: teams pages, panel set %d", ldpSetCurrent() ? ldpSetCurrent()->kind : -1);
}

int pausePanelsStep(int skip, int stop) {
    if (!gPages.open) return 1;
    if (stop) return 1;
    if (gPages.next < 0) {
        if (!ldpSetLoadStep()) return 0;
        gPages.next = 0;
    }
    if (gPages.slot && skip) ldpRequest(kLdpSkip);
    ldpSlotsPoll();
    if (gPages.slot && (ldpSlotsMask() & (1u << gPages.slot))) return 0;
    if (gPages.next >= int(std::size(kSlots))) return 1;
    gPages.slot = kSlots[gPages.next++];
    ldpSetEnterValue(kHold);
    ldpSlotSet(gPages.slot, 1);
    logf("pause: teams page %d", gPages.slot);
    return 0;
}

void pausePanelsClose() {
    if (!gPages.open) return;
    for (int s : kSlots) ldpSlotSet(s, 0);
    ldpSkipTake();
    ldpFlagTake();
    ldpSetFree();
    gPages = {};
}

int pausePanelsOpenNow() { return gPages.open ? 1 : 0; }
