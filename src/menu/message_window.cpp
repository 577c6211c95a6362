/*
 * Runs a message window with two pages: new content goes to the back page while the front one can
 * stay on screen. Set data first, then add a gauge if wanted, then open, because setting data
 * clears the back page, gauge included. Repeated calls of mnMsgWinUpdate drive the state: 1
 * expands, 2 opens, 3 is shown, 4 lays out the front page again, 5 collapses, 6 closes, 7 is
 * closed. The redraw flag asks states 1 and 2 to lay out the back page before the frame moves.
 * Pages swap when an opening or closing ends.
 */
#include "menu/message_window.h"

#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/widget.h"
#include "menu/common_cursor.h"
#include "menu/easy_help.h"
#include "menu/ui_colour.h"
#include "runtime/heap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kFont = kMnWindowFont;
constexpr int kChoiceLook = 23;
constexpr u8 kWhite[4] = {255, 255, 255, 255}, kGrey[4] = {200, 210, 210, 255};
constexpr f32 kDefaultRect[4] = {-207, -113, 414, 240};
constexpr s16 kIconUv[2][2][2] = {{{1, 87}, {33, 119}}, {{102, 63}, {127, 88}}};
constexpr s16 kTrackUv[4] = {117, 125, 1, 1}, kFillUv[4] = {40, 70, 1, 8};
// Indexed by mark mode. Mode 1 has no text because it shifts the titles instead; mode 2 pushes the
// text down a line.
const char* const kMarkPrefix[3] = {"    ", nullptr, "  \n"};

MnMsgWinPage& frontOf(MnMsgWinWork* w) { return w->pages[w->front & 1]; }
MnMsgWinPage& backOf(MnMsgWinWork* w) { return w->pages[(w->front & 1) ^ 1]; }
MnMsgWinPage& pageOf(MnMsgWinWork* w, int front) { return front ? frontOf(w) : backOf(w); }

void clearPage(MnMsgWinWork* w, MnMsgWinPage& p) {
    for (auto& i : p.titles) mnMsgItemFree(&i, w->itemSprites);
    for (auto& i : p.lines) mnMsgItemFree(&i, w->itemSprites);
    for (auto& c : p.choices) {
        mnMsgItemFree(&c.item, w->itemSprites);
        mnBoxDelete(&c.box);
    }
    mnBoxDelete(&p.gaugeBox);
    for (auto*& s : p.gauge)
        if (s) wgtSpritesRemove(w->itemSprites, s), s = nullptr;
    mnCmncsrDelete(p.cursor);
    p.cursor = nullptr;
    p.titleCount = p.lineCount = p.choiceCount = 0;
    p.hasGauge = 0;
    p.gaugeRatio = 0;
}

void resetMarks(MnMsgWinWork* w) {
    w->marksApplied = 0;
    w->titleMarkMode = w->lineMarkMode = -1;
    w->titleMarkSlot = w->lineMarkSlot = -1;
}

// The page's choices: boxes of look 23 behind centred one-line texts, and a cursor when there are any.
void makeChoices(MnMsgWinWork* w, MnMsgWinPage& p, const MnTextRef* refs) {
    // Choices are packed: with text in refs 0 and 2 only, they land in slots 0 and 1, so a cursor
    // index counts filled slots and not refs. A text that fails to initialise leaves its slot to
    // the next one.
    for (int i = 0; i < kMsgWinChoices; ++i) {
        const char* text = mnTextRefText(&refs[i]);
        if (!text) continue;
        MnMsgWinChoice& c = p.choices[p.choiceCount];
        if (!mnMsgItemInitText(&c.item, 0x11, 0x11, w->groups[1], w->font, text)) continue;
        mnBoxCreateOnNode(&c.box, SPR_TEXTURED, kChoiceLook, w->groups[0]);
        mnBoxSetVisible(&c.box, 0);
        ++p.choiceCount;
    }
    if (p.choiceCount > 0) {
        p.cursor = mnCmncsrSetSubOnNode(9, w->groups[0]);
        mnCmncsrSetVisible(p.cursor, 0);
    }
}

void beginFill(MnMsgWinWork* w, const f32* spacing) {
    MnMsgWinPage& p = backOf(w);
    clearPage(w, p);
    resetMarks(w);
    std::memcpy(p.spacing, spacing, sizeof p.spacing);
}

