// Scroll list: one-row animations, jumps with their ratio, clamps, the bar
// only when needed, and callbacks.
#include "menu_rig.h"

#include "menu/scroll_list.h"

namespace {

// Drives a scroll list through its setters and the begin task list, checking that a move given a
// frame count is animated while one given zero frames is done at once. The fixture creates the
// task lists after the base set-up, because the animation advances as mnTaskRunBeginList runs. The
// two callbacks count into the shared gSeen, which the jump test clears before registering them.
struct ScrollList : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        mnTaskListsCreate();
    }
};

struct Seen {
    int cursors = 0, moves = 0;
    f32 ratio = -1;
};
Seen gSeen;
void onCursor(MnScrollWork*, u32) { ++gSeen.cursors; }
void onMove(MnScrollWork*, u32, f32 r) {
    ++gSeen.moves;
    gSeen.ratio = r;
}

TEST_F(ScrollList, OneRowOverSixFramesIgnoringRequestsMeanwhile) {
    MnScrollWork* l = mnScrollSetSubBar(0, 10, 4, 10.0f, 20.0f);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->bar, nullptr);
    mnTaskRunBeginList();
    mnScrollSetCursor(l, 3, 0);
    EXPECT_EQ(l->top, 0);
    mnScrollSetCursor(l, 4, 6);
    EXPECT_EQ(l->top, 1);
    // Row 4 is now the last of the four visible rows, so the cursor stays at window row 3: 10 + 3
    // * 20 = 70.
    EXPECT_EQ(l->cursorY, 10.0f + 3 * 20.0f);
    for (int i = 1; i <= 6; ++i) {
        mnScrollSetCursor(l, 9, 0);   // ignored while moving
        mnTaskRunBeginList();
        if (i < 6) {
            // After frame 1 the contents stand near 6.67, after frame 5 near -6.67.
            EXPECT_NEAR(l->contentsY, 10.0f - 20.0f / 6 * f32(i), 1e-4) << i;
            EXPECT_EQ(mnScrollIsMoving(l), 1);
        }
    }
    EXPECT_EQ(l->contentsY, -10.0f);
    EXPECT_EQ(l->cursor, 4);
    EXPECT_TRUE(l->flags & MN_SCROLL_ARRIVED);
    mnTaskRunBeginList();
    EXPECT_EQ(mnScrollIsMoving(l), 0);
    mnScrollDelete(l);
}

TEST_F(ScrollList, JumpsCallBackWithTheRatioAndClamp) {
    gSeen = {};
    MnScrollWork* l = mnScrollSetSubBar(1, 10, 4, 0.0f, 20.0f);
    mnScrollSetCursorCallback(l, onCursor, 0);
    mnScrollSetMoveCallback(l, onMove, 0);
    mnScrollSetCursor(l, 4, 0);
    EXPECT_EQ(gSeen.moves, 1);
    // Ten rows with four shown leave six steps for the top, and cursor 4 needs one of them.
    EXPECT_FLOAT_EQ(gSeen.ratio, 1.0f / 6.0f);
    EXPECT_EQ(gSeen.cursors, 1);
    struct { int asked, got; } cases[] = {{99, 9}, {-5, 0}};
    for (auto c : cases) {
        mnScrollSetCursor(l, c.asked, 0);
        EXPECT_EQ(mnScrollGetCursor(l), c.got);
    }
    // Fewer items: the cursor follows and the bar goes.
    mnScrollSetCursor(l, 7, 0);
    mnScrollSetCount(l, 2, 4);
    EXPECT_EQ(l->cursor, 1);
    EXPECT_EQ(l->top, 0);
    EXPECT_EQ(l->bar, nullptr);
    EXPECT_EQ(gSeen.ratio, 0.0f);   // everything fits: no division by zero
    mnScrollSetTop(l, 3, 0);
    EXPECT_EQ(l->top, 0);
    mnScrollDelete(l);
    MnScrollWork* small = mnScrollSetSubBar(0, 3, 4, 0, 20);
    EXPECT_EQ(small->bar, nullptr);
    EXPECT_EQ(mnScrollIsMoving(small), 0);
    mnScrollDelete(small);
    // Neither deleted list may leave a task behind.
    EXPECT_EQ(mnListCount(mnTaskBeginList()->list), 0);
}

}  // namespace
