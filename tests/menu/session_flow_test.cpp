// Flow mode 16 of a multi-console session: an exit asked for while its
// overlays load is taken in the session's own step, then the menus follow.
#include "menu_rig.h"

#include "net/online.h"
#include "net/session_data.h"
#include "runtime/flow_state.h"

namespace {

struct SessionFlow : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        mnTaskListsCreate();
        sessDataReset();
        sessSetSaveRequest(0);
        flowSetMode(0, FLOW_MULTI_SESSION);
    }
};

TEST_F(SessionFlow, AnExitSetWhileLoadingTakesEffectInTheSessionStep) {
    sessSetExit(1);
    sessFlowMode16();   // the start clears what was there
    EXPECT_EQ(sessGetExit(), 0);
    sessSetExitMenu();
    while (sessFlow16Step() < 6) {
        sessFlowMode16();
        ASSERT_EQ(flowGetMode(0), FLOW_MULTI_SESSION);
    }
    EXPECT_EQ(sessFlow16Step(), 6);
    for (int i = 0; i < 40 && flowGetMode(0) == FLOW_MULTI_SESSION; ++i) sessFlowMode16();
    EXPECT_EQ(flowGetMode(0), FLOW_MAIN_MENU);
    EXPECT_EQ(sessSaveRequest(), 1);
    EXPECT_EQ(sessFlow16Step(), 0);
}

TEST_F(SessionFlow, ContinuingBeginsALocalOnlineSessionForTheNextMatch) {
    onlSetMatchOption2(1);
    sessFlowMode16();
    while (sessFlow16Step() < 6) sessFlowMode16();
    sessSetExitContinue();
    for (int i = 0; i < 40 && flowGetMode(0) == FLOW_MULTI_SESSION; ++i) sessFlowMode16();
    EXPECT_EQ(flowGetMode(0), FLOW_ONLINE_A);
    EXPECT_EQ(onlIsOnline(), 1);
    EXPECT_EQ(onlGetKind(), 0);
    EXPECT_EQ(onlGetMatchOption1(), 1);
    EXPECT_EQ(onlGetMatchOption2(), 1);
    onlSetOnline(0);
}

}  // namespace
