// The pull-down list and the value selector driven through pad events: wrap
// rules, disabled rows, decide and cancel, the other handlers locked while a
// widget is open, and the 256-byte text limit.
#include "menu_rig.h"

#include "gfx2d/font.h"
#include "gfx2d/sprite.h"
#include "gfx2d/tex_create.h"
#include "gfx2d/text_rig.h"
#include "gfx3d/texture_manager.h"
#include "menu/pull_down.h"

#include <string>
#include <vector>

namespace {

struct PullDown : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        startPadEvents();
        ASSERT_TRUE(startMenuFont());
    }
    static constexpr f32 kRect[4] = {-60, 0, 120, 20};
    static const MnListItemDesc* rows() {
        static const MnListItemDesc d[3] = {{1, 0, -1, "One"}, {1, 0, -1, "Two"}, {1, 0, -1, "Three"}};
        return d;
    }
    // One frame: the pad-event task dispatches the event, then the owner steps the widget.
    template <class W, class Step> static void press(W* w, int bit, Step step) {
        const bool dir = bit == MN_EV_UP || bit == MN_EV_DOWN || bit == MN_EV_LEFT || bit == MN_EV_RIGHT;
        mnPadEvPost(0, dir ? MN_PADEV_REPEAT : MN_PADEV_PRESSED, bit);
        mnTaskRunBeginList();
        step(w);
    }
    static int openList(MnPullDown* w) {
        mnPullDownOpen(w);
        int n = 0;
        while (w->state != 2 && n++ < 20) mnPullDownStep(w);
        return n;
    }
    // A screen's own CROSS handler under the widget.
    static inline int screenCalls = 0;
    static int onScreenCross(int, void*, int) { return ++screenCalls, 1; }
};

TEST_F(PullDown, StepOverDisabledRowsEndsAfterOnePass) {
    struct { u8 dis[3]; int count, from, dir; bool wrap; int to; } cases[] = {
        {{0, 0, 0}, 3, 2, 1, true, 0},     // three rows wrap
        {{0, 0, 0}, 2, 1, 1, false, -1},   // two rows stop at the end
        {{0, 0, 0}, 2, 0, -1, false, -1},
        {{0, 1, 0}, 3, 0, 1, true, 2},     // over a disabled row
        {{0, 1, 1}, 3, 0, 1, true, -1},    // every other row disabled: stays
        {{0, 0, 1}, 2, 0, 1, false, 1},
    };
    for (auto c : cases) EXPECT_EQ(mnListStepOver(c.dis, c.count, c.from, c.dir, c.wrap), c.to) << c.from << c.dir;
}