void fill(MnMsgWinWork* w, const MnMsgWinData* d) {
    beginFill(w, d->spacing);
    MnMsgWinPage& p = backOf(w);
    if (const char* t = mnTextRefText(&d->title); t && mnMsgItemInitText(&p.titles[0], 3, 1, w->groups[1], w->font, t))
        p.titleCount = 1;
    for (const MnTextRef& r : d->lines) {
        const char* t = mnTextRefText(&r);
        if (t && mnMsgItemInitText(&p.lines[p.lineCount], 3, 0x11, w->groups[1], w->font, t)) ++p.lineCount;
    }
    makeChoices(w, p, d->choices);
    w->redraw = 1;
}

void fillAlt(MnMsgWinWork* w, const MnMsgWinDataAlt* d) {
    beginFill(w, d->spacing);
    MnMsgWinPage& p = backOf(w);
    for (const MnMsgItemRef& r : d->titles)
        if (mnMsgItemInitFromEntry(&p.titles[p.titleCount], &r, w->groups[1], w->itemSprites, w->font)) ++p.titleCount;
    for (const MnMsgItemRef& r : d->lines)
        if (mnMsgItemInitFromEntry(&p.lines[p.lineCount], &r, w->groups[1], w->itemSprites, w->font)) ++p.lineCount;
    makeChoices(w, p, d->choices);
    w->redraw = 1;
}

void showPage(MnMsgWinWork* w, MnMsgWinPage& p, int on) {
    for (auto& i : p.titles) mnMsgItemSetVisible(&i, on);
    for (auto& i : p.lines) mnMsgItemSetVisible(&i, on);
    for (auto& c : p.choices) {
        mnMsgItemSetVisible(&c.item, on);
        mnBoxSetVisible(&c.box, on);
    }
    // The choice cursor follows the same flag as the gauge, so hiding the gauge with
    // mnMsgWinSetGaugeVisible also keeps the cursor of the next page hidden at the swap.
    const int extras = on && w->extrasVisible;
    mnBoxSetVisible(&p.gaugeBox, extras);
    for (Sprite* s : p.gauge) sprSetVisible(s, extras);
    mnCmncsrSetVisible(p.cursor, extras);
}

void showGroups(MnMsgWinWork* w, int on) {
    for (Widget* g : w->groups) wgtSetVisible(g, on);
}

// The cursor may stand on an empty slot, since it is clamped to the number of slots and not to
// choiceCount; no filled choice is then highlighted.
void colourChoices(MnMsgWinWork* w) {
    MnMsgWinPage& p = frontOf(w);
    for (int i = 0; i < kMsgWinChoices; ++i) {
        MnMsgWinChoice& c = p.choices[i];
        const bool on = i == w->cursor;
        u8 col[4];
        mnUiColorGet(on ? 3 : 2, col);
        mnMsgItemSetColor(&c.item, col);
        if (c.box.kind) mnBoxSetColor(&c.box, on ? kWhite : kGrey);
    }
}

