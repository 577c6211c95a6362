// The build-up watcher's hold, its check of where the ball came from, and the
// goalless first minute.
#include "watchers_rig.h"

#include "commentary/build_up.h"
#include "commentary/context.h"
#include "commentary/line_set.h"
#include "commentary/scheduler.h"

#include <gtest/gtest.h>

namespace {

// Runs the build-up watcher on the rig's shared commentary state. The init call creates task 31,
// which the tests step by hand through its callbacks, and task 57 for the goalless minute.
class BuildUp : public wrig::Watchers {
protected:
    crig::Image img;
    CommentaryTask* task(u32 id) { return cmtTaskFind(id); }
    void SetUp() override {
        Watchers::SetUp();
        void* block[8] = {cmtEventLog(), cmtZoneStats(), cmtLeadTracker(), nullptr,
                          cmiGet(),      nullptr,        nullptr,          nullptr};
        cmtBuildUpInit(block);
        // The history is global, so entries left by an earlier test could otherwise be taken for
        // the origin of the ball.
        std::memset(gmoPresentationState()->history, 0, sizeof gmoPresentationState()->history);
    }
    // History entry n: its code word, subject and sub-code.
    static void entry(u32 n, u32 code, u8 subject, u8 sub = 0) {
        // The fields start 4 bytes into the entry, which puts the subject at byte 8 and the
        // sub-code at byte 37.
        u8* e = gmoPresentationState()->history[n] + 4;
        wrU32(e, code);
        e[4] = subject;
        e[33] = sub;
    }
};

TEST_F(BuildUp, TheHoldSilencesTheLinesOfItsPassOnly) {
    cmtGetContext()->phraseSet = 1;
    // Event 17 needs a tree of its own, so that the refusal below can only come from the hold; the
    // same call succeeds once the hold is gone.
    crig::Image::root(cmtEventTreeIndex(17, 1), img.node(crig::control(1, 2), {img.say(1017)}));
    CommentaryTask* t = task(31);
    ASSERT_NE(t, nullptr);
    t->params[3] = 0;
    EXPECT_EQ(cmtBuildUpSpeak(t), 1);
    EXPECT_EQ(cmtBuildUpHold(), 1);
    EXPECT_TRUE(cmtTaskExists(55));
    CmtSet<2> s;
    EXPECT_EQ(cmtSay(17, &s.set, 1), 0) << "a line got past the hold";
    // the clearing task runs last in the pass
    pass();
    EXPECT_EQ(cmtBuildUpHold(), 0);
    EXPECT_FALSE(cmtTaskExists(55));
    EXPECT_EQ(cmtSay(17, &s.set, 1), 1);
}

TEST_F(BuildUp, FiveStepsThenBackToWatching) {
    CommentaryTask* t = task(31);
    ASSERT_NE(t, nullptr);
    t->params[3] = 0;
    // The step counter in params[3] goes from 0 to 4 here. The fifth call wraps it to 0, releases
    // the hold and sets a delay before watching resumes.
    for (int i = 0; i < 4; ++i) cmtBuildUpSpeak(t);
    EXPECT_EQ(t->params[3], 4);
    cmtBuildUpSpeak(t);
    EXPECT_EQ(t->params[3], 0);
    EXPECT_EQ(cmtBuildUpHold(), 0) << "back to watching clears the hold";
    EXPECT_GT(t->delay, 0);
}

TEST_F(BuildUp, AStoppedPlayOrTheAttackingThirdDropsTheMoveUnheld) {
    CommentaryTask* t = task(31);
    ASSERT_NE(t, nullptr);
    t->params[3] = 0;
    t->params[2] = t->runCount;
    gwbGet()->run.countdownActive = 0;
    gwbGet()->run.periodStepsLeft = 5;   // play stands
    // The call still returns 1, but it takes no hold and hands task 31 back to the watch callback.
    EXPECT_EQ(cmtBuildUpSpeak(t), 1);
    EXPECT_EQ(cmtBuildUpHold(), 0);
    EXPECT_TRUE(cmtTaskHasCallback(31, cmtBuildUpWatch));
}

TEST_F(BuildUp, TheMoveIsFollowedOnlyWhenTheOtherTeamGaveTheBallAway) {
    CommentaryTask* t = task(31);
    ASSERT_NE(t, nullptr);
    struct Row {
        u8 from, sub;
        int want;
    } rows[] = {{14, 0, 1}, {14, 6, 0}, {14, 16, 0}, {0, 0, 0}};
    // Entry 0 is the newest. The check has to look past entry 1, whose subject 255 is no player,
    // to find who lost the ball in entry 2. Actor 14 is on the other team, so sub-code 0 passes,
    // while 6 and 16 are refused even from him.
    for (const Row& r : rows) {
        std::memset(gmoPresentationState()->history, 0, sizeof gmoPresentationState()->history);
        entry(0, 2, 3);   // the mover, team 0
        entry(1, 2, 255);
        entry(2, 1, r.from, r.sub);
        t->params[1] = 0;
        EXPECT_EQ(cmtBuildUpCheck(t), r.want) << int(r.from) << " " << int(r.sub);
    }
    // The last row, with subject 0, was refused and must not have overwritten the actor set by an
    // earlier row.
    EXPECT_EQ(cmtGetContext()->sayActor, 14);
}

TEST_F(BuildUp, AGoallessFirstMinuteIsMarked) {
    for (bool goal : {false, true}) {
        cmtLeadTrackerReset(cmtLeadTracker(), 1, 0);
        LeadTracker* z = cmtLeadTracker();
        z->goalless[0] = 1;
        z->goalless[1] = goal ? 0 : 1;
        z->goallessMinuteMark = 0;
        // SetUp's init has already made a task 57; killing it first ensures that the lookup below
        // finds the one made for this round.
        cmtTaskKillById(57);
        void* block[8] = {cmtEventLog(), cmtZoneStats(), z, nullptr, cmiGet(), nullptr, nullptr, nullptr};
        cmtBuildUpInit(block);
        CommentaryTask* t = task(57);
        ASSERT_NE(t, nullptr);
        // One frame short of sixty seconds the task must still wait. On the next frame it finishes
        // in both rounds, but the mark is set only if both goalless flags are still 1.
        cmtZoneStats()->activeFrames = u32(cmtFrames(60.0f)) - 1;
        EXPECT_EQ(cmtGoallessMinute(t), 0);
        cmtZoneStats()->activeFrames++;
        EXPECT_EQ(cmtGoallessMinute(t), 1);
        EXPECT_EQ(z->goallessMinuteMark, goal ? 0 : 1) << goal;
    }
}

}  // namespace
