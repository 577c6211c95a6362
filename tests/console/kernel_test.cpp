#include "console/kernel.h"
#include "console/log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// What the threads of a scenario did, in order.
std::vector<std::string> gEvents;
SceUID gSema = 0;

void note(const std::string& s) { gEvents.push_back(s); }

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        gEvents.clear();
        kernel::boot();
    }
    void TearDown() override { kernel::halt(); }
};

SceUID spawn(const char* name, int prio, SceKernelThreadEntry fn) {
    SceUID id = sceKernelCreateThread(name, fn, prio, 4096, 0, nullptr);
    EXPECT_GT(id, 0);
    EXPECT_EQ(sceKernelStartThread(id, 0, nullptr), 0);
    return id;
}

int highWaiter(SceSize, void*) {
    note("high waits");
    sceKernelWaitSema(gSema, 1, nullptr);
    note("high woke");
    sceKernelWaitSema(gSema, 1, nullptr);
    note("high woke again");
    return 0;
}

TEST_F(KernelTest, SignalHandsOverToHigherPriorityWaiterAtOnce) {
    gSema = sceKernelCreateSema("s", 0, 0, 1, nullptr);
    spawn("high", 20, highWaiter);
    // Starting a higher-priority thread runs it until it blocks.
    ASSERT_EQ(gEvents, std::vector<std::string>{"high waits"});
    SceKernelSemaInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(sceKernelReferSemaStatus(gSema, &info), 0);
    EXPECT_EQ(info.numWaitThreads, 1);
    EXPECT_EQ(info.currentCount, 0);
    EXPECT_EQ(sceKernelSignalSema(gSema, 1), 0);
    note("main after signal");
    EXPECT_EQ(sceKernelSignalSema(gSema, 1), 0);
    note("main after second signal");
    EXPECT_EQ(gEvents, (std::vector<std::string>{"high waits", "high woke", "main after signal", "high woke again",
                                                 "main after second signal"}));
    ASSERT_EQ(sceKernelReferSemaStatus(gSema, &info), 0);
    EXPECT_EQ(info.numWaitThreads, 0);
}

int equalWorker(SceSize, void* argp) {
    int n = *static_cast<int*>(argp);
    note("w" + std::to_string(n) + " start");
    sceKernelWaitSema(gSema, 1, nullptr);
    note("w" + std::to_string(n) + " got");
    return 0;
}

TEST_F(KernelTest, EqualPrioritiesRunInArrivalOrder) {
    gSema = sceKernelCreateSema("s", 0, 0, 3, nullptr);
    for (int i = 0; i < 3; i++) {
        SceUID t = sceKernelCreateThread("w", equalWorker, 40, 0x1000, 0, nullptr);
        sceKernelStartThread(t, sizeof i, &i);  // the argument block is copied
    }
    // Lower priority than main: none has run yet.
    EXPECT_TRUE(gEvents.empty());
    sceKernelDelayThread(100);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"w0 start", "w1 start", "w2 start"}));
    sceKernelSignalSema(gSema, 3);
    EXPECT_EQ(gEvents.size(), 3u);  // lower priority: still waiting for the processor
    sceKernelDelayThread(100);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"w0 start", "w1 start", "w2 start", "w0 got", "w1 got", "w2 got"}));
}

int semaPrioWaiter(SceSize, void* argp) {
    int prio = sceKernelGetThreadCurrentPriority();
    (void)argp;
    sceKernelWaitSema(gSema, 1, nullptr);
    note("p" + std::to_string(prio));
    return 0;
}

TEST_F(KernelTest, SemaphoreWakesWaitersInPriorityOrder) {
    gSema = sceKernelCreateSema("s", 0, 0, 5, nullptr);
    for (int prio : {50, 45, 60, 45}) spawn("w", prio, semaPrioWaiter);
    sceKernelDelayThread(10);
    SceKernelSemaInfo info{};
    sceKernelReferSemaStatus(gSema, &info);
    EXPECT_EQ(info.numWaitThreads, 4);
    sceKernelSignalSema(gSema, 4);
    sceKernelDelayThread(10);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"p45", "p45", "p50", "p60"}));
}

