// Sub-menus: widths and row counts, filling once, the opening and closing
// states, the child chain and a menu closed from its own frame hook.
#include "menu_rig.h"

#include "gfx2d/font.h"
#include "gfx2d/text_rig.h"
#include "gfx2d/widget.h"
#include "menu/sub_menu.h"

#include <string>
#include <vector>

namespace {

// Opens, nests and closes sub-menus, running the hook task list once per frame and reading each
// menu's state between runs. The fixture forgets earlier menus and readies the font before any
// menu exists, as the menu's width follows its texts. Tests share the module's current menu, so
// teardown closes what is left before the base rig goes down.
struct SubMenu : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        mnTaskListsCreate();
        mnSubMenuForget();
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 10, 16)));
        mnFontSetApply(0, 1);
    }
    void TearDown() override {
        mnSubMenuClose(nullptr);
        MenuTest::TearDown();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) mnTaskRunHookList();
    }
    // Some callers pass the data of a temporary vector, so the pointer array is gone after that
    // statement; the strings are literals and stay.
    static std::vector<const char*> texts(int n, const char* each) { return std::vector<const char*>(size_t(n), each); }
};

TEST_F(SubMenu, WidthsAndRowCounts) {
    struct { bool titled; int count; const char* text; int rows; f32 minW, maxW; } cases[] = {
        {false, 3, "a", 3, 125, 125},                             // narrow texts: 125
        {false, 2, "a very very long row text here", 2, 210, 210},   // wide: at most 210
        {false, 14, "x", 11, 125, 125},                           // cut to 11
        {true, 14, "x", 10, 125, 125},                            // 10 with a title
        {true, 2, "a very very long row text here", 2, 211, 1000}, // titled: no upper bound
        {false, -2, "x", 0, 125, 125},
    };
    for (auto c : cases) {
        MnSubMenuWork* m = mnSubMenuSetWork(nullptr);
        ASSERT_NE(m, nullptr);
        // Fourteen pointers cover the largest count in the table, including those the menu cuts.
        auto t = texts(14, c.text);
        if (c.titled) mnSubMenuSetItems(m, "Title", -1, t.data(), c.count);
        else mnSubMenuSetItemTexts(m, t.data(), nullptr, c.count);
        EXPECT_EQ(m->count, c.rows) << c.count;
        EXPECT_GE(m->width, c.minW) << c.text;
        EXPECT_LE(m->width, c.maxW) << c.text;
        EXPECT_EQ(m->state, 1);
        mnSubMenuClose(m);
    }
}

TEST_F(SubMenu, FilledOnceCursorClampedAndOpeningInTenFrames) {
    MnSubMenuWork* m = mnSubMenuOpenTexts(nullptr, texts(3, "row").data(), nullptr, 3);
    ASSERT_EQ(m, mnSubMenuCurrent());
    auto other = texts(5, "other");
    mnSubMenuSetItemTexts(m, other.data(), nullptr, 5);
    EXPECT_EQ(m->count, 3);   // the first contents stay
    EXPECT_STREQ(wgtTextGetString(m->rows[0].text), "row");
    mnSubMenuSetCursor(m, 9);
    EXPECT_EQ(m->cursor, 2);
    mnSubMenuSetCursor(m, -1);
    EXPECT_EQ(m->cursor, 0);
    frames(9);   // the init frame runs the first step
    EXPECT_EQ(m->state, 1);
    frames(1);
    EXPECT_EQ(m->state, 2);
    const s32 off[3] = {0, 1, 0};
    mnSubMenuSetDisabled(m, off);
    // Row 1 is marked disabled just above, and the call still answers 1.
    EXPECT_EQ(mnSubMenuSetCursor(m, 1), 1);
}

TEST_F(SubMenu, ChildSendsTheParentBackAndClosesWithItsAnimation) {
    MnSubMenuWork* top = mnSubMenuOpenTexts(nullptr, texts(3, "row").data(), nullptr, 3);
    frames(11);
    mnSubMenuSetCursor(top, 1);
    // A null parent hangs the new menu under the current one.
    MnSubMenuWork* child = mnSubMenuCreate(nullptr);
    ASSERT_EQ(child->parent, top);
    mnSubMenuSetItemTexts(child, texts(2, "sub").data(), nullptr, 2);
    EXPECT_TRUE(child->flags & 1);   // the parent's row as its title
    // The title sits in the row slot after the child's two items, and its text is that of the
    // parent's row 1.
    EXPECT_STREQ(wgtTextGetString(child->rows[2].text), "row");
    // Filling the child starts the parent's way back: state 3 at once, 4 after five frames. The
    // child needs the eleven frames in all to reach 2.
    EXPECT_EQ(top->state, 3);
    frames(5);
    EXPECT_EQ(top->state, 4);
    frames(6);
    EXPECT_EQ(child->state, 2);
    EXPECT_EQ(mnSubMenuClose(child), nullptr);   // its parent is the top-level menu
    EXPECT_EQ(child->state, 7);
    // Closing runs both animations: the child is in 7 while the parent returns through 5. The
    // child is unlinked within eleven frames, and the parent is open again after ten more.
    EXPECT_EQ(top->state, 5);
    frames(11);
    EXPECT_EQ(top->child, nullptr);
    frames(10);
    EXPECT_EQ(top->state, 2);

    // A child still opening is destroyed at once.
    MnSubMenuWork* c2 = mnSubMenuCreate(top);
    mnSubMenuSetItemTexts(c2, texts(2, "sub").data(), nullptr, 2);
    // No frame has run since the child was made, so it skips the closing state 7 and the parent's
    // link is cleared within this call.
    mnSubMenuClose(c2);
    EXPECT_EQ(top->child, nullptr);
}

TEST_F(SubMenu, ClosedFromItsOwnFrameHook) {
    MnSubMenuWork* m = mnSubMenuOpenTexts(nullptr, texts(2, "row").data(), nullptr, 2);
    // The hook is a lambda without captures, as a plain function pointer requires, so its counter
    // must be static. It is zeroed separately because a static is initialised only once.
    static int calls;
    calls = 0;
    mnSubMenuSetHook(m, [](MnSubMenuWork* self, void*) {
        ++calls;
        mnSubMenuClose(self);
    }, nullptr);
    // Three frames but one call: a menu closed inside its hook must not be run again.
    frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(mnSubMenuCurrent(), nullptr);
}

}  // namespace
