/*
 * Keeps a row of button icons with labels, one entry per filled slot, in a single global record.
 * The setters store label text in that record, and mnBtnGuideLayout then frees and rebuilds the
 * texts, icons and boxes from it, so a change to the labels shows only after a layout. Labels that
 * would overrun the allowed width are narrowed together. Push and pop save and restore labels,
 * visibility and style on a linked stack.
 */
#include "menu/button_guide.h"

#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/render_queue.h"
#include "gfx2d/text_layout.h"
#include "gfx2d/text_object.h"
#include "menu/box_parts.h"
#include "menu/menu_entries.h"
#include "menu/ui_colour.h"
#include "runtime/heap.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kAll = 24;
constexpr int kFont = 38;
// Indexed by position in the row, not by slot. kSlotAt gives the slot shown at each position:
// position 0 shows slot 5, and slot 0 stands at position 4. Reordering the row means changing both
// tables, and wide goes by position too.
constexpr u32 kIconMsg[kMnBtnGuideSlots] = {0x670012, 0x670013, 0x670018, 0x670019, 0x67002b, 0x67002c, 0x67002d, 0x67002e,
                                             0x670031, 0x670014, 0x670015, 0x670016, 0x670017, 0x67001a, 0x670004};
constexpr int kSlotAt[kMnBtnGuideSlots] = {5, 6, 11, 12, 0, 1, 2, 3, 4, 7, 8, 9, 10, 13, 14};
constexpr u32 kExcluded[3] = {0x6c0023, 0x6c0029, 0x6c0028};

struct Level {
    char labels[kAll][kMnBtnGuideLabelSize];
    s32 visible, style;
    Level* next;
};

struct MnBtnGuideWork {
    LayoutInst* inst;
    LayoutRes* res;
    s32 style;
    s32 visible;
    TextObj* label[kAll];
    char text[kAll][kMnBtnGuideLabelSize];
    f32 width[kAll];
    TextObj* icon[kAll];
    MnBoxPart box[kAll];
    f32 rect[kAll][4];
    u8 depth;
    Level* top;
    f32 maxWidth;
};
MnBtnGuideWork gG{};

bool wide(int position) { return position >= 9; }

// Copies at most 127 bytes, never cutting a character of the game text in two.
void copyLabel(char* out, const char* text) {
    // For a text that is too long, n is the first byte left out. While that is a UTF-8
    // continuation byte, n steps back to the start of the character: one occupying bytes 125 to
    // 127 is dropped whole and 125 bytes are copied.
    size_t n = std::min(std::strlen(text), size_t(kMnBtnGuideLabelSize - 1));
    while (n > 0 && n < std::strlen(text) && (u8(text[n]) & 0xc0) == 0x80) --n;
    std::memcpy(out, text, n);
    out[n] = 0;
}

bool storeLabel(int slot, const char* text) {
    if (slot < 0 || slot >= kMnBtnGuideSlots || !text) return false;
    // Compares the wording, not the message id, so equal text from a caller is refused too. A
    // refused slot keeps the label it had.
    for (u32 id : kExcluded) {
        const char* x = msgGetText(id);   // block not loaded: nothing excluded
        if (x && std::strcmp(x, text) == 0) return false;
    }
    copyLabel(gG.text[slot], text);
    return true;
}

void clearLabels() {
    for (auto& t : gG.text) t[0] = 0;
}

void toLayer0() { mnBtnGuideSetLayer(0); }

}  // namespace

