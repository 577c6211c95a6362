/*
 * Creates instances of one shared layout, as free instances or as widgets, and picks the animation
 * by state. Loading must come first, since the create calls return null until the layout is held.
 */
#include "menu/status_icon.h"

#include "gfx2d/layout.h"
#include "gfx2d/widget.h"
#include "menu/menu_standins.h"

namespace {
LayoutRes* gLayout = nullptr;

void setUp(LayoutInst* inst, int state) {
    lytSetAnim(inst, mnStatIconAnim(state));
    lytSetFrame(inst, 0);
    lytSetPlayState(inst, 0);
    lytSetDepth(inst, 0);
    lytSetVisible(inst, 1);
}
}  // namespace

// The order is reversed: state 0 plays animation 3 and state 3 plays 0. States out of range also
// get 0.
int mnStatIconAnim(int state) { return state >= 0 && state <= 3 ? 3 - state : 0; }

// The layout comes with the common list; this only takes hold of it.
void mnStatIconLoad() {
    if (!gLayout) gLayout = lytFind(kMnStatIconLayout);
}

void mnStatIconUnload() {
    if (!gLayout) return;
    // Instances handed out earlier go too, so callers must drop their pointers.
    lytFreeAllInst(gLayout);
    gLayout = nullptr;
}

LayoutInst* mnStatIconCreate(int state) {
    if (!gLayout) return nullptr;
    LayoutInst* inst = lytNewInst(gLayout);
    if (inst) setUp(inst, state);
    return inst;
}

LayoutInst* mnStatIconCreateAt(int state, const LayoutInst* at, u32 anchor) {
    f32 r[4];
    // The anchor is checked before creating, so a failed lookup leaves no stray instance.
    if (!gLayout || !lytGetAnchorRect(at, r, anchor)) return nullptr;
    LayoutInst* inst = mnStatIconCreate(state);
    if (!inst) return nullptr;
    f32 pos[4];
    lytGetPos(inst, pos);
    pos[0] = r[0], pos[1] = r[1];
    lytSetPos(inst, pos);
    lytSetDepth(inst, lytGetAnchorDepth(at, anchor));
    return inst;
}

Widget* mnStatIconAttach(Widget* parent, int state) {
    if (!gLayout || !parent) return nullptr;
    Widget* w = wgtNewLayout(parent, gLayout);
    if (!w) return nullptr;
    wgtSetVisible(w, 1);
    setUp(static_cast<WgtLayout*>(w)->inst, state);
    return w;
}

void mnStatIconForget() { gLayout = nullptr; }
