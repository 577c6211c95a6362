/*
 * Runs a framed help window whose text scrolls, and a popup built on it. New content goes into a
 * back page, is laid out when the window next opens, and comes to the front when the opening
 * animation ends. mnScrollHelpSetSub makes the popup's window, locks the pads, registers its own
 * handlers and hooks a task. That task steps the window until it is closed, and
 * mnScrollHelpTaskEnd then releases the window, the pads and the button guide.
 */
#include "menu/help_window.h"

#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/widget.h"
#include "menu/button_guide.h"
#include "menu/easy_help.h"
#include "menu/menu_task.h"
#include "menu/pad_events.h"
#include "menu/ui_colour.h"
#include "runtime/heap.h"
#include "sound/sound_front.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kFont = 38;
constexpr f32 kRow = 22.0f;
constexpr f32 kFrameZ = 1025.0f, kGroupZ = 1023.0f;
constexpr f32 kRect[4] = {-186, -103, 372, 206};

// The front page is the one shown; new content is built in the back page until swapPages flips
// front.
MnHelpWinPage& frontOf(MnHelpWin* w) { return w->pages[w->front & 1]; }
MnHelpWinPage& backOf(MnHelpWin* w) { return w->pages[(w->front & 1) ^ 1]; }

void freePage(MnHelpWin* w, MnHelpWinPage& p) {
    for (int i = 0; i < p.count; ++i) mnMsgItemFree(&p.items[i], w->itemSprites);
    if (p.items) memFree(p.items);
    p.items = nullptr;
    p.count = 0;
}

// A fresh back page of n empty items; false when the array cannot be had.
bool newPage(MnHelpWin* w, int n) {
    MnHelpWinPage& p = backOf(w);
    freePage(w, p);
    n = std::max(n, 0);
    if (n == 0) return true;
    p.items = static_cast<MnMsgItem*>(memCallocAny(u32(n), sizeof(MnMsgItem)));
    if (!p.items) return false;
    // Set only once the array exists, so loops over the page do not meet a null array.
    p.count = n;
    return true;
}

// How far the text can scroll: content 300 in an inner height of 180 gives 120. Zero or less means
// that it all fits.
f32 scrollRange(const MnHelpWin* w) { return mnWinFrameGetContentH(&w->frame) - mnWinFrameGetInnerH(&w->frame); }

void clipItems(MnHelpWin* w, MnHelpWinPage& p) {
    const f32 top = w->position, bottom = w->position + mnWinFrameGetInnerH(&w->frame);
    for (int i = 0; i < p.count; ++i) mnMsgItemClipY(&p.items[i], top, bottom);
}

void showItems(MnHelpWinPage& p, int on) {
    for (int i = 0; i < p.count; ++i) mnMsgItemSetVisible(&p.items[i], on);
}

// The caller must free an old clip first, as the pointer is overwritten. With the frame at 1025
// the clip gets depths 1024 and 1022, either side of the text group at 1023.
void makeClip(MnHelpWin* w) {
    f32 in[4];
    mnWinFrameGetInnerRect(&w->frame, 0, in);
    const f32 z = mnWinFrameGetZ(&w->frame);
    w->clip = mnClipWinCreate(in, z - 1, z - 3);
}

