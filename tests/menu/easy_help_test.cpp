// EasyHelp: the text cross-fade, the ticker of a text wider than the screen,
// visibility and the bar's position.
#include "menu_rig.h"

#include "gfx2d/font.h"
#include "gfx2d/text_object.h"
#include "gfx2d/text_rig.h"
#include "menu/easy_help.h"

#include <string>

namespace {

// Drives the help bar one task pass at a time and checks the text, alpha, ticker speed and
// position it reports after each pass. Set-up order matters: the font and its alias come before
// text is built, and the task lists exist before the help is initialised. A text set by a test
// shows up only after later passes, so the frame counts are part of what is checked.
struct EasyHelp : mnrig::MenuTest {
    void SetUp() override {
        mnrig::MenuTest::SetUp();
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 8, 16)));
        mnFontSetApply(0, 1);
        mnTaskListsCreate();
        mnEasyHelpInitMain();
    }
    void TearDown() override {
        mnEasyHelpSetText(nullptr);
        mnEasyHelpTerm();
        mnrig::MenuTest::TearDown();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) mnTaskRunBeginList();
    }
};

TEST_F(EasyHelp, ANewTextFadesTheOldOutAndTheNewInButTheSameTextDoesNot) {
    mnEasyHelpSetText("Choose a mode");
    frames(1);   // the task's init frame
    frames(1);   // changed: fade out from nothing, rebuild asked
    frames(1);   // built
    ASSERT_NE(mnEasyHelpText(0), nullptr);
    EXPECT_STREQ(txtGetString(mnEasyHelpText(0)), "Choose a mode");
    frames(7);
    EXPECT_EQ(mnEasyHelpTextAlpha(), 255);
    EXPECT_EQ(mnEasyHelpBarAlpha(), 255);
    // A separate buffer with equal characters, so an unchanged alpha shows that the contents are
    // compared, not the pointers.
    const std::string same = "Choose a mode";
    mnEasyHelpSetText(same.c_str());
    frames(1);
    EXPECT_EQ(mnEasyHelpTextAlpha(), 255);

    mnEasyHelpSetText("Back to the title");
    for (int step = 1; step <= 7; ++step) {
        frames(1);
        // Step 6 leaves 15; step 7 would give -25 and is held at 0. The old string stays until the
        // eighth frame.
        EXPECT_EQ(mnEasyHelpTextAlpha(), std::max(0, 255 - 40 * step)) << step;
        EXPECT_STREQ(txtGetString(mnEasyHelpText(0)), "Choose a mode") << step;
    }
    frames(1);
    EXPECT_STREQ(txtGetString(mnEasyHelpText(0)), "Back to the title");
    EXPECT_EQ(mnEasyHelpTextAlpha(), 40);
}

TEST_F(EasyHelp, AWideTextRunsAsATickerWithTwoCopies) {
    const std::string wide(80, 'w');   // 512 pixels in the 8-pixel test font at the alias's 0.8
    mnEasyHelpSetText(wide.c_str());
    frames(3);
    ASSERT_NE(mnEasyHelpText(1), nullptr);
    EXPECT_EQ(mnEasyHelpTextX(0), -221.0f);
    // The second copy trails the first by the text's width plus a 91-pixel gap.
    EXPECT_EQ(mnEasyHelpTextX(1) - mnEasyHelpTextX(0), txtGetWidth(mnEasyHelpText(0)) + 91.0f);
    frames(62);   // 64 frames from the one that built the texts
    EXPECT_EQ(mnEasyHelpSpeed(), 0.0f);
    frames(1);
    EXPECT_EQ(mnEasyHelpSpeed(), 0.125f);
    // Seven more steps of 0.125 bring 0.125 to 1.0, where the speed then stays.
    frames(7);
    EXPECT_EQ(mnEasyHelpSpeed(), 1.0f);
    frames(20);
    EXPECT_EQ(mnEasyHelpSpeed(), 1.0f);
    EXPECT_LT(mnEasyHelpTextX(0), -221.0f - 20.0f);

    const std::string narrow = "Short";
    mnEasyHelpSetText(narrow.c_str());
    // Seven frames fade the old text out and the eighth builds the new one, so ten are enough.
    frames(10);
    EXPECT_EQ(mnEasyHelpText(1), nullptr);
}

TEST_F(EasyHelp, VisibilityAndPosition) {
    frames(1);
    EXPECT_EQ(mnEasyHelpIsVisible(), 0);
    // The setter returns the previous visibility: 0 here, 1 when hiding below.
    EXPECT_EQ(mnEasyHelpSetVisible(1), 0);   // shown empty
    frames(2);
    EXPECT_EQ(mnEasyHelpText(0), nullptr);
    mnEasyHelpSetText("Help");
    frames(3);
    ASSERT_NE(mnEasyHelpText(0), nullptr);
    EXPECT_EQ(mnEasyHelpSetY(20.0f), 120.0f);
    frames(1);
    f32 r[4];
    txtGetRect(mnEasyHelpText(0), r);
    // 3 more than the 120 returned by the setter, read after a frame has run.
    EXPECT_EQ(r[1], 123.0f);
    EXPECT_EQ(mnEasyHelpSetVisible(0), 1);   // the text goes at once
    EXPECT_EQ(mnEasyHelpText(0), nullptr);
    // Unlike the text, the bar is given frames to fade.
    frames(4);
    EXPECT_EQ(mnEasyHelpBarAlpha(), 0);
}

}  // namespace
