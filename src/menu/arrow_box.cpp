/*
 * Builds a strip with up to two arrow icons and two glyph texts, chosen by one kind number.
 * mnArrowBoxCreate turns the kind into parts, hangs them below one group and calls place, which
 * derives the rectangles from the stored position and width. Later setters act on the group or on
 * single parts; a null icon or text marks a part the kind lacks. Playing arrows take their frame
 * from the system frame counter, so separate boxes agree without knowing each other.
 */
#include "menu/arrow_box.h"

#include "gfx2d/layout.h"
#include "gfx2d/widget.h"
#include "menu/status_icon.h"
#include "runtime/heap.h"
#include "runtime/settings.h"

#include <algorithm>

namespace {

struct Parts {
    bool left, right;
    int texts;   // 0 none, 1 one (the left glyph, right-aligned), 2 both
};
// The last digit picks the parts, so 4 and 14 both get a left arrow and one text. The tens change
// only the icons' y offset and the font.
Parts partsOf(int kind) {
    switch (kind % 10) {
    case 0: case 1: return {true, true, 2};
    case 2: case 3: return {false, false, 2};
    case 4: case 5: return {true, false, 1};
    case 6: case 7: return {false, true, 1};
    case 8: return {true, true, 0};
    default: return {false, false, 0};
    }
}

LayoutInst* instOf(Widget* icon) { return icon ? static_cast<WgtLayout*>(icon)->inst : nullptr; }

void place(MnArrowBox* b) {
    const int k = b->kind % 10;
    const f32 y0 = b->kind >= 10 ? 1.0f : 0.0f, w = b->w;
    const f32 right[4] = {w - 14, y0, 14, 16}, left[4] = {0, y0, 14, 16};
    wgtSetRect(b->icons[0], left, nullptr);
    wgtSetRect(b->icons[1], right, nullptr);
    const bool wide = k == 2 || k == 3;
    // With w = 100 the right icon starts at 86 and the texts fill the 72 units from 14 to 86.
    // Kinds without icons leave 9 at either end, giving 82.
    const f32 t[4] = {wide ? 9.0f : 14.0f, 0, wide ? w - 18 : w - 28, 16};
    for (Widget* text : b->texts) wgtSetRect(text, t, nullptr);
    const f32 strip[4] = {b->x, b->y, b->w, b->h};
    wgtSetRect(b->group, strip, nullptr);
}

void inStep(MnArrowBox* b) {
    for (Widget* i : b->icons) mnArrowInStep(i);
}

}  // namespace

void mnArrowInStep(Widget* icon) {
    LayoutInst* inst = instOf(icon);
    // Only play state 2 is touched, so an arrow frozen by mnArrowBoxSetAnim keeps its frame.
    // Counter 100 gives frame 100 % 46 = 8.
    if (inst && lytGetPlayState(inst) == 2) lytSetFrame(inst, s16(sysBlock().frameCounter % kMnArrowPeriod));
}

MnArrowBox* mnArrowBoxCreate(int kind, const f32* rect) {
    if (!rect) return nullptr;
    auto* b = static_cast<MnArrowBox*>(memCallocAny(1, sizeof(MnArrowBox)));
    if (!b) return nullptr;
    // A kind of 25 becomes 19, which has no parts. rect[3] is not read, since the height is fixed.
    b->kind = std::clamp(kind, 0, 19);
    b->x = rect[0], b->y = rect[1], b->w = rect[2], b->h = 16;
    b->root = wgtNewRoot();
    wgtSetVisible(b->root, 1);
    b->group = wgtNewGroup(b->root);
    wgtSetVisible(b->group, 1);
    const Parts p = partsOf(b->kind);
    if (p.left) b->icons[0] = mnStatIconAttach(b->group, 0);
    if (p.right) b->icons[1] = mnStatIconAttach(b->group, 1);
    const int font = b->kind < 10 ? 25 : 23;
    const bool even = (b->kind & 1) == 0;
    const char leftGlyph[4] = {0x11, 'j', even ? 'g' : 'i', 0}, rightGlyph[4] = {0x11, 'j', even ? 'h' : 'j', 0};
    const f32 margins[2] = {0, 0};
    if (p.texts >= 1) b->texts[0] = wgtNewText(b->group, font, margins, leftGlyph);
    if (p.texts == 2) b->texts[1] = wgtNewText(b->group, font, margins, rightGlyph);
    // left-aligned left glyph, right-aligned right glyph; a lone text sits on
    // the side of its icon (kinds 6, 7: the right)
    wgtTextSetHAlign(b->texts[0], p.texts == 1 && p.right ? 2 : 0);
    wgtTextSetHAlign(b->texts[1], 2);
    for (Widget* t : b->texts) {
        wgtTextSetVAlign(t, 1);
        wgtSetVisible(t, 1);
    }
    place(b);
    inStep(b);
    return b;
}

void mnArrowBoxSetVisible(MnArrowBox* b, int on) {
    if (!b) return;
    wgtSetVisible(b->group, on);
    if (on) inStep(b);
}

void mnArrowBoxSetSide(MnArrowBox* b, int side, int on) {
    if (!b || side < 0 || side > 1) return;
    wgtSetVisible(b->icons[side], on);
    if (on) inStep(b);
}

void mnArrowBoxSetTextVisible(MnArrowBox* b, int side, int on) {
    if (b && side >= 0 && side <= 1) wgtSetVisible(b->texts[side], on);
}

void mnArrowBoxSetPos(MnArrowBox* b, const f32* pos) {
    if (!b || !pos) return;
    b->x = pos[0], b->y = pos[1];
    place(b);
    // pos needs three values; the third is the group's depth.
    wgtSetDepth(b->group, pos[2]);
}

f32* mnArrowBoxGetPos(const MnArrowBox* b, f32* out) {
    if (!b || !out) return nullptr;
    out[0] = b->x, out[1] = b->y, out[2] = wgtGetDepth(b->group), out[3] = 0;
    return out;
}

void mnArrowBoxSetZ(MnArrowBox* b, f32 z) {
    if (b) wgtSetDepth(b->group, z);
}
void mnArrowBoxSetLayer(MnArrowBox* b, int layer) {
    if (b) wgtSetLayer(b->group, layer);
}

void mnArrowBoxSetAlpha(MnArrowBox* b, u8 alpha) {
    if (!b) return;
    for (Widget* t : b->texts) wgtTextSetAlpha(t, alpha);
    for (Widget* i : b->icons) lytSetOpacity(instOf(i), alpha);
}

void mnArrowBoxSetAnim(MnArrowBox* b, int mode) {
    if (!b || (mode != 0 && mode != 1)) return;
    for (Widget* i : b->icons) {
        LayoutInst* inst = instOf(i);
        if (!inst) continue;
        if (mode == 1) {
            // Mode 1 stops on the last frame: 46 frames give 45, and a count of 0 gives 0 rather
            // than -1.
            lytSetFrame(inst, s16(std::max(lytGetFrameCount(inst) - 1, 0)));
            lytSetPlayState(inst, 0);
        } else {
            lytSetPlayState(inst, 2);
        }
    }
}

void mnArrowBoxDelete(MnArrowBox* b) {
    if (!b) return;
    // The icons and texts hang below the group and the group below the root, so only the root is
    // freed. It is read from b, so b goes last.
    wgtFreeRoot(b->root);
    memFree(b);
}
