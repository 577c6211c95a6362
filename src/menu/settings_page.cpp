/*
 * Runs a modal page of two rows, advanced by one mnSettingsPageFrame call per frame. Opening only
 * makes sure the texts are loaded or loading; a later frame builds the boxes, labels, widgets and
 * pad handlers. The handlers share the page state with the frame function: they move the row, open
 * a widget or note the wish to leave, while stepping the widget and closing the page happen in the
 * frame function. On leaving, the widgets' values are written to the sound settings block and
 * applied before anything is deleted.
 */
#include "menu/settings_page.h"

#include "console/log.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "gfx2d/text_object.h"
#include "menu/box_parts.h"
#include "menu/easy_help.h"
#include "menu/pad_events.h"
#include "menu/pull_down.h"
#include "menu/sound_settings.h"
#include "menu/sample_menu.h"
#include "runtime/file_loader.h"
#include "sound/sound_front.h"

#include <algorithm>

namespace {

constexpr int kTextsSlot = 20;   // the options' message file holds every text of the page
constexpr int kFont = 38;
constexpr int kRows = 2;
constexpr u32 kLabelMsg[kRows] = {0x60010, 0x60011};
constexpr const char* kLabelFallback[kRows] = {"Commentary", "Sound output"};
constexpr int kCommentaryValues = 4, kOutputValues = 3;
// Indexed by the list's index, which is also the value stored in the settings, so text, fallback
// and help tables must keep the same order.
constexpr u32 kCommentaryMsg[kCommentaryValues] = {0x12c003a, 0x12c0033, 0x12c0034, 0x12c0035};
constexpr const char* kCommentaryFallback[kCommentaryValues] = {"Off", "Low", "Normal", "High"};
// Indexed by the selector's index. The stored byte differs from it by mnSoundOutputSwap, so it
// must not index these tables directly.
constexpr u32 kOutputMsg[kOutputValues] = {0x60026, 0x60025, 0x6002b};
constexpr const char* kOutputFallback[kOutputValues] = {"Stereo", "Mono", "Headphones"};
constexpr u32 kCommentaryHelp[kCommentaryValues] = {0xcd000a, 0xcd0004, 0xcd0003, 0xcd0002};
constexpr u32 kOutputHelp = 0xcd000c;

// Nearer than the menu's rows (200); the list drops over the selector's row.
constexpr f32 kBoxZ = 150.0f, kLabelZ = 140.0f, kWidgetZ = 120.0f;
constexpr f32 kRowX = -200.0f, kRowW = 400.0f, kRowH = 28.0f, kRowTop = -60.0f, kRowGap = 40.0f;
constexpr f32 kWidgetX = -10.0f, kWidgetW = 180.0f, kWidgetH = 20.0f;
constexpr int kLookRow = 9;

enum State { kClosed, kLoading, kUp };
enum Open { kNone = -1, kList = 0, kSelector = 1 };

struct Page {
    State state;
    int row;
    int open;      // the widget that has the pad
    int leaving;   // TRIANGLE was pressed
    int slots[4];
    MnBoxPart box[kRows];
    TextObj* label[kRows];
    MnPullDown* list;
    MnSelector* selector;
};
Page P{};

// The fallback keeps a row readable when the message table has no such text.
const char* textOr(u32 id, const char* fallback) {
    const char* t = msgGetText(MsgId(id));
    return t ? t : fallback;
}

// The result indexes the text tables, so a stored byte out of range is pulled in: 9 becomes 3.
int commentaryOf(const u8* b) { return std::clamp<int>(b[kMnSoundByteRow1], 0, kCommentaryValues - 1); }
int outputOf(const u8* b) { return std::clamp<int>(mnSoundOutputSwap(b[kMnSoundByteRow2]), 0, kOutputValues - 1); }

void help() {
    // A negative list index is read as 0 to keep the table lookup in range.
    mnEasyHelpSetMsg(P.row == MN_SETTINGS_COMMENTARY ? kCommentaryHelp[std::max(mnPullDownGetIndex(P.list), 0)]
                                                     : kOutputHelp);
}

void showRow() {
    for (int i = 0; i < kRows; ++i) mnSampleMenuLightRow(&P.box[i], P.label[i], i == P.row);
    help();
}

// While a widget opens or is open the page leaves the pad to it: a widget
// takes the pad only once it has faded in.
int onMove(int, int bit, int, int) {
    if (P.open != kNone || P.leaving) return 1;
    const int to = std::clamp(P.row + (bit == MN_EV_UP ? -1 : 1), 0, kRows - 1);   // two rows: no wrap
    // A press against the first or last row is swallowed without sound or redraw.
    if (to == P.row) return 1;
    P.row = to;
    SD_call(kSoundMenuCursor);
    logf("settings: row %d", to);
    showRow();
    return 1;
}

int onDecide(int, int, int, int) {
    if (P.open != kNone || P.leaving) return 1;
    const bool list = P.row == MN_SETTINGS_COMMENTARY;
    // If the widget does not open, open stays kNone, the page keeps the pad and the next CROSS
    // tries again.
    if ((list ? mnPullDownOpen(P.list) : mnSelectorOpen(P.selector)) != 1) return 1;
    P.open = list ? kList : kSelector;
    logf("settings: %s opened", list ? "the commentary list" : "the sound output selector");
    return 1;
}

// Only notes the wish to leave. The closing is left to the frame function, because tearDown
// deletes the pad handlers, this one included.
int onLeave(int, int, int, int) {
    if (P.open != kNone) return 1;
    P.leaving = 1;
    return 1;
}

void build() {
    const u8* b = mnSoundSetBlock();
    MnListItemDesc comm[kCommentaryValues], out[kOutputValues];
    for (int i = 0; i < kCommentaryValues; ++i) comm[i] = {1, 0, -1, textOr(kCommentaryMsg[i], kCommentaryFallback[i])};
    for (int i = 0; i < kOutputValues; ++i) out[i] = {1, 0, -1, textOr(kOutputMsg[i], kOutputFallback[i])};
    for (int i = 0; i < kRows; ++i) {
        // Row tops are 40 apart: -60 for the commentary and -20 for the sound output.
        const f32 y = kRowTop + kRowGap * f32(i);
        mnBoxCreate(&P.box[i], 1, kLookRow);
        const f32 r[4] = {kRowX, y, kRowW, kRowH};
        mnBoxSetRect(&P.box[i], r);
        mnBoxSetZ(&P.box[i], kBoxZ);
        // Centres the label as if it were 14 high: (28 - 14) / 2 = 7, so the first label starts at
        // -53.
        const f32 pos[3] = {kRowX + 16.0f, y + (kRowH - 14.0f) / 2.0f, 0.0f};
        P.label[i] = txtNewAuto(kFont, pos, textOr(kLabelMsg[i], kLabelFallback[i]));
        txtSetDepth(P.label[i], kLabelZ);
    }
    // Centres a widget 20 high in a row 28 high: 4 below the row's top, which gives -56 for the
    // list and -16 for the selector.
    const f32 wy = (kRowH - kWidgetH) / 2.0f;
    const f32 lr[4] = {kWidgetX, kRowTop + wy, kWidgetW, kWidgetH};
    const f32 sr[4] = {kWidgetX, kRowTop + kRowGap + wy, kWidgetW, kWidgetH};
    P.list = mnPullDownCreate(comm, lr, kCommentaryValues, commentaryOf(b));
    P.selector = mnSelectorCreate(out, sr, kOutputValues, outputOf(b), 1);
    mnPullDownSetZ(P.list, kWidgetZ);
    mnSelectorSetZ(P.selector, kWidgetZ);
    if (P.selector) P.selector->openMode = 0;   // the cursor rings the value while LEFT and RIGHT step it
    // Modal: the menu's handlers wait under the page's own.
    mnPadEvLockAll();
    // Registered after the lock, so that it holds back the menu's handlers and not these four.
    P.slots[0] = mnPadEvSetDecoded(0, MN_EV_UP, MN_PADEV_PRESSED, onMove);
    P.slots[1] = mnPadEvSetDecoded(0, MN_EV_DOWN, MN_PADEV_PRESSED, onMove);
    P.slots[2] = mnPadEvSetDecoded(0, MN_EV_CROSS, MN_PADEV_PRESSED, onDecide);
    P.slots[3] = mnPadEvSetDecoded(0, MN_EV_TRIANGLE, MN_PADEV_PRESSED, onLeave);
    P.state = kUp;
    logf("settings: open: commentary %d, sound output %d", mnPullDownGetIndex(P.list), mnSelectorGetIndex(P.selector));
    showRow();
}

void tearDown() {
    mnPullDownDelete(P.list);
    mnSelectorDelete(P.selector);
    for (int i = 0; i < kRows; ++i) {
        mnBoxDelete(&P.box[i]);
        txtFree(P.label[i]);
    }
    // The page's handlers go before the unlock, so only the menu's are left to wake up.
    for (int s : P.slots) mnPadEvDelete(s);
    mnPadEvUnlockAll();
    // Also returns the state to kClosed, which lets the page be opened again.
    P = Page{};
}

void keep() {
    if (!P.list || !P.selector) return;   // a page built without its widgets has nothing to keep
    u8* b = mnSoundSetBlock();
    b[kMnSoundByteRow1] = u8(mnPullDownGetIndex(P.list));
    // The same swap serves for reading and writing, so it has to be its own inverse for the values
    // 0 to 2.
    b[kMnSoundByteRow2] = u8(mnSoundOutputSwap(mnSelectorGetIndex(P.selector)));
    // Applies what is in the block, so both bytes must be written first.
    mnSoundSetApply();
    logf("settings: kept: commentary %d, sound output %d (stored %d)", b[kMnSoundByteRow1],
         mnSelectorGetIndex(P.selector), b[kMnSoundByteRow2]);
}

// The widget that has the pad: its step, and what it left once it closes.
void stepOpen() {
    if (P.open == kList) {
        // Any result but 1 means the widget is still busy. Open then stays set, which keeps the
        // page's own handlers idle.
        if (mnPullDownStep(P.list) != 1) return;
        const int i = mnPullDownGetIndex(P.list);
        logf("settings: commentary %d (%s)", i, textOr(kCommentaryMsg[i], kCommentaryFallback[i]));
    } else if (P.open == kSelector) {
        if (mnSelectorStep(P.selector) != 1) return;
        const int i = mnSelectorGetIndex(P.selector);
        logf("settings: sound output %d (%s)", i, textOr(kOutputMsg[i], kOutputFallback[i]));
    } else {
        return;
    }
    P.open = kNone;
    // The list's value may have changed, and the commentary help text depends on it.
    help();
}

}  // namespace

