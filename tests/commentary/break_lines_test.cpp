// The break lines: one task per break from the picker, the player change it
// detects and tells, the foul lines' bits, and the user line's refusals.
#include "watchers_rig.h"

#include "commentary/break_lines.h"
#include "commentary/context.h"
#include "commentary/lines_entries.h"
#include "commentary/lines_followups.h"
#include "overlays/game/break_answers.h"

#include <gtest/gtest.h>

namespace {

class Breaks : public wrig::Watchers {
protected:
    s32 flags = 0;
    void SetUp() override {
        Watchers::SetUp();
        *gmoBreakAnswers() = GmoBreakAnswers{};
        cmtBreakReset(1);
    }
    void TearDown() override {
        *gmoBreakAnswers() = GmoBreakAnswers{};
        Watchers::TearDown();
    }
    // A change of the second kind under way, picked and told.
    CommentaryTask* change(s32 minute) {
        gmoCondOverrides()->minute = minute;
        gmoBreakAnswers()->changeCondA = gmoBreakAnswers()->changeCondB = 1;
        u32 id = 0;
        CmtTaskFn fn = nullptr;
        flags = 0;
        EXPECT_EQ(cmtPickBreakTask(&flags, &id, &fn), 1);
        EXPECT_EQ(id, kCmtChangeLineTask);
        CommentaryTask* t = cmtTaskCreate(id, fn, 4, nullptr);
        t->data[2] = cmtLeadTracker();
        t->data[3] = &flags;
        cmtChangeLine(t);
        return t;
    }
};

TEST_F(Breaks, ThePickerTakesOneOptionPerCallAndSkipsTheTakenOnes) {
    gmoBreakAnswers()->breakCondA = 1;
    cond('F', 1);
    gmoBreakAnswers()->breakCondB = 1;
    u32 id = 0;
    CmtTaskFn fn = nullptr;
    ASSERT_EQ(cmtPickBreakTask(&flags, &id, &fn), 1);
    EXPECT_EQ(id, kCmtFoulLineTask);
    EXPECT_EQ(fn, cmtFoulFollowArm);
    EXPECT_EQ(flags, 0x8);
    ASSERT_EQ(cmtPickBreakTask(&flags, &id, &fn), 1);
    EXPECT_EQ(id, kCmtRestartMarkB);
    EXPECT_EQ(flags, 0x18);
    EXPECT_EQ(cmtPickBreakTask(&flags, &id, &fn), 0);
    // In language 5 the foul option says its line at once.
    cmtGetContext()->language = 5;
    flags = 0;
    cmtPickBreakTask(&flags, &id, &fn);
    EXPECT_EQ(fn, cmtFoulLateNow);
    cond('F', -1);
}

TEST_F(Breaks, AChangeIsCountedAndToldAndItsWaitFreesTheFlags) {
    CommentaryTask* t = change(20);
    const BreakLineState& B = *cmtBreakState();
    EXPECT_EQ(B.changeKind, 2);
    EXPECT_EQ(B.changeCount, 1);
    ASSERT_LT(B.changeSide, 2);
    EXPECT_EQ(B.changeMinute[B.changeSide][0], 20);
    ASSERT_EQ(events(), (std::vector<u32>{1, 56}));
    EXPECT_TRUE(said::has(said::gSaid[0], 0));   // event 1 for a change of the second kind
    const said::Said& s = said::gSaid[1];
    for (s32 b : {1, 3, 9}) EXPECT_TRUE(said::has(s, b)) << b;
    for (s32 b : {0, 8, 105, 112, 121, 126, 133, 140, 145}) EXPECT_FALSE(said::has(s, b)) << b;
    // The wait holds while the change goes on, then frees every option.
    EXPECT_EQ(flags, 0x1);
    cmtChangeLineWait(t);
    EXPECT_EQ(flags, 0x1);
    gmoBreakAnswers()->changeCondA = 0;
    cmtChangeLineWait(t);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(B.changeKind, 3);
}

// A change made while the kick-off is awaited (after a goal) is told once the
// kick-off is taken, with the line built when it was made: the change is over
// by then.
TEST_F(Breaks, AChangeMadeBeforeTheKickOffIsToldOnceItIsTaken) {
    cmtSetSituation(2, 1);
    CommentaryTask* t = change(20);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(cmtChangeLineHeld(t), 0);
    gmoBreakAnswers()->changeCondA = gmoBreakAnswers()->changeCondB = 0;   // the kick ends it
    gmoCondOverrides()->minute = 21;
    cmtSetSituation(2, 0);
    EXPECT_EQ(cmtChangeLineHeld(t), 1);
    ASSERT_EQ(events(), (std::vector<u32>{1, 56}));
    EXPECT_TRUE(said::has(said::gSaid[0], 0));
    for (s32 b : {1, 3, 9}) EXPECT_TRUE(said::has(said::gSaid[1], b)) << b;
    EXPECT_EQ(flags, 0x1);
    cmtChangeLineWait(t);
    EXPECT_EQ(flags, 0);
}

TEST_F(Breaks, TwoChangesOfASideAndTheSoftReset) {
    change(20);
    cmtResetSpeech();
    said::gSaid.clear();
    cmtBreakReset(2);   // a presentation between them keeps the count
    change(30);
    const said::Said* s = last(56);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(said::has(*s, 3));   // not the first change since the full reset
    EXPECT_FALSE(said::has(*s, 8));   // the reset forgot the side
    cmtResetSpeech();
    change(31);
    EXPECT_TRUE(said::has(*last(56), 8));
    EXPECT_EQ(cmtBreakState()->changeCount, 3);
}

TEST_F(Breaks, AChangeOfTheFirstKindSaysBitZeroAlone) {
    cmtBreakState()->changeKind = 1;
    CommentaryTask* t = cmtTaskCreate(kCmtChangeLineTask, cmtChangeLine, 4, nullptr);
    cmtLeadTracker()->aggCode[0] = 19;   // ahead: the profile bits would stay clear anyway
    cmtChangeLine(t);
    ASSERT_EQ(events(), (std::vector<u32>{1, 56}));
    EXPECT_FALSE(said::has(said::gSaid[0], 0));
    EXPECT_EQ(said::gSaid[1].bits, std::vector<s32>{0});
}

TEST_F(Breaks, TheFoulLinesBits) {
    gmoMatchState()->decision = 3;
    cmtSayFoulLate(3);
    const said::Said* s = last(121);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->bits, (std::vector<s32>{0, 1, 6, 10, 12}));
    EXPECT_EQ(*cmtFoulFollowFlag(), 1);
    EXPECT_EQ(count(0), 1u);   // event 0 comes first when late bits are set
    *cmtFoulFollowFlag() = 0;
    gmoMatchState()->decision = 1;
    cmtSayFoulLate(0);
    EXPECT_EQ(last(121)->bits, (std::vector<s32>{2, 7, 8}));
    EXPECT_EQ(*cmtFoulFollowFlag(), 0);
    gmoBreakAnswers()->breakCondA = 1;
    cmtSayFoulLate(0);
    EXPECT_EQ(last(121)->bits, (std::vector<s32>{0, 1, 2, 7, 8}));
    // Event 188 names the decision level and the offender's count.
    gmoMatchState()->decision = 4;
    FoulRecord r{};
    r.team = 1;
    r.offender = 14;
    cmtFoulFollowLine(&r);
    const said::Said* f = last(188);
    ASSERT_NE(f, nullptr);
    for (s32 b : {0, 2, 6}) EXPECT_TRUE(said::has(*f, b)) << b;
    EXPECT_FALSE(said::has(*f, 7));
    gmoMatchState()->decision = 0;
}