// Works down the page: size[1] holds the bottom of what is placed so far, and the next part starts
// there plus its gap. spacing[0] comes before the lines, spacing[1] before the gauge or choices,
// spacing[2] at the foot. With titles ending at 30 and a spacing[0] of 4, the lines start at 30 +
// 4 + 6 = 40.
void layoutPage(MnMsgWinWork* w, MnMsgWinPage& p) {
    f32 rel[4];
    mnWinFrameGetInnerRect(&w->frame, 1, rel);
    for (Widget* g : w->groups) {
        const f32 r[4] = {rel[0], rel[1], 0, 0};
        wgtSetRect(g, r, nullptr);
    }
    f32 inner[2];
    mnWinFrameGetInnerSize(&w->frame, inner);
    const f32 W = inner[0];
    f32 cursor[2] = {0, 0}, size[2] = {0, 0};
    const bool hasTitles = p.titleCount > 0, hasLines = p.lineCount > 0;
    if (hasTitles) mnMsgItemsLayoutRange(p.titles, 0, kMsgWinTitles - 1, cursor, size, w->font, W);
    cursor[0] = 0, cursor[1] = size[1] + p.spacing[0];
    if (hasLines) {
        if (hasTitles) cursor[1] += 6;
        mnMsgItemsLayoutRange(p.lines, 0, kMsgWinLines - 1, cursor, size, w->font, W);
    }
    cursor[0] = 0, cursor[1] = size[1] + p.spacing[1];
    // A gauge takes the place of choices: on a page with both, the choices get no position here.
    // With text ending at 50 and spacing[1] and spacing[2] zero, the gauge block starts at 66 and
    // ends at 88, and the content is 83 high after the 5 taken off below.
    if (p.hasGauge) {
        cursor[1] += (hasTitles || hasLines) ? 16.0f : -5.0f;
        size[1] = cursor[1] + 22;
    } else if (p.choiceCount > 0) {
        if (hasTitles || hasLines) cursor[1] += 21;
        for (auto& c : p.choices) {
            if (!c.item.kind) continue;
            cursor[0] = 8;
            mnMsgItemsLayoutRange(&c.item, 0, 0, cursor, size, w->font, W - 4);
            cursor[1] = size[1] + 9;
        }
    }
    size[1] += p.spacing[2] - (p.hasGauge ? 5.0f : 0.0f);
    mnWinFrameSetContentSize(&w->frame, size);
    mnWinFrameApply(&w->frame);
    // Read again because the new content size may have changed the inner area; the gauge is placed
    // from its bottom edge.
    mnWinFrameGetInnerRect(&w->frame, 1, rel);
    const f32 iw = rel[2], ih = rel[3];
    if (p.hasGauge) {
        const f32 box[4] = {-1, ih - 20, iw + 2, 20};
        mnBoxSetRect(&p.gaugeBox, box);
        const f32 tp[4] = {7, ih - 15, 0, 0}, tr[4] = {0, 0, iw - 14, 10};
        sprSetPos(p.gauge[0], tp);
        sprSetRect(p.gauge[0], tr);
        // The fill sits 1 inside the track. For an inner width of 218 the track is 204 wide and a
        // full bar 200, so a ratio of 0.5 gives 100.
        const f32 fp[4] = {8, ih - 14, 0, 0}, fr[4] = {0, 0, (iw - 18) * p.gaugeRatio, 8};
        sprSetPos(p.gauge[1], fp);
        sprSetRect(p.gauge[1], fr);
    } else {
        for (auto& c : p.choices) {
            if (!c.item.kind) continue;
            // The box is centred on the text: a text height of 18 gives a box of 22 starting 2
            // above the text, a height of 30 gives 40 starting 5 above.
            const f32 h = c.item.h, H = h > 22 ? h + 10 : 22;
            const f32 box[4] = {-1, c.item.y + (h - H) / 2, iw + 2, H};
            mnBoxSetRect(&c.box, box);
        }
        if (p.cursor) w->cursorMoved = 1;
    }
    u8 col[4];
    mnUiColorGet(0, col);
    for (auto& i : p.titles)
        if (i.kind == MN_ITEM_TEXT) mnMsgItemSetColor(&i, col);
    for (auto& i : p.lines)
        if (i.kind == MN_ITEM_TEXT) mnMsgItemSetColor(&i, col);
}

// The flag is set only when this window did the hiding, so restoreEasyHelp does not bring up a
// help display that was already hidden.
void hideEasyHelp(MnMsgWinWork* w) {
    if (!w->keepEasyHelp && mnEasyHelpIsVisible()) {
        mnEasyHelpSetShown(0);
        w->easyHelpHidden = 1;
    }
}
void restoreEasyHelp(MnMsgWinWork* w) {
    if (!w->easyHelpHidden) return;
    mnEasyHelpSetShown(1);
    w->easyHelpHidden = 0;
}

// Also runs at the end of a closing, which makes the page just closed the back page again. With
// front at 0, page 1 is filled and opens as front 1; closing returns front to 0, and opening again
// without new data shows page 1 once more.
void swapPages(MnMsgWinWork* w) {
    w->front = s8(w->front ^ 1);
    showPage(w, frontOf(w), 1);
    showPage(w, backOf(w), 0);
}

// Marks: room for the corner icon on the first title, else the first line, with text.
MnMsgItem* titleSlot(MnMsgWinWork* w, int page, int i) { return &w->pages[page].titles[i]; }
MnMsgItem* lineSlot(MnMsgWinWork* w, int page, int i) { return &w->pages[page].lines[i]; }

void prefix(MnMsgItem* item, const char* pre) {
    const char* t = mnMsgItemGetText(item);
    if (!t) return;
    // Built in a local buffer because t may point at the item's own text, which mnMsgItemSetText
    // replaces. A result longer than the buffer is cut.
    char buf[kMsgWinTextSize];
    std::snprintf(buf, sizeof buf, "%s%s", pre, t);
    mnMsgItemSetText(item, buf);
}