// Wraps the items to the frame's inner width, gives the frame the resulting size and goes back to
// the top. A clip and scroll bar are kept only when the text is higher than the inside of the
// frame.
void layoutPage(MnHelpWin* w, MnHelpWinPage& p) {
    f32 rel[4];
    mnWinFrameGetInnerRect(&w->frame, 1, rel);
    const f32 gr[4] = {rel[0], rel[1], 0, 0};
    wgtSetRect(w->group, gr, nullptr);
    f32 inner[2];
    mnWinFrameGetInnerSize(&w->frame, inner);
    f32 cursor[2] = {0, 0}, size[2] = {0, 0};
    mnMsgItemsLayout(p.items, p.count, cursor, size, w->font, inner[0]);
    mnWinFrameSetContentSize(&w->frame, size);
    mnWinFrameApply(&w->frame);
    mnClipWinFree(w->clip);
    w->clip = nullptr;
    w->position = w->target = 0;
    if (inner[1] < size[1]) {
        makeClip(w);
        if (!w->scrollBar) {
            w->scrollBar = wgtNewScrollBar(w->frame.frameWidget);
            wgtScrollBarSetStyle(w->scrollBar, 1);   // runs along y beside the text
            wgtSetVisible(w->scrollBar, 1);
        }
        clipItems(w, frontOf(w));
    } else if (w->scrollBar) {
        if (w->scrollBar->destroy) w->scrollBar->destroy(w->scrollBar);
        else wgtFreeNode(w->scrollBar);
        w->scrollBar = nullptr;
    }
    u8 col[4];
    mnUiColorGet(0, col);
    for (int i = 0; i < p.count; ++i)
        if (p.items[i].kind == MN_ITEM_TEXT) mnMsgItemSetColor(&p.items[i], col);
}

void placeGroup(MnHelpWin* w) {
    f32 rel[4];
    mnWinFrameGetInnerRect(&w->frame, 1, rel);
    const f32 r[4] = {w->group->rect[0], rel[1] - w->position, 0, 0};
    wgtSetRect(w->group, r, nullptr);
}

// Moves a quarter of the gap per call and jumps when under 4 remain. A scroll of 22 leaves 16.5,
// 12.4, 9.3, 7.0, 5.2 and 3.9, and the seventh call lands on the target.
void scrollStep(MnHelpWin* w) {
    const f32 d = w->target - w->position;
    if (d == 0) return;
    if (std::fabs(d) < 4.0f) w->position = w->target;
    else w->position += d / 4.0f;
    placeGroup(w);
    const f32 range = scrollRange(w);
    wgtScrollBarSetPos(w->scrollBar, range > 0 ? w->position / range : 0.0f);
    clipItems(w, frontOf(w));
}

// Run on each animation step, so the bar follows the frame's current height and alpha.
void placeBar(MnHelpWin* w) {
    if (!w->scrollBar) return;
    f32 r[4];
    mnWinFrameGetScrollBarRect(&w->frame, 1, r);
    const f32 at[4] = {r[0], r[1], 0, 0};
    wgtSetRect(w->scrollBar, at, nullptr);
    f32 track[2] = {8, w->frame.current[3] - 18};
    wgtScrollBarSetSize(w->scrollBar, 0, track);
    const f32 content = mnWinFrameGetContentH(&w->frame);
    // The thumb is the visible share of the track: with 180 of 360 visible, a track of 188 gives
    // 94. Without content it fills the track.
    f32 thumb[2] = {8, content > 0 ? track[1] * mnWinFrameGetInnerH(&w->frame) / content : track[1]};
    wgtScrollBarSetSize(w->scrollBar, 1, thumb);
    wgtScrollBarSetAlpha(w->scrollBar, u8(mnWinFrameGetAlpha(&w->frame)));
}

void swapPages(MnHelpWin* w) {
    w->front = s8(w->front ^ 1);
    showItems(frontOf(w), 1);
    showItems(backOf(w), 0);
    if (w->clip) clipItems(w, frontOf(w));
}

// ---- the scroll help popup

struct Mode {
    int closeBits[2];
    u32 openSound, closeSound;
    u32 guideMsg;
};
// What closes the popup, its sounds and its guide message, by mode. A close bit of -1 means no
// second button.
constexpr Mode kModes[3] = {
    {{MN_EV_TRIANGLE, MN_EV_SELECT}, kSoundMenuChange, kSoundMenuChange, 0x6c0076},
    {{MN_EV_CROSS, -1}, kSoundMenuDecide, kSoundMenuDecide, 0x6c0024},
    {{MN_EV_TRIANGLE, -1}, kSoundMenuDecide, kSoundMenuCancel, 0x6c0029},
};

struct ScrollHelp {
    MnHelpWin* win;
    MnTask* task;
    int pad;
    int closeRequest;
    int guidePushed;
    int presetRect, presetStyle;
    f32 rect[4];
    int style;
    int mode;
};
ScrollHelp gHelp{};

