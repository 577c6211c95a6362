/*
 * Exercises the task list on top of its real start-up contents: run order, the node limit, and
 * what a task may do to the list while a pass is walking it. Small task functions append a letter
 * to the shared log gRan, and some of them also remove or add tasks in mid-pass. The fixture
 * rebuilds the list and empties the log before a test; the test then adds its own tasks, calls
 * tskRunAll where the run itself matters, and compares the log or a snapshot of the list.
 */
#include "gfx3d/display_frame.h"
#include "program/hooks.h"
#include "runtime/task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gRan;

void tA() { gRan.push_back("A"); }
void tB() { gRan.push_back("B"); }
void tC() { gRan.push_back("C"); }
void tD() { gRan.push_back("D"); }
// Removes its own node while the walker stands on it, so the pass must still find the way to the
// next task.
void tSelfRemove() {
    gRan.push_back("S");
    tskRemove(tSelfRemove);
}
// In its test tB and tC sit directly behind it at the same priority, so the walker's next node
// disappears during the call and tD is the first successor left.
void tRemovesNext() {
    gRan.push_back("R");
    tskRemove(tB);
    tskRemove(tC);
}

struct TaskList : ::testing::Test {
    void SetUp() override {
        gfxInit();
        // Needed before any pass: without the volatile memory tskRunAll runs nothing.
        gfxVolatileAcquire();
        prgInstallHooks();
        tskInit();
        tskAddPlaceholders();
        gRan.clear();
    }
    // Position of fn in list order, -1 when absent.
    static int posOf(TaskFn fn, u8* prio = nullptr) {
        // 64 entries are more than the pool's 56 nodes, so a snapshot of the full list still fits.
        TaskFn fns[64];
        u8 prios[64];
        int n = tskSnapshot(fns, prios, 64);
        for (int i = 0; i < n; ++i)
            if (fns[i] == fn) {
                if (prio) *prio = prios[i];
                return i;
            }
        return -1;
    }
};

TEST_F(TaskList, StartUpFillsFortyFourNodesInOrder) {
    EXPECT_EQ(tskCount(), 44);
    TaskFn fns[64];
    u8 prios[64];
    int n = tskSnapshot(fns, prios, 64);
    ASSERT_EQ(n, 44);
    EXPECT_EQ(prios[0], 0);
    EXPECT_EQ(fns[0], gfxListResetFrame);
    for (int i = 1; i < n; ++i) EXPECT_LE(prios[i - 1], prios[i]);
    EXPECT_EQ(prios[n - 1], 28);
    // Table B comes first among equals: the placeholder at 3 follows the frame start.
    EXPECT_EQ(fns[1], gfxFrameStartTask);
    EXPECT_EQ(prios[2], 3);
}

TEST_F(TaskList, AddClampsPriority) {
    // Requests are held to 3..44: 0 rises to 3, 200 drops to 44, and both limits pass unchanged.
    struct { TaskFn fn; int asked; u8 runsAt; } cases[] = {{tA, 0, 3}, {tB, 3, 3}, {tC, 44, 44}, {tD, 200, 44}};
    for (auto c : cases) {
        tskAdd(c.fn, c.asked);
        u8 p = 0;
        ASSERT_GE(posOf(c.fn, &p), 0);
        EXPECT_EQ(p, c.runsAt) << c.asked;
    }
    // Unclamped insertion keeps the priority as given.
    tskRemove(tA);
    tskInsert(tA, 0, 1, 0);
    // Starts at 9 so that reading 0 proves posOf wrote it. Index 1 is right behind
    // gfxListResetFrame, which already holds priority 0.
    u8 p = 9;
    EXPECT_EQ(posOf(tA, &p), 1);
    EXPECT_EQ(p, 0);
}

TEST_F(TaskList, EqualPrioritiesRunInInsertionOrderAfterPlaceholder) {
    tskAdd(tA, 17);
    tskAdd(tB, 17);
    TaskFn fns[64];
    u8 prios[64];
    int n = tskSnapshot(fns, prios, 64);
    int a = posOf(tA), b = posOf(tB);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(prios[a - 1], 17);   // the placeholder (or table task) at 17 comes first
    EXPECT_TRUE(a + 2 == n || prios[a + 2] > 17);
    tskRunAll();
    auto ia = std::find(gRan.begin(), gRan.end(), "A");
    ASSERT_NE(ia, gRan.end());
    EXPECT_EQ(*(ia + 1), "B");
}