TEST_F(KernelTest, SemaphoreCountsAndErrors) {
    SceUID s = sceKernelCreateSema("s", 0, 1, 2, nullptr);
    EXPECT_EQ(sceKernelPollSema(s, 1), 0);
    EXPECT_EQ(sceKernelPollSema(s, 1), SCE_KERNEL_ERROR_SEMA_ZERO);
    EXPECT_EQ(sceKernelSignalSema(s, 2), 0);
    EXPECT_EQ(sceKernelSignalSema(s, 1), SCE_KERNEL_ERROR_SEMA_OVF);
    SceUInt timeout = 500;
    EXPECT_EQ(sceKernelWaitSema(s, 2, &timeout), 0);
    u64 before = sceKernelGetSystemTimeWide();
    EXPECT_EQ(sceKernelWaitSema(s, 1, &timeout), SCE_KERNEL_ERROR_WAIT_TIMEOUT);
    EXPECT_EQ(sceKernelGetSystemTimeWide() - before, 500u);
    EXPECT_EQ(timeout, 0u);
    EXPECT_EQ(sceKernelWaitSema(s, 3, nullptr), SCE_KERNEL_ERROR_ILLEGAL_COUNT);
    EXPECT_EQ(sceKernelCreateSema("bad", 0, 3, 2, nullptr), SCE_KERNEL_ERROR_ILLEGAL_COUNT);
    EXPECT_EQ(sceKernelDeleteSema(s), 0);
    EXPECT_EQ(sceKernelSignalSema(s, 1), SCE_KERNEL_ERROR_UNKNOWN_SEMID);
}

int sleeper(SceSize, void*) {
    for (int i = 0; i < 3; i++) {
        sceKernelSleepThread();
        note("slept " + std::to_string(i));
    }
    return 7;
}

TEST_F(KernelTest, WakeupsSentBeforeSleepAreCounted) {
    SceUID t = sceKernelCreateThread("sleeper", sleeper, 50, 0x1000, 0, nullptr);
    sceKernelStartThread(t, 0, nullptr);
    // Two wake-ups before the thread ever ran: both are kept.
    EXPECT_EQ(sceKernelWakeupThread(t), 0);
    EXPECT_EQ(sceKernelWakeupThread(t), 0);
    SceKernelThreadInfo ti{};
    ASSERT_EQ(sceKernelReferThreadStatus(t, &ti), 0);
    EXPECT_EQ(ti.wakeupCount, 2);
    sceKernelDelayThread(10);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"slept 0", "slept 1"}));
    ASSERT_EQ(sceKernelReferThreadStatus(t, &ti), 0);
    EXPECT_EQ(ti.status, int(PSP_THREAD_WAITING));
    EXPECT_EQ(ti.wakeupCount, 0);
    sceKernelWakeupThread(t);
    EXPECT_EQ(sceKernelWaitThreadEnd(t, nullptr), 7);
    EXPECT_EQ(gEvents.back(), "slept 2");
    EXPECT_EQ(sceKernelWakeupThread(t), SCE_KERNEL_ERROR_DORMANT);
    EXPECT_EQ(sceKernelDeleteThread(t), 0);
    EXPECT_EQ(sceKernelWakeupThread(t), SCE_KERNEL_ERROR_UNKNOWN_THID);
}

TEST_F(KernelTest, VirtualTimeJumpsToTheNextTimerEvent) {
    EXPECT_EQ(sceKernelGetSystemTimeWide(), 0u);
    u64 fired = 0;
    kernel::addTimer(5000, [&](u64 at) {
        fired = at;
        return u64(0);
    });
    // Busy work does not move the clock.
    volatile int spin = 0;
    for (int i = 0; i < 100000; i++) spin = spin + 1;
    EXPECT_EQ(sceKernelGetSystemTimeWide(), 0u);
    sceKernelDelayThread(20000);
    EXPECT_EQ(fired, 5000u);
    EXPECT_EQ(sceKernelGetSystemTimeWide(), 20000u);
    SceKernelSysClock c{};
    sceKernelGetSystemTime(&c);
    u32 sec = 9, usec = 9;
    sceKernelSysClock2USec(&c, &sec, &usec);
    EXPECT_EQ(sec, 0u);
    EXPECT_EQ(usec, 20000u);
}

}  // namespace