const Mode& mode() { return kModes[std::clamp(gHelp.mode, 0, 2)]; }

// Pushes a new guide, so each call needs a later mnBtnGuidePop.
void guide(int m) {
    mnBtnGuidePush();
    const MnBtnGuideEntry e{6, kModes[m].guideMsg};
    mnBtnGuideSet(&e, 1);
}

}  // namespace

MnHelpWin* mnHelpWinCreate(int) {
    auto* w = static_cast<MnHelpWin*>(memCallocAny(1, sizeof(MnHelpWin)));
    if (!w) return nullptr;
    w->font = kFont;
    mnWinFrameInit(&w->frame);
    mnWinFrameSetStyle(&w->frame, 1);
    w->group = wgtNewGroup(w->frame.root);
    // Hidden until mnHelpWinUpdate finishes the opening, so no text shows in a half-open frame.
    wgtSetVisible(w->group, 0);
    w->itemSprites = wgtNewSprites(w->group);
    wgtSpritesSetKind(w->itemSprites, SPR_TEXTURED);
    wgtSetVisible(w->itemSprites, 1);
    mnWinFrameSetZ(&w->frame, kFrameZ);
    wgtSetDepth(w->group, kGroupZ);
    mnWinFrameSetRect(&w->frame, kRect);
    return w;
}

// A window deleted while open still brings the easy help back. The items go before the frame,
// whose widgets they hang on.
void mnHelpWinDelete(MnHelpWin* w) {
    if (!w) return;
    if (w->easyHelpFaded) mnEasyHelpFadeIn();
    mnClipWinFree(w->clip);
    for (auto& p : w->pages) freePage(w, p);
    mnWinFrameDelete(&w->frame);
    memFree(w);
}

void mnHelpWinSetText(MnHelpWin* w, const MnScrollHelpData* data) {
    if (!w || !data) return;
    if (!newPage(w, data->refs ? data->count : 0)) return;
    MnHelpWinPage& p = backOf(w);
    for (int i = 0; i < p.count; ++i) {
        const MnTextRef* r = data->refs[i];
        // A skipped entry keeps its zeroed item, so item i still matches refs[i].
        if (!r || (r->kind != 1 && r->kind != 2)) continue;
        mnMsgItemInitText(&p.items[i], 3, 0x11, w->group, w->font, mnTextRefText(r));
    }
    w->dirty = 1;
}

void mnHelpWinSetEntries(MnHelpWin* w, const MnHelpWinEntries* e) {
    if (!w || !e) return;
    if (!newPage(w, e->entries ? e->count : 0)) return;
    MnHelpWinPage& p = backOf(w);
    for (int i = 0; i < p.count; ++i) mnMsgItemInitFromEntry(&p.items[i], &e->entries[i], w->group, w->itemSprites, w->font);
    w->dirty = 1;
}

// Only sets the state; the animation runs in mnHelpWinUpdate, which must be called repeatedly.
void mnHelpWinOpen(MnHelpWin* w) {
    if (w) w->state = 2;
}
void mnHelpWinOpenAlt(MnHelpWin* w) { mnHelpWinOpen(w); }
void mnHelpWinClose(MnHelpWin* w) {
    if (!w) return;
    w->state = 5;
    wgtSetVisible(w->group, 0);
}
void mnHelpWinCloseAlt(MnHelpWin* w) { mnHelpWinClose(w); }

// Text wraps to the inner width, so a new rectangle needs a new layout, done at the next opening.
void mnHelpWinSetRect(MnHelpWin* w, const f32* rect) {
    if (!w) return;
    mnWinFrameSetRect(&w->frame, rect);
    w->dirty = 1;
}
void mnHelpWinSetPlace(MnHelpWin* w, int mode) {
    if (!w) return;
    mnWinFrameSetPlace(&w->frame, mode);
    w->dirty = 1;
}
void mnHelpWinSetCollapseMode(MnHelpWin* w, int mode) {
    if (!w) return;
    mnWinFrameSetCollapseMode(&w->frame, mode);
    w->dirty = 1;
}
void mnHelpWinSetStyle(MnHelpWin* w, int style) {
    if (!w) return;
    mnWinFrameSetStyle(&w->frame, style);
    w->dirty = 1;
}

