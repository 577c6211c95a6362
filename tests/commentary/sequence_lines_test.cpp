// The event-sequence lines: the detail line lets one event go by, the pair
// line follows a restart only after a stop or a cross, and a stop before the
// next event adds the pair's second line.
#include "watchers_rig.h"

#include "commentary/attempts.h"
#include "commentary/context.h"
#include "commentary/entry_fields.h"
#include "commentary/lines_entries.h"
#include "commentary/lines_followups.h"
#include "commentary/scheduler.h"

#include <gtest/gtest.h>

namespace {

constexpr u32 kDetail = 0x80000017;

class Sequences : public wrig::Watchers {
protected:
    void SetUp() override {
        Watchers::SetUp();
        cmtSequenceReset(1);
        cmtSequenceInit(nullptr);
        gwbGet()->run.workByteC = 1;
    }
    // A logged event with its stamp; byte 32 the target or sub-code, 33 the kick type.
    static void event(s32 type, u8 target = 0, u8 kick = 0) {
        static s32 stamp = 100;
        logEvent(u32(type), 3);
        CommentaryEventLog* l = cmtEventLog();
        ++stamp;
        std::memcpy(&l->events[0][24], &stamp, 4);
        l->events[0][32] = target;
        l->events[0][33] = kick;
    }
    // One pass that sees the event, then the log's flag drops.
    void see() {
        pass();
        cmtEventLog()->isNew = 0;
    }
};

TEST_F(Sequences, TheDetailLineLetsTheNextEventGoBy) {
    event(1);
    see();
    CommentaryTask* d = cmtTaskFind(kDetail);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(cmtTaskHasCallback(kDetail, cmtSayEventDetail));
    EXPECT_EQ(d->params[2], cmtEntryWord(cmtEventLog()->events[0], 24));
    cmtTaskKillById(kDetail);
    event(1);   // n + 1: ignored
    see();
    EXPECT_FALSE(cmtTaskExists(kDetail));
    event(1);   // n + 2: the next line
    see();
    EXPECT_TRUE(cmtTaskExists(kDetail));
}

TEST_F(Sequences, NoDetailWithoutTheWorkByteOrDuringAStop) {
    gwbGet()->run.workByteC = 0;
    event(1);
    see();
    EXPECT_FALSE(cmtTaskExists(kDetail));
    gwbGet()->run.workByteC = 1;
    cmtSetSituation(5, 1);
    event(1);
    see();
    EXPECT_FALSE(cmtTaskExists(kDetail));
}

TEST_F(Sequences, InLanguageFiveAStopBeforeHandsOverToTheTally) {
    // The tally runs in the same pass (it has no delay) and ends without a
    // shooter; the detail line would wait five passes.
    for (s32 language : {0, 5}) {
        cmtGetContext()->language = language;
        event(3);
        event(1);
        cmtTaskSetNext(cmtTaskFind(29), cmtSequenceWatch, nullptr);
        see();
        EXPECT_EQ(cmtTaskHasCallback(kDetail, cmtSayEventDetail) != 0, language == 0) << language;
        cmtTaskKillById(kDetail);
    }
}

// The pair line runs in the pass that starts it.
TEST_F(Sequences, ThePairLineFollowsARestartAfterAStopOnly) {
    event(3);
    see();
    event(7, 2, 2);   // a type-7 pair restart after the stop
    see();
    EXPECT_EQ(count(28), 1u);
    EXPECT_EQ(cmtTaskFind(30)->params[1], 1);
    event(7, 2);   // a second type-7 event: its previous one is no stop
    see();
    see();
    EXPECT_EQ(count(28), 1u);
}

TEST_F(Sequences, AStopBeforeTheNextEventAddsThePairsSecondLine) {
    event(6);
    see();
    event(9, 2);
    see();
    ASSERT_EQ(count(28), 1u);
    EXPECT_FALSE(said::has(*last(28), 0));
    cmtSetSituation(5, 1);
    pass();
    ASSERT_EQ(count(29), 1u);
    EXPECT_FALSE(said::has(*last(29), 0));
    // A new event first: no second line.
    cmtSetSituation(5, 0);
    event(6);
    see();
    event(9, 2);
    see();
    event(1);
    pass();
    cmtSetSituation(5, 1);
    pass();
    EXPECT_EQ(count(29), 1u);
}

}  // namespace