TEST_F(PullDown, CancelRestoresDecideTakes) {
    EXPECT_EQ(mnPullDownCreate(nullptr, kRect, 3, 0), nullptr);
    EXPECT_EQ(mnPullDownCreate(rows(), kRect, 0, 0), nullptr);
    MnPullDown* w = mnPullDownCreate(rows(), kRect, 3, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(mnPullDownStep(w), 1);   // idle
    EXPECT_EQ(openList(w), 11);        // the fade of 25 a frame
    press(w, MN_EV_DOWN, mnPullDownStep);
    press(w, MN_EV_DOWN, mnPullDownStep);
    EXPECT_EQ(w->highlighted, 0);   // wrapped
    press(w, MN_EV_TRIANGLE, mnPullDownStep);
    EXPECT_EQ(mnPullDownStep(w), 1);
    EXPECT_EQ(mnPullDownGetIndex(w), 1);   // cancel keeps the old choice
    EXPECT_EQ(w->highlighted, 1);
    openList(w);
    press(w, MN_EV_UP, mnPullDownStep);
    press(w, MN_EV_CROSS, mnPullDownStep);
    EXPECT_EQ(mnPullDownStep(w), 1);
    EXPECT_EQ(mnPullDownGetIndex(w), 0);
    for (int s : w->slots) EXPECT_EQ(s, -1);   // the handlers went with the close
    press(w, MN_EV_DOWN, mnPullDownStep);
    EXPECT_EQ(w->highlighted, 0);
    mnPullDownSetDisabled(w, 1);
    EXPECT_EQ(mnPullDownOpen(w), 0);
    mnPullDownDelete(w);
    EXPECT_EQ(mnPullDownStep(nullptr), -1);
}

TEST_F(PullDown, SelectorWrapsAndKeepsTheValueOnCancel) {
    MnSelector* s = mnSelectorCreate(rows(), kRect, 3, 0, 1);
    ASSERT_NE(s, nullptr);
    mnSelectorSetItemDisabled(s, 2, 1);
    mnSelectorOpen(s);
    mnSelectorStep(s);
    press(s, MN_EV_LEFT, mnSelectorStep);   // previous from the first: over the disabled last to the middle
    EXPECT_EQ(mnSelectorGetIndex(s), 1);
    press(s, MN_EV_RIGHT, mnSelectorStep);   // next: over the disabled one, wrapping to the first
    EXPECT_EQ(mnSelectorGetIndex(s), 0);
    press(s, MN_EV_RIGHT, mnSelectorStep);
    press(s, MN_EV_TRIANGLE, mnSelectorStep);
    EXPECT_EQ(mnSelectorStep(s), 1);
    EXPECT_EQ(mnSelectorGetIndex(s), 1);   // cancel keeps what LEFT and RIGHT reached
    EXPECT_EQ(mnSelectorSetItemText(s, 0, nullptr), -1);
    EXPECT_EQ(mnSelectorSetItemText(s, 0, std::string(256, 'a').c_str()), -1);
    EXPECT_EQ(mnSelectorSetItemText(s, 0, std::string(255, 'a').c_str()), 0);
    f32 r[4];
    EXPECT_EQ(mnSelectorGetRect(s, nullptr), -1);
    EXPECT_EQ(mnSelectorGetRect(s, r), 0);
    mnSelectorDelete(s);
}

// The moves come on the repeat kind: a lone pressed event moves nothing. Two
// rows stop at their ends.
TEST_F(PullDown, UpRepeatMovesAndTwoRowsDoNotWrap) {
    MnPullDown* w = mnPullDownCreate(rows(), kRect, 2, 1);
    ASSERT_NE(w, nullptr);
    openList(w);
    mnPadEvPost(0, MN_PADEV_PRESSED, MN_EV_UP);
    mnTaskRunBeginList();
    mnPullDownStep(w);
    EXPECT_EQ(w->highlighted, 1);
    struct { int bit, at; } moves[] = {{MN_EV_DOWN, 1}, {MN_EV_UP, 0}, {MN_EV_UP, 0}, {MN_EV_DOWN, 1}};
    for (auto m : moves) {
        press(w, m.bit, mnPullDownStep);
        EXPECT_EQ(w->highlighted, m.at) << m.bit;
    }
    mnPullDownDelete(w);
}

// While a widget is open the screen's handlers are locked: the CROSS that
// decides is the widget's alone, and the next CROSS after the close reaches
// the screen again. Deleting an open widget unlocks them too.
TEST_F(PullDown, OtherHandlersLockedWhileOpenThenUnlocked) {
    screenCalls = 0;
    const int screen = mnPadEvSet(0, MN_EV_CROSS, MN_PADEV_PRESSED, onScreenCross, nullptr);
    ASSERT_GT(screen, 0);
    MnPullDown* w = mnPullDownCreate(rows(), kRect, 3, 0);
    ASSERT_NE(w, nullptr);
    openList(w);
    EXPECT_GT(mnPadEvSlotGet(screen)->lockCount, 0);
    press(w, MN_EV_DOWN, mnPullDownStep);
    press(w, MN_EV_CROSS, mnPullDownStep);
    EXPECT_EQ(screenCalls, 0);
    EXPECT_EQ(mnPullDownStep(w), 1);
    EXPECT_EQ(mnPullDownGetIndex(w), 1);
    press(w, MN_EV_CROSS, mnPullDownStep);
    EXPECT_EQ(screenCalls, 1);
    EXPECT_EQ(mnPullDownGetIndex(w), 1);
    openList(w);
    mnPullDownDelete(w);
    MnSelector* s = mnSelectorCreate(rows(), kRect, 3, 0, 1);
    ASSERT_NE(s, nullptr);
    mnSelectorOpen(s);
    mnSelectorStep(s);
    press(s, MN_EV_CROSS, mnSelectorStep);   // the selector's close; the screen still waits
    EXPECT_EQ(screenCalls, 1);
    EXPECT_EQ(mnSelectorStep(s), 1);
    press(s, MN_EV_CROSS, mnSelectorStep);
    EXPECT_EQ(screenCalls, 2);
    mnSelectorDelete(s);
    mnPadEvDelete(screen);
}

// A row with icon -1 (or an icon texture that is missing) shows no icon in
// the closed box, where it used to keep the previous row's.
TEST_F(PullDown, ARowWithoutAnIconShowsNone) {
    txmInit();
    const std::vector<u32> px(16 * 16, 0xff0000ffu);
    const TxhRect r{0, 0, 16, 16};
    TexHandle* icon = txhCreateFromPixels(21700, 4, &r, px.data(), nullptr);
    ASSERT_NE(icon, nullptr);
    static const MnListItemDesc d[3] = {{1, 0, 21700, "One"}, {1, 0, -1, "Two"}, {1, 0, 21701, "Three"}};
    MnPullDown* w = mnPullDownCreate(d, kRect, 3, 0);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->closedIcon, nullptr);
    struct { int row; TexHandle* shown; } rows[] = {{1, nullptr}, {0, icon}, {2, nullptr}, {0, icon}};
    for (auto c : rows) {
        mnPullDownSetIndex(w, c.row);
        EXPECT_EQ(sprGetTexture(w->closedIcon), c.shown) << c.row;
    }
    mnPullDownDelete(w);
    MnSelector* s = mnSelectorCreate(d, kRect, 3, 0, 1);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->icon, nullptr);
    mnSelectorOpen(s);
    mnSelectorStep(s);
    press(s, MN_EV_RIGHT, mnSelectorStep);
    EXPECT_EQ(mnSelectorGetIndex(s), 1);
    EXPECT_EQ(sprGetTexture(s->icon), nullptr);
    press(s, MN_EV_LEFT, mnSelectorStep);
    EXPECT_EQ(sprGetTexture(s->icon), icon);
    mnSelectorDelete(s);
    txhRelease(icon);
    txmShutdown();
}

}  // namespace
