// The set-up scene's scroll widget: its tree, the bar's direction, place,
// sizes and position, and nothing left behind by a rebuild or a free.
#include "gfx2d/g2d_rig.h"

#include "gfx2d/widget.h"
#include "runtime/heap.h"
#include "screens/setup/list_widget.h"

namespace {

struct ListWidget : g2d::Rig {
    void SetUp() override {
        Rig::SetUp();
        wgtSysInit();
    }
    void TearDown() override {
        mstListWidgetFree();
        Rig::TearDown();
    }
};

TEST_F(ListWidget, ARootHoldsAGroupHoldingTheBar) {
    const u32 free0 = memHeapFreeBytes(memGetCurrentHeap());
    const f32 track[2] = {12, 120}, thumb[2] = {12, 30};
    mstListWidgetBuild(track, thumb, 1, 440, 60);
    auto* bar = static_cast<WgtScrollBar*>(mstListWidgetBar());
    ASSERT_NE(bar, nullptr);
    Widget* group = bar->parent;
    ASSERT_NE(group, nullptr);
    Widget* root = group->parent;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(group->type, WGT_GROUP);
    EXPECT_EQ(root->type, WGT_ROOT);
    EXPECT_EQ(root->parent, nullptr);
    for (const Widget* w : {static_cast<const Widget*>(bar), static_cast<const Widget*>(group), static_cast<const Widget*>(root)})
        EXPECT_EQ(wgtIsVisible(w), 1);
    EXPECT_EQ(root->rect[2], 480);
    EXPECT_EQ(root->rect[3], 272);
    EXPECT_EQ(bar->style, 1);
    EXPECT_EQ(bar->rect[0], 440);
    EXPECT_EQ(bar->rect[1], 60);
    EXPECT_EQ(bar->bars[0].size[1], 120);
    EXPECT_EQ(bar->bars[1].size[1], 30);
    EXPECT_EQ(track[1], 120);   // the caller's pairs are read, not written

    mstListWidgetSetPos(0.25f);
    EXPECT_FLOAT_EQ(bar->pos, 0.25f);
    mstListWidgetSetPos(3);
    EXPECT_FLOAT_EQ(bar->pos, 1);
    mstListWidgetShow(0);
    EXPECT_EQ(wgtIsVisible(root), 0);
    mstListWidgetShow(1);
    EXPECT_EQ(wgtIsVisible(root), 1);

    // A second build, along x, replaces the first.
    mstListWidgetBuild(track, thumb, 0, 10, 250);
    EXPECT_EQ(static_cast<WgtScrollBar*>(mstListWidgetBar())->style, 0);
    mstListWidgetFree();
    EXPECT_EQ(mstListWidgetBar(), nullptr);
    EXPECT_EQ(memHeapFreeBytes(memGetCurrentHeap()), free0);
    mstListWidgetFree();
    mstListWidgetShow(1);
    mstListWidgetSetPos(0.5f);
}

}  // namespace
