// The formation screen's advice page in its two forms: one proposes at once,
// the other lets the user set the options and ask for a proposal.
#include "screens/setup/formation_advice.h"

#include "overlays/formation/formation_advice_entries.h"
#include "runtime/game_work.h"
#include "sound/sound_front.h"

#include <cstring>

namespace {

enum : u32 { kMsgLeave = 0x10C0012, kMsgApply = 0x11D0014, kMsgProposed = 0x11D0015, kMsgListHelp = 0x42001C };
enum : u32 { kSoundLeave = 0x8C008001, kSoundApply = 0x8C028000 };
constexpr int kListRows = 19;

// A partner with an empty squad counts as no partner.
FmaSideData* otherData(FmaWork* w) {
    FmaWork* o = w->other.get();
    return o && o->data.squadCount ? &o->data : nullptr;
}

void rowAgain(FmaWork* w) { fmoItemSetValue(w->list, fmoCursorKind(w->widget)); }

void setUp(FmaWork* w) {
    fmoListSetUp(w->widget, kListRows);
    const int flow = fmoFlowKind();
    fmoOptSetMode(w->list, w->side, flow == 1 || flow == 2 ? 1 : 0);
}

void saveCopy(FmaWork* w) { std::memcpy(w->copy, &w->data.formationIndex, kFmaCopySize); }

// fmaApply has to run first: it fills the messages and writes the working copy that the preview
// then reads.
void applyAndShow(FmaWork* w, const u8* options) {
    u32 messages[kFmaOptions];
    fmaApply(w, options, messages);
    fmoOptMessages(w->list, w->data.sideKind, messages);
    fmoOptPreview(w->list, &w->data, otherData(w), w->copy);
}

// The side data with the working copy over it, for the formation view.
void showCopy(FmaWork* w) {
    // A local record takes the members from the side's data and everything from the formation
    // index on from the copy, so showing it changes neither.
    FmaSideData shown = w->data;
    std::memcpy(&shown.formationIndex, w->copy, kFmaCopySize);
    fmoShowSide(w, &shown);
}

void openWindow(FmaWork* w, u32 sound, u32 text) {
    SD_call(sound);
    fmoWinOpen(w->window, text == kMsgApply ? 4 : 3, 3, w->side, text);
}

// The option list: answers the next state, or -1 to stay.
int listStep(FmaWork* w, int applyState, int leaveState) {
    // The frame is updated even while the list is busy; only the input below waits for it.
    fmoOptFrame(w->list, &w->data, otherData(w), w->copy, fmoCursorKind(w->widget));
    if (fmoListBusy(w->widget)) return -1;
    switch (fmoOptStep(w->list, w->pad)) {
    case 6: fmaShowMode(w); rowAgain(w); return -1;
    case 4: rowAgain(w); return -1;
    case 0:
        fmoOptModeStep(w->list, w->pad);
        // The list cursor moves only in mode 0, and its row value is set again when the list step
        // answers 3.
        if (fmoOptMode(w->list) == 0 && fmoListStep(w->widget, w->pad) == 3) rowAgain(w);
        return -1;
    case 1: openWindow(w, kSoundLeave, kMsgLeave); return leaveState;
    case 2: openWindow(w, kSoundApply, kMsgApply); return applyState;
    default: return -1;
    }
}

// A confirmation: 1 first choice, 0 cancel or second choice, -1 still open.
int confirm(FmaWork* w) {
    const int r = fmoWinStep(w->window, w->pad);
    if (r != 1 && r != 2) return -1;
    // Only a result of 2 with choice 0 counts as a yes. A result of 1 closes the window as a no,
    // whatever the choice is.
    const int first = r == 2 && fmoWinChoice() == 0;
    fmoItemRefresh(w->window);
    return first;
}

// A yes moves the working copy into the side's data and ends the page. A no returns to the given
// state and keeps the copy, so the user can go on from there.
int applyConfirm(FmaWork* w, int back) {
    const int c = confirm(w);
    if (c < 0) return 0;
    if (c == 0) {
        w->pageState = u8(back);
        return 0;
    }
    std::memcpy(&w->data.formationIndex, w->copy, kFmaCopySize);
    fmoSideChanged(w);
    return kFmaPageDone;
}

void close(FmaWork* w) {
    fmoListRelease(w);
    fmoShowSide(w, &w->data);
}

}  // namespace

void fmaPropose(FmaWork* w, u8* options) {
    if (!w || !options) return;
    std::memcpy(options, fmoOptValues(w->list), kFmaOptions);
    // The match proposal needs the first formation. If the advice is locked, it also needs the
    // exchange check to hold and the side not to be 0.
    const bool match = w->data.formationIndex == 0 && (fmoAdviceLocked() == 0 || (fmoExchangeCheck() && w->side != 0));
    if (match)
        fmaProposeMatch(w, options);
    else
        fmaProposeSquad(w, options);
}

void fmaOfferedOptions(FmaWork* w) {
    if (!w) return;
    // Both ends are included, so 10 to 12 clears three options.
    auto drop = [w](int from, int to) {
        for (int n = from; n <= to; ++n) fmoFlagClear(w->list, n, 0);
    };
    if (fmoAdviceLocked()) drop(10, 12);
    const bool later = w->data.formationIndex != 0;
    // A later formation loses options 8-13. With the first formation, flow kind 8 takes away 9-13
    // and leaves 8.
    if (later || fmoFlowKind() == 8) drop(later ? 8 : 9, 13);
    if (fmoExchangeOffered() == 0) drop(7, 7);
    if (fmoExchangeCheck()) {
        drop(13, 13);
        if (w->side == 1) drop(8, 9);
    }
}