// Moves the target only; scrollStep does the motion. Returns 1 while position and target differ.
int mnHelpWinScrollUp(MnHelpWin* w) {
    if (!w || !mnWinFrameNeedsScroll(&w->frame)) return 0;
    w->target = std::max(w->target - kRow, 0.0f);
    return w->target != w->position ? 1 : 0;
}

int mnHelpWinScrollDown(MnHelpWin* w) {
    if (!w || !mnWinFrameNeedsScroll(&w->frame)) return 0;
    w->target = std::min(w->target + kRow, scrollRange(w));
    return w->target != w->position ? 1 : 0;
}

// The clip takes its depths when made, so an existing one is built again.
void mnHelpWinSetZ(MnHelpWin* w, f32 z) {
    if (!w) return;
    mnWinFrameSetZ(&w->frame, z);
    wgtSetDepth(w->group, z - 2);
    if (w->clip) {
        mnClipWinFree(w->clip);
        makeClip(w);
    }
}

// States 1 and 2 open the window, 3 is open, 4 and 5 close it and 6 is closed. Changed content is
// laid out once, on the first opening step.
void mnHelpWinUpdate(MnHelpWin* w) {
    if (!w) return;
    scrollStep(w);
    switch (w->state) {
    case 1:
    case 2: {
        if (w->dirty) {
            layoutPage(w, backOf(w));
            w->dirty = 0;
        }
        const int done = w->state == 1 ? mnWinFrameStepExpand(&w->frame) : mnWinFrameStepOpen(&w->frame);
        placeBar(w);
        if (done) {
            swapPages(w);
            wgtSetVisible(w->group, 1);
            mnWinFrameSetInstant(&w->frame, 0);
            if (!w->keepEasyHelp) {
                mnEasyHelpFadeOut();
                // Remembered so that closing or deleting undoes only a fade made here.
                w->easyHelpFaded = 1;
            }
            w->state = 3;
        }
        break;
    }
    case 4:
    case 5: {
        const int done = w->state == 4 ? mnWinFrameStepCollapse(&w->frame) : mnWinFrameStepClose(&w->frame);
        placeBar(w);
        if (done) {
            // Puts the page just shown at the back, where the next opening takes its page from, so
            // the same text can be reopened without a refill.
            swapPages(w);
            if (w->easyHelpFaded) {
                mnEasyHelpFadeIn();
                w->easyHelpFaded = 0;
            }
            w->state = 6;
        }
        break;
    }
    default: break;
    }
}

// Folds the paired states: 0 not opened yet, 1 opening, 2 open, 3 closing, 4 closed; -1 without a
// window.
int mnHelpWinGetStat(const MnHelpWin* w) {
    if (!w) return -1;
    static constexpr int kStat[7] = {0, 1, 1, 2, 3, 3, 4};
    return w->state < 7 ? kStat[w->state] : 4;
}

// ---- scroll help

