/*
 * Keeps at most one scroll bar alive, in a group under a full-screen root, and remembers both root
 * and bar in file-level pointers. A build first frees the previous tree, and if the group or the
 * bar can't be made it frees the rest too, so afterwards the pointers are both set or both null.
 * The show and position calls do nothing while none is built.
 */
#include "screens/setup/list_widget.h"

#include "gfx2d/widget.h"

namespace {

constexpr f32 kScreen[4] = {0, 0, 480, 272};
Widget* gRoot = nullptr;
Widget* gBar = nullptr;

}  // namespace

void mstListWidgetBuild(const f32* sizeA, const f32* sizeB, u32 order, f32 x, f32 y) {
    mstListWidgetFree();
    gRoot = wgtNewRoot();
    if (!gRoot) return;
    wgtSetRect(gRoot, kScreen, nullptr);
    wgtSetVisible(gRoot, 1);
    Widget* group = wgtNewGroup(gRoot);
    if (!group) return mstListWidgetFree();
    wgtSetVisible(group, 1);
    gBar = wgtNewScrollBar(group);
    if (!gBar) return mstListWidgetFree();
    wgtSetVisible(gBar, 1);
    wgtScrollBarSetStyle(gBar, order ? 1 : 0);
    const f32 at[4] = {x, y, 0, 0};
    wgtSetRect(gBar, at, nullptr);
    // The bar keeps its own copies: the callers' pairs stay as they were.
    f32 track[2] = {sizeA ? sizeA[0] : 0, sizeA ? sizeA[1] : 0};
    f32 thumb[2] = {sizeB ? sizeB[0] : 0, sizeB ? sizeB[1] : 0};
    wgtScrollBarSetSize(gBar, 0, track);
    wgtScrollBarSetSize(gBar, 1, thumb);
}

void mstListWidgetShow(int on) {
    if (gRoot) wgtSetVisible(gRoot, on ? 1 : 0);
}

void mstListWidgetSetPos(f32 value) {
    if (gBar) wgtScrollBarSetPos(gBar, value);
}

void mstListWidgetFree() {
    // The bar goes before the root whose group holds it.
    if (gBar) wgtScrollBarDestroy(gBar);
    gBar = nullptr;
    if (gRoot) wgtFreeRoot(gRoot);
    gRoot = nullptr;
}

Widget* mstListWidgetBar() { return gBar; }