void unprefix(MnMsgItem* item, const char* pre) {
    const char* t = mnMsgItemGetText(item);
    const size_t n = std::strlen(pre);
    if (!t || std::strncmp(t, pre, n) != 0) return;   // only a text that starts with the mark
    char buf[kMsgWinTextSize];
    std::snprintf(buf, sizeof buf, "%s", t + n);
    mnMsgItemSetText(item, buf);
}

void shiftTitles(MnMsgWinWork* w, f32 dx) {
    for (auto& p : w->pages)
        for (auto& i : p.titles) {
            const f32 off[2] = {i.dx + dx, i.dy};
            mnMsgItemSetOffset(&i, off);
        }
}

// Marks the same slot on both pages, by page index and not by front or back, so the pages can swap
// without losing the mark.
void markOn(MnMsgWinWork* w, bool isTitle, int slot, int mode) {
    w->redraw = 1;
    if (mode == 1) {
        shiftTitles(w, 20);
        return;
    }
    for (int pg = 0; pg < 2; ++pg) prefix(isTitle ? titleSlot(w, pg, slot) : lineSlot(w, pg, slot), kMarkPrefix[mode]);
}

// Takes the first non-empty text: the titles of page 0, then its lines, then page 1 in the same
// way. A title gets mode 0, a line mode 2. With no text at all marksApplied stays 0, so the next
// update tries again.
void applyMarks(MnMsgWinWork* w) {
    const int order[2] = {0, 1};
    for (int pg : order) {
        MnMsgWinPage& p = w->pages[pg];
        for (int i = 0; i < kMsgWinTitles; ++i) {
            const char* t = mnMsgItemGetText(&p.titles[i]);
            if (!t || !*t) continue;
            w->titleMarkMode = 0, w->titleMarkSlot = s8(i);
            markOn(w, true, i, 0);
            w->marksApplied = 1;
            return;
        }
        for (int i = 0; i < kMsgWinLines; ++i) {
            const char* t = mnMsgItemGetText(&p.lines[i]);
            if (!t || !*t) continue;
            w->lineMarkMode = 2, w->lineMarkSlot = s8(i);
            markOn(w, false, i, 2);
            w->marksApplied = 1;
            return;
        }
    }
}

// Undoes what markOn did by the stored mode and slot, so resetMarks has to come after the texts
// are restored.
void removeMarks(MnMsgWinWork* w) {
    if (w->titleMarkSlot >= 0) {
        if (w->titleMarkMode == 1) shiftTitles(w, -20);
        else
            for (int pg = 0; pg < 2; ++pg) unprefix(titleSlot(w, pg, w->titleMarkSlot), kMarkPrefix[w->titleMarkMode]);
    }
    if (w->lineMarkSlot >= 0 && w->lineMarkMode != 1)
        for (int pg = 0; pg < 2; ++pg) unprefix(lineSlot(w, pg, w->lineMarkSlot), kMarkPrefix[w->lineMarkMode]);
    resetMarks(w);
    w->redraw = 1;
}

void endOpening(MnMsgWinWork* w) {
    swapPages(w);
    showGroups(w, 1);
    mnWinFrameSetInstant(&w->frame, w->instant);
    hideEasyHelp(w);
    colourChoices(w);
    w->state = 3;
}

void endClosing(MnMsgWinWork* w) {
    swapPages(w);
    restoreEasyHelp(w);
    w->state = 7;
}

// Without redraw the page keeps its earlier layout. The flag is read in states 1 and 2, so a
// layout change requested while the window is shown waits for the next opening.
void layoutBackIfNeeded(MnMsgWinWork* w) {
    if (!w->redraw) return;
    layoutPage(w, backOf(w));
    wgtSetVisible(w->iconWidget, w->frame.style == 0);
    w->redraw = 0;
}

// Uses the frame step as it stands before this update advances it, with 10 steps for the full
// fade. Step 5 gives 127 both ways; the clamp keeps a step above 10 from wrapping in the u8.
void iconAlpha(MnMsgWinWork* w, bool opening) {
    if (!w->iconEnabled) return;
    const f32 t = f32(w->frame.step) / 10.0f;
    int a;
    if (w->frame.instant) a = opening ? 255 : 0;
    else a = opening ? int(t * 255.0f) : int(255.0f - t * 255.0f);
    sprSetAlpha(w->icon, u8(std::clamp(a, 0, 255)));
}

