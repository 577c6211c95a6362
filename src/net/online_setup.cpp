/*
 * Serves the session's steps with a loading-screen opener, a reload of image sets and heaps, the
 * network play kind and the exchange of two sides' past meetings. The loaders and the exchange are
 * state machines: called every frame, they do one part and return 1 when finished. The loaders
 * keep their place in the session's own step levels, while the exchange keeps it in its shared
 * record.
 */
#include <cstring>

#include "football/db_key.h"
#include "gfx2d/font.h"
#include "gfx2d/image_set.h"
#include "menu/now_loading.h"
#include "net/online.h"
#include "net/online_versus.h"
#include "overlays/select/select_menu_state.h"
#include "players/kit_image_sets.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/sys_utils.h"
#include "screens/setup/menu_state.h"

namespace {

constexpr int kSessionFonts[] = {10, 11, 12, 15, 16, 21, 22};
OnlVersusExchange gV{};

s32 rd32(const u8* p) {
    s32 v;
    std::memcpy(&v, p, 4);
    return v;
}
// The sum of the three counters at bytes 52, 56 and 60, so 3, 2 and 1 make 6 meetings.
s32 meetings(const u8* e) { return rd32(e + 52) + rd32(e + 56) + rd32(e + 60); }

}  // namespace

// Works one level below the caller's, so level 3 has no room and returns 0. The caller's own
// advance on 1 puts this level back to 0 for the next use.
int onlOpenLoadingStep(u32 level) {
    const u32 c = level + 1;
    if (c >= 4) return 0;
    switch (onlGetStep(c)) {
    case 0: if (mnNowLoadingOpen(0) == 1) onlAdvance(c); return 0;
    case 1: if (fileAllDone()) onlAdvance(c); return 0;
    case 2: onlAdvance(c); return 0;
    case 3: onlAdvance(c); return 1;
    default: onlAdvance(c, 0); return 0;
    }
}

// Uses level 3 directly. The last state returns 1 without advancing, so the caller has to move on.
int onlSetupSteps() {
    static const ImsHeapPair kSet1{1, 15}, kSet2{11, 11};
    switch (onlGetStep(3)) {
    case 0:
        // The set is unloaded before its heap area is made again, and its new load starts a frame
        // later.
        if (imsIsLoaded(1)) imsUnload(1);
        marCreateBssHeap();
        onlAdvance(3);
        return 0;
    case 1: imsLoad(1, &kSet1); onlAdvance(3); return 0;
    case 2:
        if (fileAllDone()) {
            if (imsIsLoaded(2)) imsUnload(2);
            // Made again over the match load's live blocks (the Now-Loading
            // screen's among them) it would lose them: an existing heap is kept.
            if (!memHeapExists(11)) marCreateHeap(11);
            onlAdvance(3);
        }
        return 0;
    case 3: {
        imsLoad(2, &kSet2);
        const u32 params[2] = {11, 11};
        for (int f : kSessionFonts) fontLoad(f, params);
        onlAdvance(3);
        return 0;
    }
    case 4:
        if (!fileAllDone()) return 0;
        unxAreMatchKitsReady();
        // Balances the loads of the state before, so both loops must use the same font list.
        for (int f : kSessionFonts) fontUnload(f);
        return 1;
    default: onlAdvance(3, 0); return 0;
    }
}

