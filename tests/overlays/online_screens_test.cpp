// The online set-up screens' steps: each keeps its step in the scene table,
// the load step and the set-up screen share one unload job that the set-up
// screen's end cancels, and the session's close forgets the load step.
#include "overlays/netlib_rig.h"

#include "net/online_steps.h"
#include "overlays/netlib/netlib_setup_view.h"
#include "overlays/select1/select1_online.h"
#include "runtime/sys_utils.h"
#include "overlays/formation/formation.h"
#include "runtime/flow_state.h"
#include "screens/setup/match_load.h"
#include "screens/setup/online_screens.h"
#include "screens/setup/scene_table.h"
#include "screens/setup/setup_flow.h"

#include <gtest/gtest.h>

namespace {

class OnlineScreens : public ovlrig::NetlibRig {
protected:
    void SetUp() override {
        NetlibRig::SetUp();
        jobResetForTest();
        s1oOnlineScreenReset();
        nloSetLinkTest(1);
        for (int slot : {kMstSlotOnlineScene, kMstSlotOnlineLoad, kMstSlotOnlineSide, kMstSlotOnlineFormation,
                         kMstSlotUnloadJobs})
            mstSceneWord(slot) = 0;
    }
    void TearDown() override {
        mstOnlineSetUpUnload();
        jobResetForTest();
        s1oOnlineScreenReset();
        nloSetLinkTest(1);
        NetlibRig::TearDown();
    }
    // Steps with the file loader served between them until the step answers 1.
    template <typename F>
    static int runUntilDone(F step, int limit = 60) {
        for (int n = 0; n < limit; ++n) {
            if (step()) return n;
            frames();
        }
        return -1;
    }
};

TEST_F(OnlineScreens, TheUnloadJobIsRegisteredOnceAndCancelledByTheSetUpScreensEnd) {
    mstSetup()->teamId[0] = 12;
    mstSetup()->teamId[1] = 40;
    EXPECT_EQ(mstOnlineSetUpLoadStep(), 0);
    const u32 job = mstOnlineSetUpJob();
    EXPECT_NE(job, 0u);
    EXPECT_EQ(jobCount(), 1);
    EXPECT_EQ(mstSceneWord(kMstSlotOnlineLoad), 1);
    s1oOnlineScreenEnd();
    EXPECT_GE(runUntilDone(mstOnlineSetUpLoadStep), 0);
    EXPECT_EQ(mstSceneWord(kMstSlotOnlineLoad), 0) << "reset once done";
    EXPECT_EQ(mstSetup()->teamId[1], mstSetup()->teamId[0]) << "the other end takes the chosen team";

    s1oOnlineScreenReset();
    onlSession()->matchOption1 = 1;
    EXPECT_EQ(mstOnlineSetUpStep(), 0);
    EXPECT_EQ(mstOnlineSetUpJob(), job) << "no second job";
    EXPECT_EQ(jobCount(), 1);
    for (int n = 0; n < 5; ++n) {
        frames();
        EXPECT_EQ(mstOnlineSetUpStep(), 0) << "the screen stands";
    }
    s1oOnlineScreenEnd();
    EXPECT_GE(runUntilDone(mstOnlineSetUpStep), 0);
    EXPECT_EQ(mstOnlineSetUpJob(), 0u);
    EXPECT_EQ(jobCount(), 0) << "cancelled";
    EXPECT_EQ(mstSceneWord(kMstSlotOnlineScene), 0);
    onlSession()->matchOption1 = 0;
}

// The formation scene waits for the files, then for the formation screen's
// answer, and leaves slot 41 at 0 for the next match.
TEST_F(OnlineScreens, TheFormationStepRunsTheFormationScreenToItsAnswer) {
    flowSetMode(0, FLOW_ONLINE_A);
    mstFormationScreenReset();
    EXPECT_EQ(mstOnlineFormationStep(), 0);
    EXPECT_EQ(mstSceneWord(kMstSlotOnlineFormation), 1);
    EXPECT_EQ(mstFormationScreenStepNo(), 0) << "the screen waits for the files";
    const int n = runUntilDone(mstOnlineFormationStep, 400);
    EXPECT_GE(n, int(kFmoSessionPolls)) << "the formation session ran";
    EXPECT_EQ(mstSceneWord(kMstSlotOnlineFormation), 0);
    EXPECT_EQ(mstFormationScreenStepNo(), 0);
    flowSetMode(0, 0);
}

// A network session whose link is down leaves the load step without waiting
// for the screen.
TEST_F(OnlineScreens, ALinkDownEndsTheLoadStepWithoutTheScreen) {
    sysNetSessionBegin(1, 0);
    nloSetLinkTest(0);
    EXPECT_GE(runUntilDone(mstOnlineSetUpLoadStep), 0);
    EXPECT_EQ(mstSceneWord(kMstSlotOnlineLoad), 0);
    sysNetSessionBegin(0, 0);
}

// The close of the session forgets the set-up screens' load step, so that
// the next session loads them again from the start.
TEST_F(OnlineScreens, TheSessionsCloseForgetsTheLoadStep) {
    mstSceneWord(kMstSlotOnlineLoad) = 4;   // left standing by a session cut short
    onlSessionBegin(0);
    onlGoStep(11);
    onlSession()->online = 1;
    for (int n = 0; n < 2000 && onlSession()->online; ++n) {
        onlBeginFrame();
        onlStepClose(onlSession());
        nloSessionTick();
        frames(5);
    }
    ASSERT_EQ(onlSession()->online, 0) << "closed";
    EXPECT_EQ(mstSceneWord(kMstSlotOnlineLoad), 0);
}

}  // namespace