// Out-of-range slots are pulled to the nearest valid one: -1 means the first item and a number
// that is too large the last.
template <typename Item>
Item* slotOf(Item* items, int count, int slot) { return &items[std::clamp(slot, 0, count - 1)]; }

int setLockedColour(MnMsgItem* item, const u8* rgba) {
    mnMsgItemLockColor(item, 0);
    const int r = mnMsgItemSetColor(item, rgba);
    mnMsgItemLockColor(item, 1);
    return r;
}

}  // namespace

MnMsgWinWork* mnMsgWinCreate(int font) { return mnMsgWinCreateByZ(font, kMsgWinDepth); }

MnMsgWinWork* mnMsgWinCreateByZ(int, f32 z) {
    auto* w = static_cast<MnMsgWinWork*>(memCallocAny(1, sizeof(MnMsgWinWork)));
    if (!w) return nullptr;
    w->font = kFont;
    mnWinFrameInit(&w->frame);
    // Group 0 holds the boxes and the cursor, group 1 the texts and their sprites, group 2 the
    // corner icon. Groups 0 and 1 stay hidden until endOpening shows them.
    for (Widget*& g : w->groups) g = wgtNewGroup(w->frame.root);
    wgtSetVisible(w->groups[0], 0);
    wgtSetVisible(w->groups[1], 0);
    wgtSetVisible(w->groups[2], 1);
    w->itemSprites = wgtNewSprites(w->groups[1]);
    wgtSpritesSetKind(w->itemSprites, SPR_TEXTURED);
    wgtSetVisible(w->itemSprites, 1);
    mnWinFrameSetZ(&w->frame, z);
    wgtSetDepth(w->groups[0], z);
    wgtSetDepth(w->groups[1], z - 2);
    wgtSetDepth(w->groups[2], z - 2);
    w->iconWidget = wgtNewSprites(w->groups[2]);
    wgtSpritesSetKind(w->iconWidget, SPR_TEXTURED);
    wgtSetVisible(w->iconWidget, 1);
    w->icon = wgtSpritesAdd(w->iconWidget);
    if (w->icon) {
        const f32 pos[4] = {-9, -15, 0, 0}, r[4] = {0, 0, 32, 32};
        sprSetPos(w->icon, pos);
        sprSetRect(w->icon, r);
        sprSetTexture(w->icon, txhFind(kMnBoxTexture));
        sprSetUvCorners(w->icon, kIconUv[0]);
        sprSetAlpha(w->icon, 0);
    }
    mnWinFrameSetRect(&w->frame, kDefaultRect);
    mnWinFrameSetPlace(&w->frame, 8);
    // Must be set, as the zeroed block would otherwise keep gauges and cursors hidden at the swap.
    w->extrasVisible = 1;
    resetMarks(w);
    return w;
}

s32 mnMsgWinDelete(MnMsgWinWork* w) {
    if (!w) return 0;
    restoreEasyHelp(w);
    for (auto& p : w->pages) {
        mnCmncsrDelete(p.cursor);
        p.cursor = nullptr;
    }
    mnWinFrameDelete(&w->frame);   // every widget of the window goes with its tree
    return memFree(w);
}

void mnMsgWinSetData(MnMsgWinWork* w, const MnMsgWinData* data) {
    if (w && data) fill(w, data);
}
void mnMsgWinSetDataAlt(MnMsgWinWork* w, const MnMsgWinDataAlt* data) {
    if (w && data) fillAlt(w, data);
}
int mnMsgWinSetDataOpen(MnMsgWinWork* w, const MnMsgWinData* data) {
    if (!w || !data) return 0;
    fill(w, data);
    // Instant for this opening alone; endOpening restores the caller's setting. The groups are not
    // hidden, so an open window keeps its old page up until the swap.
    mnWinFrameSetInstant(&w->frame, 1);
    w->state = 1;
    return 1;
}
int mnMsgWinSetDataAltOpen(MnMsgWinWork* w, const MnMsgWinDataAlt* data) {
    if (!w || !data) return 0;
    fillAlt(w, data);
    mnWinFrameSetInstant(&w->frame, 1);
    w->state = 1;
    return 1;
}