TEST_F(TaskList, ThirteenthAddIsDropped) {
    // Twelve nodes are free after start-up; the 13th add is dropped.
    for (int i = 0; i < 12; ++i) tskAdd(tA, 30);
    EXPECT_EQ(tskCount(), 56);
    tskAdd(tB, 30);
    EXPECT_EQ(tskCount(), 56);
    EXPECT_EQ(posOf(tB), -1);
    // One call unlinks one node although twelve hold tA, so the count falls from 56 to 55 and tB
    // fits.
    tskRemove(tA);
    EXPECT_EQ(tskCount(), 55);
    tskAdd(tB, 30);
    EXPECT_GE(posOf(tB), 0);
}

TEST_F(TaskList, RemoveNullOrMissingDoesNothing) {
    tskRemove(nullptr);
    tskRemove(tC);
    EXPECT_EQ(tskCount(), 44);
    tskInsert(nullptr, 10, 1, 1);
    EXPECT_EQ(tskCount(), 44);
}

TEST_F(TaskList, TaskMayRemoveItselfAndItsSuccessors) {
    tskAdd(tSelfRemove, 30);
    tskAdd(tRemovesNext, 31);
    tskAdd(tB, 31);
    tskAdd(tC, 31);
    tskAdd(tD, 31);
    tskRunAll();
    EXPECT_EQ(gRan, (std::vector<std::string>{"S", "R", "D"}));
    EXPECT_EQ(posOf(tSelfRemove), -1);
    EXPECT_EQ(posOf(tB), -1);
    EXPECT_EQ(posOf(tC), -1);
    // 44 at start, plus 5 added, minus S, B and C gives 46, which leaves ten nodes free.
    EXPECT_EQ(tskCount(), 46);
    // The removed nodes are free again after the pass.
    for (int i = 0; i < 10; ++i) tskAdd(tA, 40);
    EXPECT_EQ(tskCount(), 56);
    gRan.clear();
    tskRunAll();
    EXPECT_EQ(std::count(gRan.begin(), gRan.end(), "A"), 10);
}

void tReplaced() { gRan.push_back("N"); }
// Removes itself first because the pool is full in its test; the add that follows depends on the
// room this makes.
void tReplacesItself() {
    gRan.push_back("X");
    tskRemove(tReplacesItself);
    tskAdd(tReplaced, 35);
}
void tRemovesEarlier() {
    gRan.push_back("E");
    tskRemove(tA);
    tskAdd(tB, 40);
}

TEST_F(TaskList, FullPoolTaskReplacesItselfAndTheNewTaskRuns) {
    // 44 + 11 + 1 = 56 fills the pool exactly.
    for (int i = 0; i < 11; ++i) tskAdd(tD, 20);
    tskAdd(tReplacesItself, 30);
    ASSERT_EQ(tskCount(), kTaskPoolSize);
    tskRunAll();
    EXPECT_EQ(posOf(tReplacesItself), -1);
    EXPECT_GE(posOf(tReplaced), 0);
    EXPECT_EQ(tskCount(), kTaskPoolSize);
    // Added behind the running task, it runs in the same pass.
    EXPECT_EQ(std::count(gRan.begin(), gRan.end(), "N"), 1);
}

// tA has already run when tRemovesEarlier drops it, so its room must serve tB within the same
// pass; tB at 40 then runs last.
TEST_F(TaskList, NodeTheWalkerLeftIsFreeAtOnce) {
    for (int i = 0; i < 10; ++i) tskAdd(tD, 20);
    tskAdd(tA, 30);
    tskAdd(tRemovesEarlier, 31);
    ASSERT_EQ(tskCount(), kTaskPoolSize);
    tskRunAll();
    EXPECT_EQ(gRan.back(), "B");
    EXPECT_EQ(posOf(tA), -1);
}

TEST_F(TaskList, PassNeedsListAndVolatileMemory) {
    tskAdd(tA, 30);
    // A pass without the memory skips tA but leaves it listed, so it runs once after the memory is
    // acquired again.
    gfxVolatileRelease(0);
    tskRunAll();
    EXPECT_TRUE(gRan.empty());
    gfxVolatileAcquire();
    tskRunAll();
    EXPECT_EQ(gRan.size(), 1u);
}

}  // namespace
