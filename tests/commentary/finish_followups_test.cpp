// The finishing follow-ups: they wait for the next logged event, the wide
// line keeps the next one quiet, task 35 runs once at a time and task 34's
// guard holds only while its task lives.
#include "watchers_rig.h"

#include "commentary/context.h"
#include "commentary/line_set.h"
#include "commentary/lines_followups.h"
#include "commentary/phrase_data.h"
#include "commentary/scheduler.h"

#include <gtest/gtest.h>

namespace {

class Followups : public wrig::Watchers {
protected:
    crig::Image img;
    void SetUp() override {
        Watchers::SetUp();
        speakIn(1);
    }
    // Trees for the lines that the phrase set has.
    void speakIn(u32 set) {
        cmtGetContext()->phraseSet = s32(set);
        for (u32 e : {38u, 39u, 40u, 41u, 42u})
            if (cmtEventTreeIndex(e, set) != 254)
                crig::Image::root(cmtEventTreeIndex(e, set), img.node(crig::control(1, 2), {img.say(3000 + e)}));
    }
    // A shot (type 4) by actor 9 standing at x, z.
    static void shot(f32 x, f32 z) {
        place(9, x, z);
        logEvent(4, 9);
    }
};

TEST_F(Followups, EachWaitsForTheNextEventThenDecidesOnce) {
    CommentaryEventLog* log = cmtEventLog();
    log->isNew = 0;
    cmtStartFollow35(log);
    pass(4);
    EXPECT_TRUE(cmtTaskExists(35));
    EXPECT_TRUE(said::gSaid.empty());
    shot(8000.0f, 0);
    pass();
    EXPECT_FALSE(cmtTaskExists(35));
    ASSERT_EQ(count(40), 1u);
    const said::Said* s = last(40);
    for (s32 b : {0, 3, 4}) EXPECT_TRUE(said::has(*s, b)) << b;
    EXPECT_FALSE(said::has(*s, 1));
}

TEST_F(Followups, TheWideLineKeepsTheNextLineQuiet) {
    speakIn(2);   // the set with the wide line
    CommentaryEventLog* log = cmtEventLog();
    log->isNew = 0;
    cmtStartFollow37(log);
    cmtStartFollow36(log);
    pass(3);
    shot(8000.0f, 6000.0f);
    pass();
    EXPECT_EQ(count(42), 1u);
    EXPECT_EQ(cmtWideLineSaid(), 1);
    EXPECT_EQ(count(41), 0u);
    EXPECT_FALSE(cmtTaskExists(36));
    EXPECT_FALSE(cmtTaskExists(37));
    // A stop ends the waiting tasks silently and forgets the wide line.
    cmtStartFollow37(log);
    log->isNew = 0;
    pass(3);
    cmtSetSituation(3, 1);
    pass();
    EXPECT_FALSE(cmtTaskExists(37));
    EXPECT_EQ(cmtWideLineSaid(), 0);
}

TEST_F(Followups, TaskThirtyFiveStartsOnceAtATime) {
    CommentaryEventLog* log = cmtEventLog();
    log->isNew = 0;
    cmtStartFollow35(log);
    CommentaryTask* first = cmtTaskFind(35);
    ASSERT_NE(first, nullptr);
    pass();
    cmtStartFollow35(log);
    EXPECT_EQ(cmtTaskFind(35), first);
    EXPECT_EQ(cmtTaskLiveCount(), 1);
}

TEST_F(Followups, TheGuardOfTaskThirtyFourHoldsOnlyWhileTheTaskLives) {
    CommentaryEventLog* log = cmtEventLog();
    shot(8000.0f, 0);
    log->isNew = 0;
    EXPECT_EQ(cmtStartFollow34(log), 1);
    EXPECT_EQ(log->follow34Guard, 1);
    EXPECT_EQ(cmtTaskFind(34)->params[0], 9);
    EXPECT_EQ(cmtStartFollow34(log), 0);
    // A goal during the pressure spell ends the task before it could free the guard.
    cmtTaskEndFrom(4);
    pass();
    ASSERT_FALSE(cmtTaskExists(34));
    ASSERT_EQ(log->follow34Guard, 1);
    EXPECT_EQ(cmtStartFollow34(log), 1);
    EXPECT_TRUE(cmtTaskExists(34));
}

TEST_F(Followups, TaskThirtyFourStopsWhenItsActorLeavesTheFinalThird) {
    CommentaryEventLog* log = cmtEventLog();
    shot(8000.0f, 0);
    log->isNew = 0;
    cmtStartFollow34(log);
    pass(3);
    EXPECT_TRUE(cmtTaskExists(34));
    place(9, 3000.0f, 0);
    pass();
    EXPECT_FALSE(cmtTaskExists(34));
    EXPECT_EQ(log->follow34Guard, 0);
    EXPECT_TRUE(said::gSaid.empty());
}

TEST_F(Followups, TaskThirtyFourSaysAPassOfItsTeamAndStartsTaskThirtyFive) {
    CommentaryEventLog* log = cmtEventLog();
    shot(8000.0f, 0);
    log->isNew = 0;
    cmtStartFollow34(log);
    pass(3);
    place(9, 8600.0f, 0);   // 768 ahead of him is the box
    place(10, 9500.0f, 3000.0f);
    logEvent(1, 9);   // a pass by the same man to team-mate 10
    log->events[0][32] = 10;
    log->events[0][33] = 2;
    const u16 angle = 30000;
    std::memcpy(&log->events[0][38], &angle, 2);
    pass();
    ASSERT_EQ(count(39), 1u);
    const said::Said* s = last(39);
    EXPECT_TRUE(said::has(*s, 3));
    EXPECT_TRUE(said::has(*s, 4));
    EXPECT_FALSE(said::has(*s, 0));
    EXPECT_TRUE(cmtTaskExists(35));
    EXPECT_EQ(log->follow34Guard, 0);
}

}  // namespace
