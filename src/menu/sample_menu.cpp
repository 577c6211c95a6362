#include "menu/sample_menu.h"

#include "console/log.h"
#include "gfx2d/text_object.h"
#include "gfx2d/texture_handle.h"
#include "menu/box_parts.h"
#include "menu/button_guide.h"
#include "menu/easy_help.h"
#include "menu/header.h"
#include "menu/menu_resources.h"
#include "menu/pad_events.h"
#include "menu/ui_colour.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"

#include <algorithm>

namespace {

constexpr f32 kRowX = -120.0f, kRowY = -40.0f, kRowW = 240.0f, kRowH = 30.0f, kRowGap = 40.0f;
constexpr f32 kDepth = 200.0f;
constexpr int kMenuFont = 38;   // the standard menu alias
constexpr int kLookRow = 9, kLookChosen = 10;

struct SampleMenu {
    int open;
    int count;
    int cursor;
    int decided;
    int cancelled;
    int enabled;
    MnBoxPart box[kMnSampleRows];
    TextObj* text[kMnSampleRows];
    int slots[4];
};
SampleMenu gMenu{};
int gTexRequested = 0;
int gListStarted = 0;
constexpr MnResEntry kScreenList[1] = {{MN_RES_LAYOUT, kMnHeaderLayout, 2, {}}};
constexpr u32 kTitleMsg = 0x7a0001;
constexpr u32 kHelpMsgs[kMnSampleRows] = {0x7a0004, 0x7a0005, 0x7a000b};   // one help line per row
constexpr u32 kMenuTexFile = 0x10F10;   // the disc's menu texture file: its textures are made by id on demand

void showCursor() {
    mnEasyHelpSetMsg(kHelpMsgs[gMenu.cursor]);
    for (int i = 0; i < gMenu.count; ++i) {
        const bool on = i == gMenu.cursor;
        u8 c[4];
        mnUiColorGet(on ? 8 : 4, c);
        mnBoxSetLook(&gMenu.box[i], on ? kLookChosen : kLookRow);
        mnBoxSetColor(&gMenu.box[i], c);
        mnUiColorGet(0, c);
        txtSetColor(gMenu.text[i], c);
    }
}

int onMove(int pad, int bit, int, int) {
    (void)pad;
    if (!gMenu.enabled) return 0;
    const int to = std::clamp(gMenu.cursor + (bit == MN_EV_UP ? -1 : 1), 0, gMenu.count - 1);
    if (to != gMenu.cursor) {
        gMenu.cursor = to;
        logf("menu: row %d chosen", to);
        showCursor();
    }
    return 1;
}

int onDecide(int, int, int, int) {
    if (!gMenu.enabled) return 0;
    gMenu.decided = gMenu.cursor;
    logf("menu: row %d decided", gMenu.cursor);
    return 1;
}

int onCancel(int, int, int, int) {
    if (!gMenu.enabled) return 0;
    gMenu.cancelled = 1;
    logf("menu: cancel");
    return 1;
}

}  // namespace

int mnSampleMenuPrepare() {
    if (!gListStarted) {
        gListStarted = 1;
        mnResListStart(kScreenList, 1);
    }
    if (!mnResListPoll(kScreenList, 1)) return 0;
    if (txhFind(kMnBoxTexture)) return 1;
    if (!gTexRequested) {
        gTexRequested = 1;
        if (!txhFileFind(kMenuTexFile)) txhFileLoadHeaps(kMenuTexFile, nullptr);
        return 0;
    }
    if (!fileAllDone()) return 0;
    if (!txhFileCreateOne(txhFileFind(kMenuTexFile), kMnBoxTexture, memGetCurrentHeap()))
        logf("menu: the menu parts texture %u is missing; boxes draw untextured", unsigned(kMnBoxTexture));
    return 1;
}

void mnSampleMenuOpen(const char* const* rows, int count, int cursor) {
    if (gMenu.open) return;
    gMenu = SampleMenu{};
    gMenu.count = std::clamp(count, 1, kMnSampleRows);
    gMenu.cursor = std::clamp(cursor, 0, gMenu.count - 1);
    gMenu.decided = -1;
    gMenu.enabled = 1;
    for (int i = 0; i < gMenu.count; ++i) {
        const f32 y = kRowY + f32(i) * kRowGap;
        mnBoxCreate(&gMenu.box[i], 1, kLookRow);
        const f32 r[4] = {kRowX, y, kRowW, kRowH};
        mnBoxSetRect(&gMenu.box[i], r);
        mnBoxSetZ(&gMenu.box[i], kDepth + 10.0f);
        const f32 pos[3] = {kRowX + 16.0f, y + 7.0f, 0.0f};
        gMenu.text[i] = txtNewAuto(kMenuFont, pos, rows && rows[i] ? rows[i] : "");
        txtSetDepth(gMenu.text[i], kDepth);
    }
    gMenu.slots[0] = mnPadEvSetDecoded(0, MN_EV_UP, MN_PADEV_PRESSED, onMove);
    gMenu.slots[1] = mnPadEvSetDecoded(0, MN_EV_DOWN, MN_PADEV_PRESSED, onMove);
    gMenu.slots[2] = mnPadEvSetDecoded(0, MN_EV_CROSS, MN_PADEV_PRESSED, onDecide);
    gMenu.slots[3] = mnPadEvSetDecoded(0, MN_EV_CIRCLE, MN_PADEV_PRESSED, onCancel);
    mnHeaderSetBasis(0, s32(kTitleMsg), 1);
    const MnBtnGuideEntry guide[2] = {{5, 0x7a0006}, {6, 0x7a0007}};   // decide, back
    mnBtnGuideSet(guide, 2);
    gMenu.open = 1;
    logf("menu: sample menu open, %d rows", gMenu.count);
    showCursor();
}

void mnSampleMenuClose() {
    if (!gMenu.open) return;
    for (int s : gMenu.slots) mnPadEvDelete(s);
    mnHeaderDelete();
    mnEasyHelpSetText(nullptr);
    mnBtnGuideReset();
    for (int i = 0; i < gMenu.count; ++i) {
        mnBoxDelete(&gMenu.box[i]);
        txtFree(gMenu.text[i]);
    }
    gMenu = SampleMenu{};
}

int mnSampleMenuIsOpen() { return gMenu.open; }
int mnSampleMenuCursor() { return gMenu.cursor; }
void mnSampleMenuSetEnabled(int on) { gMenu.enabled = on ? 1 : 0; }

int mnSampleMenuTakeDecided() {
    const int d = gMenu.open ? gMenu.decided : -1;
    gMenu.decided = -1;
    return d;
}

int mnSampleMenuTakeCancelled() {
    const int c = gMenu.cancelled;
    gMenu.cancelled = 0;
    return c;
}

void mnSampleMenuForget() {
    gMenu = SampleMenu{};
    gTexRequested = 0;
    gListStarted = 0;
}