// In the main menu the kind comes from the menu's state, elsewhere from the game mode and match
// options. On screen 6 outside the menu, options 1 and 0 give 4, and options 0 and 1 give 2; mode
// 17 gives 5 before the options are read.
int onlGetPlayKind() {
    const s32 flow = flowGetMode(0);
    if (flow == 13) return -1;
    const bool menus = flow == FLOW_MAIN_MENU;
    const s32 state = sloMenuState();
    const bool net = sysIsNetSession() != 0;
    switch (mstMenuScreen()) {
    case 6:
        if (menus) {
            if (state == 0) return sloMenuVariant() == 0 ? 2 : sloMenuVariant() == 1 ? 3 : -1;
            if (state == 1) return 4;
            if (state == 2) return 5;
            return -1;
        }
        if (gwbGameMode() == 17) return 5;
        if (onlGetMatchOption1() == 0) return onlGetMatchOption2() == 1 ? 2 : 0;
        if (onlGetMatchOption1() == 1) return onlGetMatchOption2() == 1 ? 3 : 4;
        return 0;
    case 0: return menus ? (state == 3 ? 0 : -1) : (net ? 0 : -1);
    case 3: return menus ? (state == 2 ? 1 : -1) : (net ? 1 : -1);
    case 12: return menus ? (state == 2 ? 0 : -1) : (net ? 0 : -1);
    default: return -1;
    }
}

OnlVersusExchange* onlVersus() { return &gV; }

void onlVersusListsAlloc() {
    for (u8*& l : gV.lists)
        if (!l) l = static_cast<u8*>(memCallocAny(1, kOnlVersusEntry));
}

void onlVersusListsFree() {
    for (u8*& l : gV.lists) {
        if (l) memFree(l);
        l = nullptr;
    }
}

// The caller must fill the keys and lists first. With no change of state from outside, the fourth
// call returns 1.
s32 onlVersusExchangeStep() {
    switch (gV.state) {
    case 0:
        for (int side = 0; side < 2; ++side) {
            gV.found[side] = -1;
            gV.total[side] = 0;
            const u8* e = gV.lists[side];
            if (!e) continue;
            // Each list holds one entry.
            if (dbKeyEquals(e + 4, gV.keys[1 - side]) && meetings(e) < 9999) {
                // Side 0's entry must carry side 1's key, and the other way round. An entry with
                // no meetings is also usable, whatever its key, but a total of 9999 or more is
                // not.
                gV.found[side] = 0;
                gV.total[side] = meetings(e);
            } else if (meetings(e) == 0) {
                gV.found[side] = 0;
            }
        }
        mstSetMenuFlagC(2);
        gV.state = 1;
        return 0;
    case 1:
    case 2: {
        const int side = gV.state - 1;
        // An entry for another opponent is emptied, apart from its first 4 bytes, unless the menu
        // flag has become 1 since state 0 set it to 2.
        if (gV.found[side] < 0 && mstMenuFlagC() != 1 && gV.lists[side]) {
            gV.total[side] = 0;
            std::memset(gV.lists[side] + 4, 0, kOnlVersusEntry - 4);
            gV.found[side] = 0;
        }
        gV.state++;
        return 0;
    }
    case 3: {
        // The side with the larger total supplies the summary; a tie goes to side 0.
        const int src = gV.total[0] < gV.total[1] ? 1 : 0;
        gV.foundCopy[0] = gV.found[0];
        gV.foundCopy[1] = gV.found[1];
        u8* o = gV.summary;
        std::memcpy(o, gV.keys[0], 48);
        std::memcpy(o + 48, gV.keys[1], 48);
        std::memset(o + 96, 0, sizeof gV.summary - 96);
        // A side without an entry gives an empty summary tail.
        const u8* e = gV.found[src] >= 0 ? gV.lists[src] : nullptr;
        if (e) {
            // The summary is from side 0's view, so side 1's entry is read crosswise: its 5 at
            // byte 52 and 3 at byte 56 become 3 and 5. The two 44-byte blocks swap likewise.
            std::memcpy(o + 96, e + (src ? 56 : 52), 4);
            std::memcpy(o + 100, e + (src ? 52 : 56), 4);
            std::memcpy(o + 104, e + 60, 4);
            std::memcpy(o + 108, e + 64, 4);
            std::memcpy(o + 112, e + (src ? 112 : 68), 44);
            std::memcpy(o + 156, e + (src ? 68 : 112), 44);
        }
        gV.state = 0;
        return 1;
    }
    default: gV.state = 0; return 0;
    }
}
