/*
 * Runs the options menu as two nested, polled state machines. mnOptionsStep loads the resources,
 * waits for the files and unloads again at the end; in between, mnOptionsHubStep fades in, opens
 * the sub-menu, reads input, closes it and then leaves or runs the chosen entry. After an entry
 * the hub starts again from the fade, so the menu reopens until triangle leaves it. The steps
 * share the state O, while the settings for the next opening are kept outside it and outlive a
 * reset.
 */
#include "menu/options_menu.h"

#include "console/log.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "match/match_host.h"
#include "menu/easy_help.h"
#include "menu/screen_transition.h"
#include "menu/sound_settings.h"
#include "menu/sub_menu.h"
#include "overlays/game/area9_options.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/language.h"
#include "runtime/pad.h"
#include "screens/misc/pause_request_pad.h"
#include "screens/setup/setup_services.h"
#include "screens/setup/transition_picture.h"
#include "screens/setup/value_list.h"
#include "sound/sound_front.h"

#include <algorithm>
#include <iterator>

namespace {

MnOptionsState O{};

constexpr int kEntries = 5;
constexpr u32 kSetupTexts[kEntries] = {0x30012, 0x50000, 0x60001, 0x3280000, 0x90000};
constexpr u32 kMatchTexts[kEntries] = {0xc0076, 0xc001a, 0xc001b, 0xc007d, 0xc0077};
constexpr u32 kMatchTitle = 0x440000;
constexpr u32 kHelp[kEntries] = {0xc80019, 0xc8001b, 0xc8001e, 0xcd0011, 0};
constexpr u32 kLayouts[3] = {kMstKeyLayout, kMstSoundLayout, kMstScreenPosLayout};

bool inMatch() { return (O.flags & MN_OPT_IN_MATCH) != 0; }
bool paused() { return inMatch() && mchGetPauseState() == 1; }
// The count matters as well as the flag bit: with four entries, bit 4 can be set (it is in 55)
// though no entry 4 is shown.
bool enabled(int entry) { return entry >= 0 && entry < O.count && (O.flags >> entry & 1); }

// The next enabled entry from `from` in direction dir (wrapping); `from`
// itself when none other is.
int stepEntry(int from, int dir) {
    int at = from;
    for (int n = 0; n < O.count; ++n) {
        // Adding the count keeps the remainder from going negative: up from 0 of 5 gives (0 - 1 +
        // 5) % 5 = 4. With flags 55, down from 2 skips the disabled 3 and gives 4, or wraps to 0
        // when there are four entries.
        at = (at + dir + O.count) % O.count;
        if (enabled(at)) return at;
    }
    return from;
}

void restorePad() {
    if (!O.padSaved) return;
    mstInputPad() = O.savedPad;
    O.padSaved = 0;
}

void loadResources(const s32* heaps) {
    const s32 h[2] = {heaps ? heaps[0] : 1, heaps ? heaps[1] : 1};
    // Cleared before the early return, so in the main menu unloadResources releases nothing.
    // Elsewhere a mark is set just for what was not already loaded.
    for (u8& l : O.loadedHere) l = 0;
    if (flowGetMode(0) == FLOW_MAIN_MENU) return;   // the main menu keeps its own
    const u32 msg = langFileId(int(kMstOptionsMsgSlot)), tex = langTexFileId(int(kMstOptionsTexSlot));
    if (!msgFindTable(msg)) {
        msgLoad(msg, h);
        O.loadedHere[0] = 1;
    }
    if (!txhFileFind(tex)) {
        txhFileLoadHeaps(tex, h);
        O.loadedHere[1] = 1;
    }
    const LayoutHeaps lh{h[0], h[1]};
    for (int i = 0; i < 3; ++i)
        if (!lytFind(kLayouts[i])) {
            lytLoad(kLayouts[i], &lh);
            O.loadedHere[2 + i] = 1;
        }
}

void unloadResources() {
    if (O.loadedHere[0]) msgUnload(langFileId(int(kMstOptionsMsgSlot)));
    if (O.loadedHere[1]) txhFileUnload(langTexFileId(int(kMstOptionsTexSlot)));
    for (int i = 0; i < 3; ++i)
        if (O.loadedHere[2 + i]) lytUnload(kLayouts[i]);
    for (u8& l : O.loadedHere) l = 0;
}

// Leaves hubStep, resStep and loadedHere alone: mnOptionsStep still has to unload after the hub
// ends and needs those marks.
void clearMenu() {
    O.flags = 0;
    O.menu = nullptr;
    O.entry = 0;
    O.result = 0;
    O.count = 0;
    O.savedPad = 0;
    O.padSaved = 0;
}

s32 gNextFlags = 0;
u32 gEntry0Msg = 0;

}  // namespace

int mnOptionsStep(const s32* heaps, s32 a, s32, s32 b) {
    switch (O.resStep) {
    case 0:
        loadResources(heaps);
        O.resStep = 1;
        return 0;
    case 1:
        if (fileAllDone()) O.resStep = 2;
        return 0;
    case 2:
        // The hub returns 1 when the menu is left, not after a chosen entry, so the resources stay
        // loaded while entries run.
        if (mnOptionsHubStep(151, a, 0, b) == 1) O.resStep = 3;
        return 0;
    default:
        unloadResources();
        O.resStep = 0;
        return 1;
    }
}