void mnBtnGuideLayout() {
    lytSetVisible(gG.inst, gG.visible);
    const f32 sw = f32(rqScreen().width);
    // total starts with the margin left of x = -225, counted for both sides: a screen 640 wide
    // gives (320 - 225) * 2 = 190.
    f32 total = (sw / 2.0f - 225.0f) * 2.0f, sum = 0.0f;
    for (int j = 0; j < kMnBtnGuideSlots; ++j) {
        const int s = kSlotAt[j];
        gG.width[s] = 0.0f;
        if (!gG.text[s][0]) continue;
        gG.width[s] = fontMeasureWidth(gG.text[s], kFont);
        sum += gG.width[s];
        total += 19.0f + gG.width[s] + 8.0f + (wide(j) ? 10.0f : 0.0f);
    }
    // Every label gives up the same share of its width. With total 700, a limit of 620 and labels
    // summing to 400, the share is 0.2 and a label of 100 becomes 80. Testing sum avoids dividing
    // by zero when no label has any width.
    const f32 shrink = total > gG.maxWidth && sum > 0.0f ? (total - gG.maxWidth) / sum : 0.0f;
    f32 pen[3] = {-225.0f, 122.0f, 0.0f};
    for (int j = 0; j < kMnBtnGuideSlots; ++j) {
        const int s = kSlotAt[j];
        txtFree(gG.label[s]);
        gG.label[s] = nullptr;
        std::memset(gG.rect[s], 0, sizeof gG.rect[s]);
        txtFree(gG.icon[s]);
        gG.icon[s] = nullptr;
        // Old objects go before the empty-label test, so a cleared slot disappears. mnBoxCreate
        // below also needs the box emptied, as it refuses an occupied one.
        mnBoxDelete(&gG.box[s]);
        if (!gG.text[s][0]) continue;
        const f32 x0 = pen[0];
        pen[0] += 4.0f;
        const char* icon = msgGetText(kIconMsg[j]);
        gG.icon[s] = txtNewAuto(kFont, pen, icon ? icon : "");
        pen[0] += 19.0f + (wide(j) ? 29.0f : 0.0f);
        TextObj* t = txtNewAuto(kFont, pen, gG.text[s]);
        gG.label[s] = t;
        u8 white[4];
        mnUiColorGet(0, white);
        txtSetColor(t, white);
        txtSetHAlign(t, 16);
        const f32 w = gG.width[s];
        if (shrink > 0.0f) {
            const f32 shrunk = std::max(5.0f, w - w * shrink);
            txtSetBox(t, shrunk, 13.0f);
            pen[0] += shrunk + 8.0f;
        } else {
            pen[0] += w + 8.0f;
        }
        gG.rect[s][0] = x0;
        gG.rect[s][1] = 119.0f;
        // The pen has already moved 8 past the label, and taking off 4 leaves a gap before the
        // next box. A first label of width 60 ends with the pen at -134, so its box is 87 wide,
        // from -225 to -138.
        gG.rect[s][2] = pen[0] - 4.0f - x0;
        gG.rect[s][3] = 19.0f;
        mnBoxCreate(&gG.box[s], 1, gG.style ? 27 : 26);
        mnBoxSetZ(&gG.box[s], 599.0f);
        mnBoxSetRect(&gG.box[s], gG.rect[s]);
        txtSetDepth(gG.icon[s], 400.0f);
        txtSetDepth(t, 400.0f);
    }
}

void mnBtnGuideInit() {
    // Must come first, as it zeroes the whole record, including the fields set below.
    mnBtnGuideForget();
    gG.res = lytFind(kMnBtnGuideLayout);
    if (gG.res) {
        gG.inst = lytNewInst(gG.res);
        lytSetAnim(gG.inst, 0);
        lytSetVisible(gG.inst, 0);
    }
    gG.maxWidth = f32(rqScreen().width) - 20.0f;
    mnBtnGuideLayout();
    gG.style = 0;
}

void mnBtnGuideSet(const MnBtnGuideEntry* entries, int count) {
    // A count equal to the number of slots is refused. Zero is accepted here and empties the
    // guide, while mnBtnGuideSetTexts ignores it.
    if (!entries || count < 0 || count >= kMnBtnGuideSlots) return;
    if (!gG.style) {
        gG.visible = 1;
        mnBtnGuideLayout();
    }
    clearLabels();
    mnBtnGuideLayout();
    for (int i = 0; i < count; ++i) storeLabel(entries[i].slot, msgGetText(entries[i].msgId));
    toLayer0();
    mnBtnGuideLayout();
}

void mnBtnGuideSetTexts(const MnBtnGuideTextEntry* entries, int count) {
    if (!entries || count <= 0 || count >= kMnBtnGuideSlots) return;
    if (!gG.style) gG.visible = 1;
    // All labels are emptied before the entries are read, so an entry's text must not point into
    // the guide's own labels, as mnBtnGuideLabel returns.
    clearLabels();
    for (int i = 0; i < count; ++i) storeLabel(entries[i].slot, entries[i].text);
    toLayer0();
    mnBtnGuideLayout();
}