int mnSettingsPageOpen() {
    if (P.state != kClosed) return 0;
    P = Page{};
    // A cleared Page reads as if the list were open, since kList is 0, and its slots hold 0
    // instead of the unused mark -1. Both are corrected before any frame runs.
    P.open = kNone;
    for (int& s : P.slots) s = -1;
    const u32 file = langFileId(kTextsSlot);
    if (!msgFindTable(file)) msgLoad(file, nullptr);
    P.state = kLoading;
    return 1;
}

int mnSettingsPageFrame() {
    switch (P.state) {
    case kClosed: return 0;
    case kLoading:
        // Waits until no file load at all is outstanding, not just the page's own. Without this
        // the labels could be built from the fallbacks.
        if (!fileAllDone()) return 0;
        build();
        return 0;
    case kUp:
        stepOpen();
        // Leaving and an open widget exclude each other, as each handler checks for the other, so
        // the values kept here are settled.
        if (!P.leaving) return 0;
        // Must come before tearDown, which deletes the widgets the values are read from.
        keep();
        tearDown();
        logf("settings: closed");
        return 1;
    }
    return 0;
}

int mnSettingsPageIsOpen() { return P.state != kClosed ? 1 : 0; }

void mnSettingsPageClose() {
    // While loading, nothing has been built yet, so clearing the page is enough. A load already
    // started is not cancelled.
    if (P.state == kUp) tearDown();
    P = Page{};
}

// Drops the pointers without deleting anything; a page that is up needs mnSettingsPageClose.
void mnSettingsPageForget() { P = Page{}; }

int mnSettingsPageRow() { return P.row; }
MnPullDown* mnSettingsPageList() { return P.list; }
MnSelector* mnSettingsPageSelector() { return P.selector; }
