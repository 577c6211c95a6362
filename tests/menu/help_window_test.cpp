// Help window and scroll help: the eased scroll, the clamp at the end of the
// content, no scrolling when it fits, the modal lock and the guide push/pop.
#include "menu_rig.h"

#include "font_writer.h"
#include "gfx2d/font.h"
#include "gfx2d/text_rig.h"
#include "gfx2d/widget.h"
#include "menu/button_guide.h"
#include "menu/easy_help.h"
#include "menu/help_window.h"

#include <string>
#include <vector>

namespace {

struct HelpWin : mnrig::MenuTest {
    std::vector<MnTextRef> refs;
    std::vector<const MnTextRef*> ptrs;
    std::vector<std::string> texts;
    void SetUp() override {
        MenuTest::SetUp();
        sysBlock().screenWidth = 480;
        sysBlock().screenHeight = 272;
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 10, 16)));
        mnFontSetApply(0, 1);
        mnEasyHelpForget();
        mnScrollHelpForget();
        startPadEvents();
    }
    void TearDown() override {
        if (mnScrollHelpIsOpen()) mnScrollHelpTaskEnd(nullptr);
        MenuTest::TearDown();
    }
    MnScrollHelpData lines(int n) {
        texts.clear();
        for (int i = 0; i < n; ++i) texts.push_back("line " + std::to_string(i));
        refs.assign(size_t(n), {});
        ptrs.clear();
        for (int i = 0; i < n; ++i) {
            refs[size_t(i)] = {1, texts[size_t(i)].c_str(), 0};
            ptrs.push_back(&refs[size_t(i)]);
        }
        return {ptrs.data(), n};
    }
    static void openFully(MnHelpWin* w) {
        mnHelpWinOpen(w);
        for (int i = 0; i < 10; ++i) mnHelpWinUpdate(w);
    }
};

TEST_F(HelpWin, ScrollEasesInQuartersAndSnapsUnderFour) {
    MnHelpWin* w = mnHelpWinCreate(0);
    const auto d = lines(20);   // 20 rows of 18.8: taller than the 170-pixel inner area
    mnHelpWinSetText(w, &d);
    openFully(w);
    ASSERT_EQ(mnHelpWinGetStat(w), 2);
    ASSERT_NE(w->clip, nullptr);
    ASSERT_NE(w->scrollBar, nullptr);
    EXPECT_EQ(mnHelpWinScrollDown(w), 1);
    const f32 expect[] = {5.5f, 9.625f, 12.71875f};
    for (f32 e : expect) {
        mnHelpWinUpdate(w);
        EXPECT_FLOAT_EQ(w->position, e);
    }
    for (int i = 0; i < 20 && w->position != 22; ++i) mnHelpWinUpdate(w);
    EXPECT_EQ(w->position, 22.0f);
    EXPECT_EQ(mnHelpWinScrollUp(w), 1);
    EXPECT_EQ(w->target, 0.0f);
    EXPECT_EQ(mnHelpWinScrollUp(w), 1);   // still moving back
    mnHelpWinDelete(w);
}

TEST_F(HelpWin, TheLastStepStopsAtTheContentEndAndFittingTextDoesNotScroll) {
    MnHelpWin* w = mnHelpWinCreate(0);
    auto d = lines(20);
    mnHelpWinSetText(w, &d);
    openFully(w);
    const f32 range = mnWinFrameGetContentH(&w->frame) - mnWinFrameGetInnerH(&w->frame);
    int moves = 0;
    while (mnHelpWinScrollDown(w) && moves < 40) {
        ++moves;
        for (int i = 0; i < 30; ++i) mnHelpWinUpdate(w);
    }
    EXPECT_EQ(w->target, range);
    EXPECT_EQ(w->position, range);
    EXPECT_EQ(mnHelpWinScrollDown(w), 0);   // settled at the end
    // Items out of the band are hidden.
    const auto& p = w->pages[w->front & 1];
    EXPECT_FALSE(wgtIsVisible(static_cast<Widget*>(p.items[0].object)));
    EXPECT_TRUE(wgtIsVisible(static_cast<Widget*>(p.items[19].object)));
    // A refill that fits: no clip, no bar, no scrolling.
    mnHelpWinClose(w);
    for (int i = 0; i < 10; ++i) mnHelpWinUpdate(w);
    d = lines(2);
    mnHelpWinSetText(w, &d);
    openFully(w);
    EXPECT_EQ(w->clip, nullptr);
    EXPECT_EQ(w->scrollBar, nullptr);
    EXPECT_EQ(mnHelpWinScrollDown(w), 0);
    mnHelpWinDelete(w);
}

int gBeneath = 0;
int beneath(int, int, int, int) {
    ++gBeneath;
    return 1;
}

TEST_F(HelpWin, ThePopupLocksTheScreenBeneathAndPopsItsGuideOnce) {
    mnBtnGuideInit();
    gBeneath = 0;
    mnPadEvSetDecoded(0, MN_EV_DOWN, MN_PADEV_REPEAT, beneath);
    const f32 preset[4] = {-100, -80, 200, 160};
    mnScrollHelpSetRect(preset);
    const auto d = lines(20);
    const int depth = mnBtnGuideDepth();
    mnScrollHelpSetSub(&d);
    ASSERT_TRUE(mnScrollHelpIsOpen());
    MnHelpWin* w = mnScrollHelpWindow();
    EXPECT_EQ(w->frame.requested[2], 200.0f);   // the preset, used once
    for (int i = 0; i < 12; ++i) mnTaskRunHookList();
    EXPECT_EQ(mnHelpWinGetStat(w), 2);
    EXPECT_EQ(mnBtnGuideDepth(), depth + 1);
    mnPadEvCall(0, MN_EV_DOWN, MN_PADEV_REPEAT);
    EXPECT_EQ(gBeneath, 0);
    EXPECT_GT(w->target, 0.0f);
    // Refilling the open popup keeps the one guide level it pushed.
    mnScrollHelpSetSub(&d);
    for (int i = 0; i < 3; ++i) mnTaskRunHookList();
    mnScrollHelpOnClose(0, MN_EV_TRIANGLE, 0, 0);
    for (int i = 0; i < 30 && mnScrollHelpIsOpen(); ++i) mnTaskRunHookList();
    EXPECT_EQ(mnHelpWinGetStat(mnScrollHelpWindow()), -1);
    EXPECT_FALSE(mnScrollHelpIsOpen());
    EXPECT_EQ(mnBtnGuideDepth(), depth);   // pushed once, popped once
    mnPadEvApplyUnlocks();
    mnPadEvCall(0, MN_EV_DOWN, MN_PADEV_REPEAT);
    EXPECT_EQ(gBeneath, 1);   // the screen beneath reacts again
    // A second popup takes the default rectangle; closing it at once skips the animation.
    mnScrollHelpSetSub(&d);
    EXPECT_EQ(mnScrollHelpWindow()->frame.requested[2], 372.0f);
    mnTaskRunHookList();
    mnScrollHelpClose();
    mnTaskRunHookList();   // the step that sees the request
    mnTaskRunHookList();   // the end
    EXPECT_FALSE(mnScrollHelpIsOpen());
    EXPECT_EQ(mnBtnGuideDepth(), depth);
    mnBtnGuideClear();
}

}  // namespace
