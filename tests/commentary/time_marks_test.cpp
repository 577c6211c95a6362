// The time-mark watcher: its midfield window, its minutes, the countdown and
// the rest after a said line.
#include "watchers_rig.h"

#include "commentary/context.h"
#include "commentary/phrase_data.h"
#include "commentary/scheduler.h"
#include "commentary/time_marks.h"
#include "match/match_host.h"

#include <gtest/gtest.h>

namespace {

// Drives task 39, which watches the minute and the ball, and the line task kept under kLineTask.
// One test calls the watcher directly for each row of a table, one follows task 39 as its callback
// moves from watch to rest and back, and one reads the conditions the line hands to the say trace.
// Minute and ball position are global state, so the fixture resets them after each test.
constexpr u32 kLineTask = 0x8000005d;

class TimeMarks : public wrig::Watchers {
protected:
    CommentaryTask* t = nullptr;
    void SetUp() override {
        Watchers::SetUp();
        mchSetPauseEnabled(1);
        // The base fixture leaves 1000 steps here, and with steps left minute 16 starts no line.
        gwbGet()->run.periodStepsLeft = 0;
        void* block[8] = {cmiGet(), cmtLeadTracker(), cmtZoneStats(), cmtEventLog()};
        cmtTimeMarkInit(block);
        t = cmtTaskFind(39);
        ASSERT_NE(t, nullptr);
    }
    void TearDown() override {
        gmoCondOverrides()->minute = -1;
        balGet()->x = 0;
        Watchers::TearDown();
    }
    static void at(s32 minute, f32 x) {
        gmoCondOverrides()->minute = minute;
        balGet()->x = x;
    }
};

TEST_F(TimeMarks, TheLineStartsInMidfieldAtItsMinutes) {
    // Both ends of the window count: 3840.0 and -3840.0 start the line, 3840.5 does not. Minute 60
    // starts it with 500 steps left; minute 16 does so at 0 but not at 500.
    struct Row {
        s32 minute;
        f32 x;
        u32 countdown;
        bool line;
    } rows[] = {{15, 3840.0f, 0, true},  {15, 3840.5f, 0, false}, {15, -3840.0f, 0, true},
                {60, 0.0f, 500, true},   {16, 0.0f, 500, false},  {16, 0.0f, 0, true}};
    for (const Row& r : rows) {
        at(r.minute, r.x);
        gwbGet()->run.periodStepsLeft = r.countdown;
        cmtTimeMarkWatch(t);
        EXPECT_EQ(cmtTaskExists(kLineTask), r.line) << r.minute << " " << r.x << " " << r.countdown;
        // Removed so that the next row's check cannot find this row's line.
        cmtTaskKillById(kLineTask);
        pass();
    }
}

TEST_F(TimeMarks, AfterASaidLineTheWatcherRestsUntilMinuteNineteen) {
    crig::Image img;
    cmtGetContext()->phraseSet = 1;
    crig::Image::root(cmtEventTreeIndex(46, 1), img.node(crig::control(1, 2), {img.say(1046)}));
    at(15, 0);
    cmtTimeMarkLine(cmtTaskCreate(kLineTask, cmtTimeMarkLine, 17, nullptr));
    ASSERT_EQ(cmtTimeMarkSaid(), 1);
    cmtResetSpeech();   // the speaker falls silent
    pass(5);            // and the watcher sees the minute again
    EXPECT_FALSE(cmtTaskExists(kLineTask));
    ASSERT_TRUE(cmtTaskHasCallback(39, cmtTimeMarkRest));
    for (s32 m : {15, 16, 17, 18}) {
        at(m, 0);
        pass();
        EXPECT_TRUE(cmtTaskHasCallback(39, cmtTimeMarkRest)) << m;
    }
    at(19, 0);
    pass();
    EXPECT_TRUE(cmtTaskHasCallback(39, cmtTimeMarkWatch));
    EXPECT_EQ(cmtTimeMarkSaid(), 0);
}

TEST_F(TimeMarks, TheLineSaysTheMinuteAndPeriod) {
    at(60, 0);
    gwbGet()->run.period = 1;
    CommentaryTask* l = cmtTaskCreate(kLineTask, cmtTimeMarkLine, 17, nullptr);
    ASSERT_NE(l, nullptr);
    // The test creates this line itself, so it also has to do the data copy between the line's
    // task and the watcher's.
    cmtTaskCopyData(l, t);
    cmtTimeMarkLine(l);
    const said::Said* s = last(46);
    ASSERT_NE(s, nullptr);
    for (s32 b : {5, 6, 52, 54, 50, 64, 67}) EXPECT_TRUE(said::has(*s, b)) << b;
    for (s32 b : {0, 1, 51, 60}) EXPECT_FALSE(said::has(*s, b)) << b;
}

}  // namespace