int mnMsgWinSetLine(MnMsgWinWork* w, int front, int line, const char* text) {
    if (!w) return 0;
    MnMsgItem* item = slotOf(pageOf(w, front).lines, kMsgWinLines, line);
    // A text mark comes off before the text changes; if marksApplied stayed at 1, the new text
    // would not get a mark. The next update puts it back if the icon is enabled.
    if (w->marksApplied && (w->lineMarkMode == 0 || w->lineMarkMode == 2)) removeMarks(w);
    if (!mnMsgItemSetText(item, text)) return 0;
    if (front) w->state = 4;
    else w->redraw = 1;
    return 1;
}

// Works on the back page, as do the offset, glyph and emblem setters below, so the change shows
// after the next opening.
int mnMsgWinSetLineFlags(MnMsgWinWork* w, int line, u8 flags) {
    if (!w || !mnMsgItemSetAlign(slotOf(backOf(w).lines, kMsgWinLines, line), flags)) return 0;
    w->redraw = 1;
    return 1;
}

int mnMsgWinSetLineOffset(MnMsgWinWork* w, int line, const f32* offset) {
    if (!w || !mnMsgItemSetOffset(slotOf(backOf(w).lines, kMsgWinLines, line), offset)) return 0;
    w->redraw = 1;
    if (w->marksApplied && w->lineMarkMode == 1) removeMarks(w);
    return 1;
}

int mnMsgWinSetLineGlyph(MnMsgWinWork* w, int line, int cell) {
    if (!w || !mnMsgItemSetGlyph(slotOf(backOf(w).lines, kMsgWinLines, line), cell)) return 0;
    w->redraw = 1;
    return 1;
}

int mnMsgWinSetLineEmblem(MnMsgWinWork* w, int line, MnTeamImgSet* set, u32 team) {
    if (!w || !mnMsgItemSetEmblem(slotOf(backOf(w).lines, kMsgWinLines, line), set, team)) return 0;
    w->redraw = 1;
    return 1;
}

int mnMsgWinSetTitleColor(MnMsgWinWork* w, int front, int slot, const u8* rgba) {
    return w ? setLockedColour(slotOf(pageOf(w, front).titles, kMsgWinTitles, slot), rgba) : 0;
}
int mnMsgWinSetLineColor(MnMsgWinWork* w, int front, int slot, const u8* rgba) {
    return w ? setLockedColour(slotOf(pageOf(w, front).lines, kMsgWinLines, slot), rgba) : 0;
}
int mnMsgWinSetChoiceColor(MnMsgWinWork* w, int front, int slot, const u8* rgba) {
    return w ? setLockedColour(&slotOf(pageOf(w, front).choices, kMsgWinChoices, slot)->item, rgba) : 0;
}

// Goes on the back page, so call it after setting data and before opening. A second call for the
// same page does nothing.
void mnMsgWinAddGauge(MnMsgWinWork* w) {
    if (!w) return;
    MnMsgWinPage& p = backOf(w);
    if (p.hasGauge) return;
    mnBoxCreateOnNode(&p.gaugeBox, SPR_TEXTURED, kChoiceLook, w->groups[0]);
    mnBoxSetVisible(&p.gaugeBox, 0);
    TexHandle* tex = txhFind(kMnBoxTexture);
    for (int i = 0; i < 2; ++i) {
        if (p.gauge[i]) continue;
        p.gauge[i] = wgtSpritesAdd(w->itemSprites);
        if (!p.gauge[i]) continue;
        sprSetTexture(p.gauge[i], tex);
        sprSetUvRect(p.gauge[i], i == 0 ? kTrackUv : kFillUv);
        sprSetVisible(p.gauge[i], 0);
    }
    p.gaugeRatio = 0;
    p.hasGauge = 1;
    w->redraw = 1;
}

// Works on the front page, so it returns 0 until a page with a gauge has been opened. The flag
// outlives the page and is used again at later swaps.
int mnMsgWinSetGaugeVisible(MnMsgWinWork* w, int on) {
    if (!w) return 0;
    MnMsgWinPage& p = frontOf(w);
    if (!p.hasGauge) return 0;
    for (Sprite* s : p.gauge) sprSetVisible(s, on);
    w->extrasVisible = u8(on ? 1 : 0);
    return mnBoxSetVisible(&p.gaugeBox, on);
}