TEST_F(Breaks, TheUserLineIsNeverChosenLateOrWithoutTime) {
    s32 c = -1;
    gmoCondOverrides()->minute = 85;
    EXPECT_EQ(cmtUserLineChoose(&c, 255, cmiGet()), 0);
    gmoCondOverrides()->minute = 60;
    gwbGet()->run.periodStepsLeft = 0;
    EXPECT_EQ(cmtUserLineChoose(&c, 255, cmiGet()), 0);
    gwbGet()->run.periodStepsLeft = 1000;
    EXPECT_EQ(cmtUserLineChoose(&c, 255, cmiGet()), 1);
    EXPECT_TRUE(c == 0 || c == 1);
    gmoCondOverrides()->minute = -1;
}

TEST_F(Breaks, TaskFortyRestsTwentySecondsAfterSlotTwoThenRotatesOn) {
    cmtUserLineInit(nullptr);
    CommentaryTask* t = cmtTaskFind(40);
    ASSERT_NE(t, nullptr);
    for (s32 i = 0; i < 3; ++i) pass();   // slots 0, 1 and 2
    EXPECT_EQ(t->params[1], 3);
    EXPECT_TRUE(cmtTaskHasCallback(40, cmtUserLineRotation) == 0);
    for (s32 i = 0; i < cmtFrames(20) - 2; ++i) pass();
    EXPECT_EQ(t->params[1], 3);
    pass(3);
    EXPECT_TRUE(cmtTaskHasCallback(40, cmtUserLineRotation));
    EXPECT_NE(t->params[1], 3);   // slots 3 and 4 get their turns again
}

}  // namespace