int mnOptionsHubStep(s32 a, s32 b, s32 c, s32 d) {
    switch (O.hubStep) {
    case 0:
        if (mnTransFadeIn() == 1) O.hubStep = 1;
        return 0;
    case 1:
        mnOptionsOpen(gNextFlags);
        O.hubStep = 2;
        return 0;
    case 2:
        if (mnOptionsInput()) O.hubStep = 3;
        return 0;
    case 3:
        O.menu = mnSubMenuCloseOne(O.menu);
        // Reads the flags, so it must come before clearMenu. The pad is also put back before an
        // entry runs; reopening in a paused match swaps it again.
        if (paused()) restorePad();
        O.hubStep = O.result == 1 ? 4 : 5;
        return 0;
    case 4:
        if ((O.flags & MN_OPT_HEADER) && mnTransFadeOut(mstTransPicId()) != 1) return 0;
        if (O.flags & MN_OPT_HEADER) mstLeaveToMenu();
        clearMenu();
        O.hubStep = 0;
        return 1;
    default:
        // Polled until the entry's step returns nonzero. O.entry is kept, so the reopened menu has
        // its cursor on the same entry.
        if (mnOptionsRunEntry(a, b, c, d) != 0) O.hubStep = 0;
        return 0;
    }
}

int mnOptionsOpen(s32 flags) {
    O.flags = flags == 0 ? kMnOptionsDefaultFlags : flags;
    O.count = rtbLangListCount(0) > 1 || rtbLangListCount(1) > 1 ? 5 : 4;
    s32 disabled[kEntries] = {};
    for (int i = 0; i < O.count; ++i) disabled[i] = (O.flags >> i & 1) ? 0 : 1;
    O.menu = mnSubMenuSetWork(nullptr);
    const bool match = inMatch();
    u32 setupTexts[kEntries];
    std::copy(std::begin(kSetupTexts), std::end(kSetupTexts), setupTexts);
    if (gEntry0Msg) setupTexts[0] = gEntry0Msg;
    mnSubMenuSetItemMsgs(O.menu, match ? kMatchTitle : kMnOptionsTitleMsg, -1, match ? kMatchTexts : setupTexts,
                         O.count);
    if (match) mnSubMenuSetLayer(O.menu, 3);
    mnSubMenuSetDisabled(O.menu, disabled);
    // The kept entry may be gone or disabled by now: entry 4 with flags 55 and four entries is
    // clamped to 3, which is disabled, and stepEntry moves on to 0.
    O.entry = std::clamp(O.entry, 0, O.count - 1);
    if (!enabled(O.entry)) O.entry = stepEntry(O.entry, 1);
    mnSubMenuSetCursor(O.menu, O.entry);
    if (O.flags & MN_OPT_HEADER) mstHeaderSet(s32(kMnOptionsHeaderMsg));
    if (O.flags & MN_OPT_HEADER_B) mstHeaderSet(s32(kMnOptionsTitleMsg));
    if (paused()) {
        // Saved before the overwrite below; restorePad has to run before another opening, or the
        // original pad is lost.
        O.savedPad = mstInputPad();
        O.padSaved = 1;
        mstInputPad() = pauseRequestPad();
    }
    O.result = 0;
    logf("options: menu open, %d entries, flags %d, entry %d", O.count, O.flags, O.entry);
    return 1;
}

int mnOptionsInput() {
    const int pad = mstInputPad();
    const u32 pressed = padGetPressed(pad), moved = pressed | padGetRepeat(pad);
    if (flowGetMode(0) == FLOW_MAIN_MENU && O.entry >= 0 && O.entry < kEntries && kHelp[O.entry])
        mnEasyHelpSetMsg(kHelp[O.entry]);
    // Cross is tested first and wins over triangle in the same call; either one ends the call
    // before any cursor move.
    if (pressed & PAD_CROSS) {
        O.result = 2;
        SD_call(kSoundMenuDecide);
        logf("options: entry %d chosen", O.entry);
        return 1;
    }
    if (pressed & PAD_TRIANGLE) {
        O.result = 1;
        SD_call(kSoundMenuCancel);
        logf("options: left");
        return 1;
    }
    if (moved & (PAD_UP | PAD_DOWN)) {
        const int to = stepEntry(O.entry, moved & PAD_UP ? -1 : 1);
        if (to != O.entry) {
            O.entry = to;
            mnSubMenuSetCursor(O.menu, to);
            SD_call(kSoundMenuCursor);
        }
    }
    return 0;
}

// Nonzero tells the hub to reopen the menu. Entry 0 gives 0, so the hub stays in its last step
// until something like mnOptionsAbandon resets it.
int mnOptionsRunEntry(s32 a, s32 b, s32 c, s32 d) {
    if (inMatch()) {
        switch (O.entry) {
        case 1: return a9oOptionsEntry1(a, b, c, d);
        case 2: return a9oOptionsEntry2(a, b, c, d);
        case 3: return a9oOptionsEntry3(a, b, c, d);
        case 4: return 1;
        default: return 0;
        }
    }
    switch (O.entry) {
    case 1: return mstOptionsScreenStep();
    case 2: return mnSoundSetStep(a);
    case 3:
    case 4: return 1;
    default: return 0;
    }
}

// An opening does not use the value up: it applies again each time the menu reopens, until it is
// set anew.
void mnOptionsSetFlags(s32 flags) { gNextFlags = flags; }
void mnOptionsSetEntry0Msg(u32 msg) { gEntry0Msg = msg; }

// The pad and resources are put back from marks in O, so O is reset after them. Unlike clearMenu,
// this also returns both step counters to 0.
void mnOptionsAbandon() {
    if (O.menu) mnSubMenuCloseOne(O.menu);
    restorePad();
    unloadResources();
    const s32 entry = O.entry;
    O = MnOptionsState{};
    O.entry = entry;   // the menu opens on the entry chosen last
}

const MnOptionsState& mnOptionsState() { return O; }