void mnMsgWinSetGaugeRatio(MnMsgWinWork* w, f32 ratio) {
    if (!w) return;
    MnMsgWinPage& p = frontOf(w);
    if (!p.hasGauge || !p.gauge[0]) return;
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    // The width comes from the track's own corner, so the bar can change without a new layout.
    // gaugeRatio is kept for the next layoutPage.
    const f32 r[4] = {0, 0, (p.gauge[0]->corners[3][0] - 2) * ratio, 8};
    sprSetRect(p.gauge[1], r);
    p.gaugeRatio = ratio;
}

// Takes effect at the next mnMsgWinShowIcon, which picks the texture corners, so call this first.
void mnMsgWinSetIconKind(MnMsgWinWork* w, int variant) {
    if (w) w->iconVariant = u32(std::clamp(variant, 0, 1));
}
void mnMsgWinShowIcon(MnMsgWinWork* w) {
    if (!w) return;
    sprSetUvCorners(w->icon, kIconUv[w->iconVariant & 1]);
    w->iconEnabled = 1;
}

void mnMsgWinOpen(MnMsgWinWork* w) {
    if (w) w->state = 2;
}
void mnMsgWinOpenStd(MnMsgWinWork* w) {
    if (!w) return;
    w->font = kFont;
    mnMsgWinOpen(w);
}
void mnMsgWinOpenExpand(MnMsgWinWork* w) {
    if (!w) return;
    w->state = 1;
    showGroups(w, 0);
}
// Hides the content at once; the frame then closes without it over the following updates.
void mnMsgWinClose(MnMsgWinWork* w) {
    if (!w) return;
    w->state = 6;
    showGroups(w, 0);
}
void mnMsgWinCloseAlt(MnMsgWinWork* w) { mnMsgWinClose(w); }
void mnMsgWinCloseCollapse(MnMsgWinWork* w) {
    if (!w) return;
    w->state = 5;
    showGroups(w, 0);
}

// Ignored while an opening, closing or refit is under way. The window keeps its own copy, which
// endOpening and state 4 put back after forcing the frame to instant.
void mnMsgWinSetInstant(MnMsgWinWork* w, int on) {
    if (!w || !(w->state == 0 || w->state == 3 || w->state == 7)) return;
    mnWinFrameSetInstant(&w->frame, on);
    w->instant = u8(on);
}
void mnMsgWinSetKeepEasyHelp(MnMsgWinWork* w, int on) {
    if (w) w->keepEasyHelp = u8(on);
}

void mnMsgWinSetRect(MnMsgWinWork* w, const f32* rect) {
    if (!w || !rect) return;
    f32 r[4] = {rect[0], rect[1], rect[2], rect[3]};
    // Without the icon the window sits 6 higher, so a y of 100 becomes 94. Enable the icon before
    // this call if the given y is to be kept.
    if (!w->iconEnabled) r[1] -= 6;
    mnWinFrameSetRect(&w->frame, r);
    w->redraw = 1;
}

int mnMsgWinMoveBy(MnMsgWinWork* w, const f32* delta) {
    if (!w || !delta) return 0;
    w->frame.requested[0] += delta[0];
    w->frame.requested[1] += delta[1];
    w->state = 4;
    return 1;
}
int mnMsgWinSetPos(MnMsgWinWork* w, const f32* pos) {
    if (!w || !pos) return 0;
    w->frame.requested[0] = pos[0];
    w->frame.requested[1] = pos[1];
    w->state = 4;
    return 1;
}

void mnMsgWinSetPlace(MnMsgWinWork* w, int mode) {
    if (!w) return;
    mnWinFrameSetPlace(&w->frame, mode);
    w->redraw = 1;
}
void mnMsgWinSetCollapseMode(MnMsgWinWork* w, int mode) {
    if (!w) return;
    mnWinFrameSetCollapseMode(&w->frame, mode);
    w->redraw = 1;
}
void mnMsgWinSetFrameStyle(MnMsgWinWork* w, int style) {
    if (!w) return;
    mnWinFrameSetStyle(&w->frame, style);
    w->redraw = 1;
}
void mnMsgWinSetCollapsedRect(MnMsgWinWork* w, const f32* rect) {
    if (!w) return;
    mnWinFrameSetCollapsedRect(&w->frame, rect);
    mnWinFrameApply(&w->frame);
}

void mnMsgWinSetInnerPlace(MnMsgWinWork* w, int mode, f32 x, f32 y, f32 width, f32 height) {
    if (!w) return;
    mnMsgWinSetCollapseMode(w, mode);
    const f32 r[4] = {x, y, width, height};
    mnMsgWinSetRect(w, r);
}
void mnMsgWinSetFramePlace(MnMsgWinWork* w, int mode) { mnMsgWinSetPlace(w, mode); }

