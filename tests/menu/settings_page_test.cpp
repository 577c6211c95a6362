// The Settings page through pad events: two rows without wrap, CROSS opening
// the row's widget, the menu's handlers locked under the page and its
// widgets, TRIANGLE keeping the commentary and the swapped sound output.
#include "menu_rig.h"

#include "gfx2d/font.h"
#include "gfx2d/text_rig.h"
#include "menu/pull_down.h"
#include "menu/settings_page.h"
#include "menu/sound_settings.h"

namespace {

struct SettingsPage : mnrig::MenuTest {
    static inline int menuCalls = 0;
    static int onMenu(int, void*, int) { return ++menuCalls, 1; }
    int menuSlots[2] = {-1, -1};

    void SetUp() override {
        MenuTest::SetUp();
        startPadEvents();
        ASSERT_TRUE(startMenuFont());
        mnSettingsPageForget();
        menuCalls = 0;
        // The menu under the page answers DOWN and TRIANGLE.
        menuSlots[0] = mnPadEvSet(0, MN_EV_DOWN, MN_PADEV_PRESSED, onMenu, nullptr);
        menuSlots[1] = mnPadEvSet(0, MN_EV_TRIANGLE, MN_PADEV_PRESSED, onMenu, nullptr);
    }
    void TearDown() override {
        mnSettingsPageClose();
        MenuTest::TearDown();
    }
    // One frame: the event dispatched, then the page's frame.
    static int press(int bit, int kind = MN_PADEV_PRESSED) {
        mnPadEvPost(0, kind, bit);
        mnTaskRunBeginList();
        return mnSettingsPageFrame();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) {
            mnTaskRunBeginList();
            mnSettingsPageFrame();
        }
    }
};

TEST_F(SettingsPage, RowsWidgetsAndKeep) {
    u8* b = mnSoundSetBlock();
    b[kMnSoundByteRow1] = 2;   // commentary "Normal"
    b[kMnSoundByteRow2] = 0;   // stereo
    ASSERT_EQ(mnSettingsPageOpen(), 1);
    EXPECT_EQ(mnSettingsPageOpen(), 0);
    frames(1);   // built once its texts are in
    ASSERT_NE(mnSettingsPageList(), nullptr);
    EXPECT_EQ(mnPullDownGetIndex(mnSettingsPageList()), 2);
    struct { int bit, row; } moves[] = {{MN_EV_UP, 0}, {MN_EV_DOWN, 1}, {MN_EV_DOWN, 1}, {MN_EV_UP, 0}};
    for (auto m : moves) {
        press(m.bit);
        EXPECT_EQ(mnSettingsPageRow(), m.row) << m.bit;
    }
    EXPECT_EQ(menuCalls, 0);   // the menu's DOWN stays locked under the page

    press(MN_EV_CROSS);
    EXPECT_EQ(mnPullDownGetState(mnSettingsPageList()), 1);
    press(MN_EV_DOWN);   // while the list fades in the page keeps its row
    EXPECT_EQ(mnSettingsPageRow(), 0);
    frames(12);
    ASSERT_EQ(mnPullDownGetState(mnSettingsPageList()), 2);
    press(MN_EV_UP, MN_PADEV_REPEAT);
    press(MN_EV_UP, MN_PADEV_REPEAT);
    press(MN_EV_CROSS);
    frames(1);
    EXPECT_EQ(mnPullDownGetState(mnSettingsPageList()), 0);
    EXPECT_EQ(mnPullDownGetIndex(mnSettingsPageList()), 0);   // "Off"

    press(MN_EV_DOWN);
    EXPECT_EQ(mnSettingsPageRow(), 1);
    press(MN_EV_CROSS);
    frames(1);
    press(MN_EV_RIGHT, MN_PADEV_REPEAT);
    press(MN_EV_RIGHT, MN_PADEV_REPEAT);
    press(MN_EV_TRIANGLE);   // the selector's own: it closes and keeps "Headphones"
    frames(1);
    EXPECT_EQ(mnSettingsPageIsOpen(), 1);
    EXPECT_EQ(mnSelectorGetIndex(mnSettingsPageSelector()), 2);

    EXPECT_EQ(press(MN_EV_TRIANGLE), 1);
    EXPECT_EQ(mnSettingsPageIsOpen(), 0);
    EXPECT_EQ(b[kMnSoundByteRow1], 0);
    EXPECT_EQ(b[kMnSoundByteRow2], 1);   // shown 2 is stored 1
    EXPECT_EQ(menuCalls, 0);   // the TRIANGLE that left was the page's alone
    press(MN_EV_TRIANGLE);
    EXPECT_EQ(menuCalls, 1);   // the menu answers again
}

}  // namespace