void mnScrollHelpSetSub(const MnScrollHelpData* data) {
    if (!data) return;
    if (gHelp.win) {
        // A refill shows at the next opening; the guide pushed for this popup stays pushed.
        mnHelpWinSetText(gHelp.win, data);
        return;
    }
    MnHelpWin* w = mnHelpWinCreate(23);
    if (!w) return;
    if (gHelp.presetStyle) mnHelpWinSetStyle(w, gHelp.style);
    if (gHelp.presetRect) {
        mnHelpWinSetRect(w, gHelp.rect);
        gHelp.presetRect = 0;
    }
    mnHelpWinSetText(w, data);
    mnHelpWinOpen(w);
    gHelp.win = w;
    // The lock comes before the popup's own handlers; mnScrollHelpTaskEnd undoes these steps in
    // reverse order.
    mnPadEvLockAll();
    mnPadEvExtraMap2On();
    mnPadEvSetDecoded(gHelp.pad, MN_EV_UP, MN_PADEV_REPEAT, mnScrollHelpOnUp);
    mnPadEvSetDecoded(gHelp.pad, MN_EV_DOWN, MN_PADEV_REPEAT, mnScrollHelpOnDown);
    for (int bit : mode().closeBits)
        if (bit >= 0) mnPadEvSetDecoded(gHelp.pad, bit, MN_PADEV_PRESSED, mnScrollHelpOnClose);
    gHelp.task = mnTaskCreate(mnScrollHelpTaskInit, mnScrollHelpTaskMain, mnScrollHelpTaskEnd, 0, 0, "mnScrollHelpSetSub");
    mnTaskAddHook(gHelp.task);
    SD_call(mode().openSound);
    gHelp.guidePushed = 0;
}

// Ends the popup on the task's next run without the closing animation, which mnScrollHelpOnClose
// does play.
void mnScrollHelpClose() {
    if (gHelp.win) gHelp.closeRequest = 1;
}
int mnScrollHelpIsOpen() { return gHelp.win ? 1 : 0; }
void mnScrollHelpSetRect(const f32* rect) {
    if (!rect) return;
    std::memcpy(gHelp.rect, rect, sizeof gHelp.rect);
    gHelp.presetRect = 1;
}
// Takes effect at the next opening, when the handlers are registered. Numbers outside 0 to 8 are
// ignored.
void mnScrollHelpSetPadNo(int pad) {
    if (pad >= 0 && pad < 9) gHelp.pad = pad;
}
void mnScrollHelpSetZ(f32 z) { mnHelpWinSetZ(gHelp.win, z); }
MnHelpWin* mnScrollHelpWindow() { return gHelp.win; }

// Returns 1 to end the task, on a close request or once the window has closed. The guide is pushed
// once, when the window is fully open.
int mnScrollHelpTaskMain(void*) {
    if (!gHelp.win || gHelp.closeRequest) return 1;
    mnHelpWinUpdate(gHelp.win);
    switch (mnHelpWinGetStat(gHelp.win)) {
    case 2:
        if (!gHelp.guidePushed) {
            guide(std::clamp(gHelp.mode, 0, 2));
            gHelp.guidePushed = 1;
        }
        return 0;
    case 4:
        if (gHelp.guidePushed) mnBtnGuidePop();
        gHelp.guidePushed = 0;
        return 1;
    default: return 0;
    }
}

int mnScrollHelpTaskInit(void* work, u32, MnTask*) {
    mnScrollHelpTaskMain(work);
    return 1;
}

int mnScrollHelpTaskEnd(void*) {
    mnPadEvClearUnlocked();
    mnPadEvExtraMap2Off();
    mnPadEvUnlockAll();
    mnHelpWinDelete(gHelp.win);
    // Saved before the reset clears it, as a popup ended by request may still have its guide
    // pushed. The reset also drops pad, rectangle and style, so the next popup needs them set
    // again.
    const int pushed = gHelp.guidePushed;
    gHelp = ScrollHelp{};
    if (pushed) mnBtnGuidePop();
    return 1;
}

int mnScrollHelpOnUp(int, int, int, int) {
    mnHelpWinScrollUp(gHelp.win);
    return 0;
}
int mnScrollHelpOnDown(int, int, int, int) {
    mnHelpWinScrollDown(gHelp.win);
    return 0;
}
int mnScrollHelpOnClose(int, int, int, int) {
    mnHelpWinClose(gHelp.win);
    SD_call(mode().closeSound);
    // Without the handlers, a second press cannot start the close again while the frame animates.
    mnPadEvClearUnlocked();
    return 0;
}

void mnScrollHelpGuide0() { guide(0); }
void mnScrollHelpGuide1() { guide(1); }
void mnScrollHelpGuide2() { guide(2); }
// Clears the state without freeing the window or ending the task.
void mnScrollHelpForget() { gHelp = ScrollHelp{}; }
