// The presentation sequence through the engine stand-in's staging: the lists
// in their order, one line per silent pass, the hook flag handshake and the
// clean-up, and the presentation class and score bits.
#include "watchers_rig.h"

#include "commentary/goal.h"
#include "commentary/lines_entries.h"
#include "commentary/play_start.h"
#include "commentary/presentation.h"
#include "commentary/scheduler.h"
#include "overlays/game/game_presentation.h"
#include "sound/sound_director.h"

#include <gtest/gtest.h>

namespace {

class CommentaryPresentation : public wrig::Watchers {
protected:
    void SetUp() override {
        Watchers::SetUp();
        gmoStagingReset();
        sndHookSetFlag(0);
        gwbGet()->run.periodStepsLeft = 0;   // the period's clock stands
        gwbGet()->run.countdownActive = 0;
        void* block[8] = {cmtEventLog(), cmtGoalRecord(), cmiGet(),          cmtLeadTracker(),
                          cmtZoneStats(), nullptr,       cmtFoulRecord(), cmtPlayStartState()};
        cmtStartPresentation(block);
        cmiGet()->kind = kMatchFriendly;
    }
    void TearDown() override {
        gmoStagingReset();
        sndHookSetFlag(0);
        Watchers::TearDown();
    }
    // One engine frame and one commentary pass.
    void frame(u32 n = 1) {
        for (u32 i = 0; i < n; ++i) {
            gmoStagingFrame();
            pass();
        }
    }
    static std::vector<u32> spoken() {
        std::vector<u32> out;
        for (u32 e : events())
            if (e != 0) out.push_back(e);
        return out;
    }
};

TEST_F(CommentaryPresentation, AnOpeningSaysItsLineThenTheListAndClosesWithTheHandshake) {
    gmoStageOpening();
    frame();
    EXPECT_EQ(sndHookGetFlag(), 1);
    EXPECT_TRUE(cmtGetSituation(15));
    EXPECT_TRUE(cmtGetSituation(20));
    EXPECT_TRUE(cmtTaskExists(kCmtPresentationHookTask));
    frame(40);
    const std::vector<u32> b = {53, 106, 186, 171, 176, 54, 123, 125};
    EXPECT_EQ(spoken(), b);
    // the list's end told the engine, which ended it; the commentary closed it
    EXPECT_EQ(sndHookGetFlag(), 3);
    EXPECT_FALSE(cmtGetSituation(15));
    EXPECT_FALSE(cmtGetSituation(20));
    EXPECT_FALSE(cmtTaskExists(kCmtPresentationHookTask));
    // a period follows: the kick-off watcher waits again and the task waits for the next one
    EXPECT_TRUE(cmtTaskExists(7));
    EXPECT_TRUE(cmtTaskHasCallback(kCmtPresentationTask, cmtPresentationWait));
    EXPECT_EQ(gmoStagedPresentation(), 0);
}

TEST_F(CommentaryPresentation, ListLinesWaitForSilenceAndTheIndexPassesARefusedLine) {
    gmoStageOpening();
    frame();
    CommentaryTask* t = cmtTaskFind(kCmtPresentationTask);
    ASSERT_NE(t, nullptr);
    frame(2);
    const s32 at = t->params[3];
    // a refused line is lost, the list moves on
    cmtTaskBlockId(kCmtListLineTask, 3);
    frame();
    EXPECT_EQ(t->params[3], at + 1);
    const size_t before = said::gSaid.size();
    frame();
    EXPECT_EQ(t->params[3], at + 2);
    EXPECT_EQ(said::gSaid.size(), before) << "the refused line was said";
}

TEST_F(CommentaryPresentation, AnOpeningToTheEndingStopsAtTheStakesAndAsksTheEngineToEnd) {
    gmoStageOpening();
    frame();
    cmtPresentationState()->endingFlag = 1;
    CommentaryTask* t = cmtTaskFind(kCmtPresentationTask);
    ASSERT_NE(t, nullptr);
    pass(12);
    // the list stands at the stakes line and the engine was told to end
    EXPECT_EQ(cmtPresentationEntry(u32(t->params[3])), &cmtSayPresentationStakes);
    EXPECT_EQ(count(176), 0u);
    frame(3);
    EXPECT_EQ(sndHookGetFlag(), 3);
}

TEST_F(CommentaryPresentation, ABreakSaysItsLineAndListAndTheLastOneEndsTheTask) {
    gmoStageBreak(0, 0);
    frame();
    EXPECT_EQ(sndHookGetFlag(), 1);
    const said::Said* s = last(51);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(said::has(*s, 2));     // period 0
    EXPECT_TRUE(said::has(*s, 307));   // the score bits apply
    EXPECT_TRUE(said::has(*s, 308));   // 0-0
    frame(20);
    const std::vector<u32> b = {51, 168, 169, 52};
    EXPECT_EQ(spoken(), b);
    // no period follows: the presentation task is done
    EXPECT_FALSE(cmtTaskExists(kCmtPresentationTask));
}

TEST(PresentationBits, ScorePairs) {
    const s32 cases[][3] = {{0, 0, 308}, {1, 0, 309}, {0, 1, 310}, {1, 1, 311}, {2, 1, 314},
                            {1, 2, 315}, {3, 0, 317}, {10, 10, 428}};
    for (auto c : cases) EXPECT_EQ(cmtScorePairBit(c[0], c[1]), c[2]) << c[0] << "-" << c[1];
}

TEST(PresentationBits, FriendliesAndTheOtherFixedKindsAreClassTen) {
    CommentaryMatchInfo info{};
    const s16 scores[2] = {0, 0};
    for (s32 kind : {1, 2, 3, 19}) {
        info.kind = kind;
        for (u32 t : {0u, 1u}) EXPECT_EQ(cmtPresentationClass(&info, t, scores), 10) << kind;
    }
}

}  // namespace