void mnMsgWinSetLayer(MnMsgWinWork* w, int layer) {
    if (!w) return;
    mnWinFrameSetLayer(&w->frame, f32(layer));
    for (Widget* g : w->groups) wgtSetLayer(g, layer);
}
void mnMsgWinSetVisible(MnMsgWinWork* w, int on) {
    if (w) mnWinFrameSetVisible(&w->frame, on);
}
void mnMsgWinSetDimVisible(MnMsgWinWork* w, int on) {
    if (w) mnWinFrameSetDimVisible(&w->frame, on);
}
int mnMsgWinIsVisible(const MnMsgWinWork* w) { return w ? mnWinFrameIsVisible(&w->frame) : 0; }
f32* mnMsgWinGetCurrentRect(const MnMsgWinWork* w, f32* out) { return w ? mnWinFrameGetCurrentRect(&w->frame, out) : nullptr; }

void mnMsgWinSetCursor(MnMsgWinWork* w, int n) {
    if (!w) return;
    w->cursor = s8(std::clamp(n, 0, kMsgWinChoices - 1));
    w->cursorMoved = 1;
}

void mnMsgWinUpdate(MnMsgWinWork* w) {
    if (!w) return;
    // Marks are settled before the state runs, because they set redraw and the layout in states 1
    // and 2 must measure the marked text.
    if (w->iconEnabled && !w->marksApplied) applyMarks(w);
    else if (!w->iconEnabled && w->marksApplied) removeMarks(w);
    switch (w->state) {
    case 1:
        layoutBackIfNeeded(w);
        if (mnWinFrameStepExpand(&w->frame)) endOpening(w);
        break;
    case 2:
        layoutBackIfNeeded(w);
        iconAlpha(w, true);
        if (mnWinFrameStepOpen(&w->frame)) endOpening(w);
        break;
    case 3:
        if (w->cursorMoved) {
            colourChoices(w);
            w->cursorMoved = 0;
        }
        break;
    case 4:
        layoutPage(w, frontOf(w));
        mnWinFrameSetInstant(&w->frame, 1);
        if (mnWinFrameStepExpand(&w->frame)) {
            mnWinFrameSetInstant(&w->frame, w->instant);
            w->state = 3;
        }
        break;
    case 5:
        if (mnWinFrameStepCollapse(&w->frame)) endClosing(w);
        break;
    case 6:
        iconAlpha(w, false);
        if (mnWinFrameStepClose(&w->frame)) endClosing(w);
        break;
    default: break;
    }
    MnMsgWinPage& p = frontOf(w);
    MnMsgWinChoice& c = p.choices[w->cursor];
    f32 r[4];
    // The cursor is fitted inside the chosen box on each update, so it follows a moved box: a box
    // of -1, 50, 202, 22 gives 5, 53, 190, 16.
    if (p.cursor && mnBoxGetRect(&c.box, r)) {
        const f32 cr[4] = {r[0] + 6, r[1] + 3, r[2] - 12, r[3] - 6};
        mnCmncsrSetRect(p.cursor, cr);
    }
}

int mnMsgWinGetStat(const MnMsgWinWork* w) {
    if (!w) return -1;
    // Merges the eight states for callers: 0 not opened yet, 1 opening, 2 shown, 3 closing, 4
    // closed. State 4, the refit of the front page, still reports 2.
    static constexpr int kStat[8] = {0, 1, 1, 2, 2, 3, 3, 4};
    return kStat[w->state & 7];
}

const char* mnMsgWinLineText(const MnMsgWinWork* w, int front, int line) {
    if (!w) return nullptr;
    return mnMsgItemGetText(slotOf(pageOf(const_cast<MnMsgWinWork*>(w), front).lines, kMsgWinLines, line));
}
const char* mnMsgWinChoiceText(const MnMsgWinWork* w, int front, int slot) {
    if (!w) return nullptr;
    return mnMsgItemGetText(&slotOf(pageOf(const_cast<MnMsgWinWork*>(w), front).choices, kMsgWinChoices, slot)->item);
}
int mnMsgWinChoiceCount(const MnMsgWinWork* w, int front) {
    return w ? pageOf(const_cast<MnMsgWinWork*>(w), front).choiceCount : 0;
}
