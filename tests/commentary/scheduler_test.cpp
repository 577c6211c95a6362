/*
 * Drives the task scheduler one pass at a time and checks which tasks ran, in what order and how
 * often. The callbacks append to gRan, which pass() empties before each run, so a comparison sees
 * one pass alone. Some callbacks create, kill or end tasks from inside the pass, and their effect
 * shows in that list or the next. The tests share one pool, so each starts from a shutdown
 * followed by an init.
 */
#include "commentary/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gRan;
CommentaryTask gPool[kCmtPoolSize];

int note(CommentaryTask* t) {
    // runCount is read before the current run is counted, so a task's first run logs "10@0" and
    // its second "10@1".
    gRan.push_back(std::to_string(t->id) + "@" + std::to_string(t->runCount));
    return 1;
}

// Runs again on every pass, but from the second on both ids exist, so the creations add no
// duplicates.
int spawn(CommentaryTask* t) {
    note(t);
    cmtTaskCreate(50, note, 5, nullptr);
    cmtTaskCreate(51, note, 2, nullptr);
    return 1;
}

int quietThenCreate(CommentaryTask* t) {
    note(t);
    cmtTaskQuiet(1);
    EXPECT_EQ(cmtTaskCreate(0x80000005u, note, 10, nullptr), nullptr);
    EXPECT_NE(cmtTaskCreate(5, note, 10, nullptr), nullptr);
    cmtTaskEnd(t);
    return 1;
}

int killLater(CommentaryTask* t) {
    note(t);
    cmtTaskKillById(61);
    cmtTaskEnd(cmtTaskFind(62));
    return 1;
}

class Scheduler : public ::testing::Test {
protected:
    void SetUp() override {
        // Init returns 0 while the scheduler is already up, so the shutdown has to come first.
        cmtTaskShutdown();
        ASSERT_EQ(cmtTaskInit(gPool, kCmtPoolSize), 1);
        gRan.clear();
    }
    void TearDown() override { cmtTaskShutdown(); }
    static std::vector<std::string> pass() {
        gRan.clear();
        cmtTaskRun();
        return gRan;
    }
};

TEST_F(Scheduler, PriorityOrderAndTasksMadeDuringThePass) {
    EXPECT_EQ(cmtTaskInit(gPool, kCmtPoolSize), 0);   // once
    cmtTaskCreate(10, note, 4, nullptr);
    cmtTaskCreate(11, note, 4, nullptr);
    cmtTaskCreate(12, spawn, 3, nullptr);
    EXPECT_EQ(cmtTaskCreate(10, spawn, 1, nullptr)->callback, note);   // the existing task, unchanged
    // 50 (priority 5) runs behind its creator in this pass; 51 (priority 2) waits.
    EXPECT_EQ(pass(), (std::vector<std::string>{"12@0", "10@0", "11@0", "50@0"}));
    // Lower priorities run first, so 51 now leads; equal priorities keep their creation order.
    EXPECT_EQ(pass(), (std::vector<std::string>{"51@0", "12@1", "10@1", "11@1", "50@1"}));
}

TEST_F(Scheduler, PeriodsDelaysAndSuspension) {
    CommentaryTask* p = cmtTaskCreate(20, note, 4, nullptr);
    cmtTaskSetPeriod(p, 30);
    EXPECT_EQ(cmtTaskSetPeriod(p, 0), 0);   // refused: the pass divides by it
    CommentaryTask* d = cmtTaskCreate(21, note, 4, nullptr);
    cmtTaskDelay(d, 3);
    CommentaryTask* z = cmtTaskCreate(22, note, 4, nullptr);
    cmtTaskDelay(z, 0);
    CommentaryTask* s = cmtTaskCreate(23, note, 4, nullptr);
    cmtTaskSetSuspended(s, 1);
    std::vector<int> runs20, runs21, runs22;
    // 61 passes are needed for index 60, the third run of a period of 30.
    for (int i = 0; i < 61; ++i) {
        for (const std::string& r : pass()) {
            if (r.rfind("20@", 0) == 0) runs20.push_back(i);
            if (r.rfind("21@", 0) == 0) runs21.push_back(i);
            if (r.rfind("22@", 0) == 0) runs22.push_back(i);
            // rfind with position 0 is a prefix test: any result but 0 means that the entry is not
            // task 23.
            EXPECT_NE(r.rfind("23@", 0), 0u);
        }
    }
    EXPECT_EQ(runs20, (std::vector<int>{0, 30, 60}));
    EXPECT_EQ(runs21.front(), 3);
    EXPECT_EQ(runs22.front(), 0);
    EXPECT_EQ(s->runCount, 61);   // it kept counting while suspended
    cmtTaskResumeById(23);
    EXPECT_EQ(pass().back(), "23@61");
}