void fmaShowMode(FmaWork* w) {
    if (!w) return;
    const int mode = fmoOptMode(w->list);
    if (mode == 0) {
        fmoListShow(w->widget, kMsgListHelp);
        fmoPreviewShow(w->list, 0, 0);
    } else {
        fmoListShow(w->widget, 0);
        fmoPreviewShow(w->list, 1, mode == 1);
    }
}

// Opening proposes and applies to the copy at once. State 0 is then the option list, 1 confirms
// applying and 2 confirms leaving; a call answers 0 until the page is decided.
int fmaPageStep(FmaWork* w, int kind) {
    if (!w) return 0;
    switch (kind) {
    case 0: {
        setUp(w);
        fmaOfferedOptions(w);
        saveCopy(w);
        u8 o[kFmaOptions];
        fmaPropose(w, o);
        // The stored setting replaces the proposed one, so opening the page doesn't change option
        // 13 by itself.
        if (fmoOptOffered(w->list, 13)) o[13] = w->data.option13;
        fmoOptSet(w->list, o);
        applyAndShow(w, o);
        fmaShowMode(w);
        rowAgain(w);
        w->pageState = 0;
        return 0;
    }
    case 2: close(w); return 0;
    default: break;
    }
    switch (w->pageState) {
    case 0:
        if (const int next = listStep(w, 1, 2); next >= 0) w->pageState = u8(next);
        return 0;
    case 1: return applyConfirm(w, 0);
    case 2: {
        const int c = confirm(w);
        if (c < 0) {
            // The option list is still stepped behind the open window, but only its answers 4 and
            // 6 have an effect here.
            const int a = fmoOptStep(w->list, w->pad);
            if (a == 6) fmaShowMode(w);
            if (a == 6 || a == 4) rowAgain(w);
            return 0;
        }
        // Leaving ends the page without taking over the copy.
        if (c == 1) return kFmaPageDone;
        w->pageState = 0;
        return 0;
    }
    default: w->pageState = 0; return 0;
    }
}

// Opening leaves the options to the user. State 0 sets them, 1 lists the result, 2 shows the
// proposal's notice, 3 confirms applying and 4 confirms leaving the result.
int fmaPageStepB(FmaWork* w, int kind) {
    if (!w) return 0;
    switch (kind) {
    case 0:
        setUp(w);
        fmoOptReset(w->list);
        fmaOfferedOptions(w);
        fmoOptHide(w->list);
        saveCopy(w);
        fmoOptGive(w->list, fmaFormation(&w->data, w->data.formationIndex)[0], w->data.option13);
        fmoOptSet(w->list, nullptr);
        w->pageState = 0;
        return 0;
    case 2:
        if (w->data.formationIndex != 0) fmaOfferedOptions(w);
        close(w);
        return 0;
    default: break;
    }
    switch (w->pageState) {
    case 0:
        switch (fmoOptStepB(w->list, w->pad, w->data.formationIndex == 0)) {
        // Ends the page from the option setting, with the side's data unchanged.
        case 1: fmoListRelease(w); return kFmaPageDone;
        case 2: {
            u8 o[kFmaOptions];
            std::memcpy(o, fmoOptValues(w->list), kFmaOptions);
            applyAndShow(w, o);
            showCopy(w);
            fmoSlotApply(w->widget, 0, 0, 0);
            fmoItemSetValue(w->list, 0);
            w->pageState = 1;
            return 0;
        }
        case 6: {
            u8 o[kFmaOptions];
            // The proposal only fills in the options; nothing is applied until the user asks for
            // it in state 0.
            fmaPropose(w, o);
            fmoOptSet(w->list, o);
            fmoWinOpen(w->window, 3, 3, w->side, kMsgProposed);
            // Half of the logic frame rate: a rate of 60 gives 30.
            fmoWinSetTime(w->window, gwbGet()->logicFrameRate / 2);
            w->pageState = 2;
            return 0;
        }
        default: return 0;
        }
    case 1:
        if (const int next = listStep(w, 3, 4); next >= 0) w->pageState = u8(next);
        return 0;
    case 2:
        if (fmoWinStep(w->window, w->pad) == 2) {
            fmoItemRefresh(w->window);
            w->pageState = 0;
        }
        return 0;
    // A no goes back to the result list in state 1, not to the option setting.
    case 3: return applyConfirm(w, 1);
    case 4: {
        const int c = confirm(w);
        if (c < 0) return 0;
        if (c == 0) {
            w->pageState = 1;
            return 0;
        }
        // Leaving the result doesn't close the page: the options are reset, the view returns to
        // the side's own data and state 0 starts over.
        fmoOptReset(w->list);
        fmaOfferedOptions(w);
        fmoShowSide(w, &w->data);
        w->pageState = 0;
        return 0;
    }
    default: w->pageState = 0; return 0;
    }
}

int fmaAlwaysOne() { return 1; }
int fmaAlwaysOneB() { return 1; }
int fmaNever() { return 0; }
