// The online session's error dialog: the code in its line, closing by pad,
// and an acknowledged dialog that does not open again.
#include "menu_rig.h"

#include "gfx2d/font.h"
#include "gfx2d/text_rig.h"
#include "menu/message_window.h"
#include "net/online.h"
#include "net/online_dialog.h"
#include "runtime/flow_state.h"
#include "runtime/pad.h"

#include <string>

namespace {

struct OnlineDialog : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_TRUE(startWindowTexts());
        onlClearErrorAck();
    }
    void TearDown() override {
        onlCloseErrorDialog();
        onlClearErrorAck();
        MenuTest::TearDown();
    }
    static void press(u32 mask) { const_cast<PadState*>(padGetState(0))->pressed = mask; }
};

TEST_F(OnlineDialog, ShowsTheCodeClosesOnConfirmAndStaysClosedOnceAcknowledged) {
    onlSetErrorCode(0x80410d0c);
    EXPECT_EQ(onlMessageDialog(kOnlMsgLinkLost), 0);
    ASSERT_EQ(onlIsErrorDialogOpen(), 1);
    MnMsgWinWork* w = onlErrorWindow();
    int frames = 0;
    while (mnMsgWinGetStat(w) != 2 && frames++ < 120) onlMessageDialog(kOnlMsgLinkLost);
    ASSERT_EQ(mnMsgWinGetStat(w), 2);
    const std::string line = mnMsgWinLineText(w, 1, 0) ? mnMsgWinLineText(w, 1, 0) : "";
    EXPECT_NE(line.find("0x80410d0c"), std::string::npos) << line;
    press(0);
    EXPECT_EQ(onlMessageDialog(kOnlMsgLinkLost), 0);   // waits for a button
    press(0x4000);
    int done = 0;
    for (frames = 0; !done && frames < 120; ++frames) {
        done = onlMessageDialog(kOnlMsgLinkLost);
        press(0);
    }
    EXPECT_EQ(done, 1);
    EXPECT_EQ(onlIsErrorDialogOpen(), 0);
    EXPECT_EQ(onlGetErrorCode(), 0u);
    EXPECT_EQ(onlErrorAcknowledged(), 1);
    EXPECT_EQ(onlMessageDialog(kOnlMsgLinkLost), 1);   // acknowledged: no second window
    EXPECT_EQ(onlIsErrorDialogOpen(), 0);
}

}  // namespace

namespace {

// The online session finds no service: the dialog shows its code, and after
// it the session closes and hands over to the menus.
TEST_F(OnlineDialog, AnOnlineSessionWithoutAServiceShowsItsCodeAndReturnsToTheMenus) {
    flowSetMode(0, FLOW_ONLINE_A);
    onlSessionBegin(kOnlKindOnline);
    sessSetSaveRequest(0);
    onlGoStep(1);   // the opening's loads are the program's part
    bool shown = false;
    int frames = 0;
    for (; frames < 600 && flowGetMode(0) == FLOW_ONLINE_A; ++frames) {
        press(0);
        if (MnMsgWinWork* w = onlErrorWindow(); w && mnMsgWinGetStat(w) == 2) {
            const char* line = mnMsgWinLineText(w, 1, 0);
            shown = line && std::string(line).find("0x80410d0c") != std::string::npos;
            press(0x4000);
        }
        onlFrame();
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(flowGetMode(0), FLOW_MAIN_MENU);
    EXPECT_EQ(onlIsOnline(), 0);
    EXPECT_EQ(sessSaveRequest(), 1);
    EXPECT_EQ(onlGetStep(0), 11);
    EXPECT_EQ(onlIsErrorDialogOpen(), 0);
    EXPECT_LT(frames, 600);
}

}  // namespace
