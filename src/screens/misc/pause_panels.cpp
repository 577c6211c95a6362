#include "screens/misc/pause_panels.h"

#include "console/log.h"
#include "football/match_image_slots.h"
#include "runtime/file_loader.h"
#include "matchview/match_start.h"
#include "menu/mode_support.h"
#include "runtime/game_work.h"
#include "screens/misc/loading_panel_pages.h"
#include "screens/misc/loading_panels.h"
#include "screens/misc/standings_card.h"

#include <algorithm>

namespace {
constexpr int kTeamSlots[5] = {1, 5, 6, 7, 8};
constexpr int kHold = 150;   // frames a panel stays when nobody skips it
constexpr int kMaxSlots = 5;
struct Pages {
    bool open;
    int next;   // index into slots of the panel to show next; -1 while the set loads
    int slot;   // the slot showing, 0 none
    int count;
    int hold;
    int slots[kMaxSlots];
    bool front;   // over the Now-Loading screen: each panel moves to its layer
};
Pages gPages;

void openSlots(const int* slots, int count, int hold, const char* what, bool front = false) {
    if (gPages.open) return;
    gPages = Pages{true, -1, 0, std::min(count, kMaxSlots), hold, {}, front};
    std::copy(slots, slots + gPages.count, gPages.slots);
    ldpSetStart(mnLoadStageGet());
    logf("%s, panel set %d", what, ldpSetCurrent() ? ldpSetCurrent()->kind : -1);
}

// A group match's load: the match info, then the group's standings card.
constexpr int kGroupSlots[2] = {1, 14};
constexpr int kGroupHold = 120;
bool gGroupShown = false;   // this load's panels have run
int gGroupImages = 0;       // this load's image slots: 0 to ask, 3 in

// As the match's screens do it: the shared image sets, then the slots.
bool groupImagesStep() {
    switch (gGroupImages) {
    case 0: timgSharedResRequest(); gGroupImages = 1; return false;
    case 1:
        if (timgSharedResPoll() != 1) return false;
        timgMatchSlotsReset();
        gGroupImages = 2;
        return false;
    case 2:
        if (timgMatchSlotsStep() != 1) return false;
        timgSharedResRelease();
        gGroupImages = 3;
        return false;
    default: return fileAllDone() != 0;
    }
}
}  // namespace

void pausePanelsOpen() { openSlots(kTeamSlots, 5, kHold, "pause: teams pages"); }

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
    if (gPages.next >= gPages.count) return 1;
    gPages.slot = gPages.slots[gPages.next++];
    ldpSetEnterValue(gPages.hold);
    ldpSlotSet(gPages.slot, 1);
    if (gPages.front && gPages.slot == 1) ldpInfoFront();
    if (gPages.front && gPages.slot == 14) cardSetZ();
    logf("panels: page %d", gPages.slot);
    return 0;
}

void pausePanelsClose() {
    if (!gPages.open) return;
    for (int i = 0; i < gPages.count; ++i) ldpSlotSet(gPages.slots[i], 0);
    ldpSkipTake();
    ldpFlagTake();
    ldpSetFree();
    gPages = {};
}

int pausePanelsOpenNow() { return gPages.open ? 1 : 0; }

int ldpGroupLoadHold() {
    if (gwbGameMode() != GAME_MODE_COMPETITION) return 0;
    if (!gGroupShown && !gPages.open) {
        // The panels show the clubs' emblems: the match's image slots first.
        if (!groupImagesStep()) return 1;
        mnLoadStagePick();
        openSlots(kGroupSlots, 2, kGroupHold, "group: loading panels", true);
        gGroupShown = true;
    }
    if (!gPages.open) return 0;
    if (!pausePanelsStep(0, 0)) return flowMatchStartStepNumber() == 5 ? 1 : 0;
    pausePanelsClose();
    return 0;
}

void ldpGroupLoadEnd() {
    if (gwbGameMode() == GAME_MODE_COMPETITION && gPages.open) pausePanelsClose();
    gGroupShown = false;
    gGroupImages = 0;
}