void mnBtnGuideSetText(int slot, const char* text) {
    storeLabel(slot, text);
    toLayer0();
    mnBtnGuideLayout();
}
void mnBtnGuideSetMsg(int slot, u32 msgId) { mnBtnGuideSetText(slot, msgGetText(msgId)); }

void mnBtnGuideClear() {
    clearLabels();
    mnBtnGuideLayout();
}

void mnBtnGuideClearSlot(int slot) {
    if (slot >= 0 && slot < kAll) gG.text[slot][0] = 0;
    mnBtnGuideLayout();
}

void mnBtnGuideReset() {
    lytSetColorMode(gG.inst, 0);
    clearLabels();
    mnBtnGuideLayout();
    if (!gG.style) {
        gG.visible = 0;
        mnBtnGuideLayout();
    }
}

void mnBtnGuideSetVisible(int on) {
    // While the style is on, visibility is locked; mnBtnGuideReset leaves it alone as well.
    if (gG.style) return;
    gG.visible = on ? 1 : 0;
    mnBtnGuideLayout();
}

void mnBtnGuideNop(int) {}

// Does not lay out, so the boxes change look at the next layout.
void mnBtnGuideSetStyle(int on) { gG.style = on ? 1 : 0; }

void mnBtnGuideSetNarrow(int mode) {
    gG.maxWidth = f32(rqScreen().width) - (mode == 1 ? 120.0f : 20.0f);
    mnBtnGuideLayout();
}

// Reaches only the objects that exist now. A later layout makes new texts and boxes without
// passing the layer on, so it has to be set again.
void mnBtnGuideSetLayer(int layer) {
    for (int s = 0; s < kAll; ++s) {
        txtSetLayer(gG.label[s], u8(layer));
        txtSetLayer(gG.icon[s], u8(layer));
        mnBoxSetLayer(&gG.box[s], layer);
    }
    lytSetLayer(gG.inst, layer);
}

void mnBtnGuidePush() {
    auto* l = static_cast<Level*>(memCallocAny(1, sizeof(Level)));
    if (!l) return;   // the guide and the depth stay as they are
    // The current labels stay on show after a push; only a copy is saved.
    std::memcpy(l->labels, gG.text, sizeof l->labels);
    l->visible = gG.visible;
    l->style = gG.style;
    l->next = gG.top;
    gG.top = l;
    ++gG.depth;
}

void mnBtnGuidePop() {
    if (gG.depth == 0 || !gG.top) return;
    Level* l = gG.top;
    std::memcpy(gG.text, l->labels, sizeof gG.text);
    gG.visible = l->visible;
    gG.style = l->style;
    // The link is read before the level is freed. The width limit is not part of a level and stays
    // as it is.
    gG.top = l->next;
    memFree(l);
    --gG.depth;
    mnBtnGuideLayout();
}

const char* mnBtnGuideLabel(int slot) { return slot >= 0 && slot < kAll ? gG.text[slot] : nullptr; }
// The pointer lasts only until the next layout, which frees the text object.
TextObj* mnBtnGuideLabelText(int slot) { return slot >= 0 && slot < kAll ? gG.label[slot] : nullptr; }
const MnBoxPart* mnBtnGuideBox(int slot) { return slot >= 0 && slot < kAll ? &gG.box[slot] : nullptr; }
int mnBtnGuideIsVisible() { return gG.visible; }
int mnBtnGuideDepth() { return gG.depth; }
// Frees nothing the record points to. The width limit drops to 0 as well, until mnBtnGuideInit or
// mnBtnGuideSetNarrow sets it.
void mnBtnGuideForget() { gG = MnBtnGuideWork{}; }

// The entries the system dialogs use.
void mnBtnGuideSetLabel(int entry, const char* text) { mnBtnGuideSetText(entry, text); }
void mnBtnGuideSetBarVisible(int visible) { mnBtnGuideSetVisible(visible); }