TEST_F(Scheduler, KillStopsALaterTaskAtOnceEndStopsItNextPass) {
    cmtTaskCreate(60, killLater, 4, nullptr);
    cmtTaskCreate(61, note, 5, nullptr);
    cmtTaskCreate(62, note, 5, nullptr);
    EXPECT_EQ(pass(), (std::vector<std::string>{"60@0", "62@0"}));
    EXPECT_FALSE(cmtTaskExists(61));
    EXPECT_FALSE(cmtTaskExists(62));
    EXPECT_EQ(cmtTaskLiveCount(), 1);
}

TEST_F(Scheduler, EndingFromAPriority) {
    cmtTaskCreate(1, note, 3, nullptr);
    cmtTaskCreate(2, note, 4, nullptr);
    cmtTaskCreate(0x80000003u, note, 9, nullptr);
    cmtTaskCreate(4, note, 32, nullptr);
    // Priority 3 is refused: the call returns 0 and all four tasks survive the next pass.
    EXPECT_EQ(cmtTaskEndFrom(3), 0);
    pass();
    EXPECT_EQ(cmtTaskLiveCount(), 4);
    // Only ids with the top bit set are meant here, so 0x80000003 goes while task 2, at priority
    // 4, is left for the next call.
    EXPECT_EQ(cmtTaskEndTopFrom(4), 1);
    pass();
    EXPECT_FALSE(cmtTaskExists(0x80000003u));
    EXPECT_EQ(cmtTaskEndFrom(4), 1);
    pass();
    EXPECT_TRUE(cmtTaskExists(1));
    EXPECT_EQ(cmtTaskLiveCount(), 1);
}

TEST_F(Scheduler, TheQuietCountdownRefusesTheTopClassUntilTaskFiftySixRuns) {
    cmtTaskCreate(30, quietThenCreate, 2, nullptr);
    pass();
    // Task 56 ran behind the caller in the same pass: the class is free again.
    EXPECT_EQ(cmtTaskQuietCount(), 0);
    EXPECT_NE(cmtTaskCreate(0x80000005u, note, 10, nullptr), nullptr);
    pass();
    EXPECT_FALSE(cmtTaskExists(kCmtQuietTask));
}

TEST_F(Scheduler, TimedBlocksGatesAndAFullPool) {
    EXPECT_EQ(cmtTaskBlockId(12, 0), 1);
    EXPECT_EQ(cmtTaskCreate(12, note, 4, nullptr), nullptr);
    pass();
    EXPECT_NE(cmtTaskCreate(12, note, 4, nullptr), nullptr);
    // Every slot can be taken, which also shows that the pass above released the one held for id
    // 12.
    for (u32 i = 0; i < kCmtBlockSlots; ++i) EXPECT_EQ(cmtTaskBlockId(100 + i, 5), 1);
    EXPECT_EQ(cmtTaskBlockId(200, 5), 0);
    // The gate holds the whole pass, even the ageing of the blocks.
    cmtTaskSetGate(1);
    // Task 12 exists by now, so the empty gRan below shows that the shut gate kept it from
    // running.
    EXPECT_EQ(cmtTaskRun(), 0);
    EXPECT_TRUE(gRan.empty());
    cmtTaskGate([] { return 1; });
    EXPECT_EQ(cmtTaskRun(), 1);
    EXPECT_EQ(cmtTaskGateShut(), 0);
    // 47 tasks fit; the 48th creation finds no record.
    cmtTaskShutdown();
    cmtTaskInit(gPool, kCmtPoolSize);
    for (u32 i = 1; i <= 47; ++i) ASSERT_NE(cmtTaskCreate(i, note, 4, nullptr), nullptr) << i;
    EXPECT_EQ(cmtTaskCreate(48, note, 4, nullptr), nullptr);
    EXPECT_EQ(cmtTaskSetData(cmtTaskFind(1), nullptr, 8), 0);
    EXPECT_EQ(cmtTaskGetParam(nullptr, 0), 0);
}

}  // namespace
