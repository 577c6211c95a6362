/*
 * Drives the console kernel through scripted scenarios and compares the order in which threads,
 * callbacks and alarms ran. Booting makes the calling host thread the main console thread at
 * priority 32, where a lower number is more urgent: a thread started at 20 runs until it blocks
 * before the start call returns, while one at 40 waits until main blocks. Threads report through
 * shared globals without locks, which relies on one console thread running at a time. Outside the
 * real-time test the clock is virtual and jumps when no thread can run, so exact microseconds can
 * be expected.
 */
#include "console/kernel.h"
#include "console/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the threads of a scenario did, in order.
std::vector<std::string> gEvents;
// The object that the thread functions wait on. The event flag tests keep the id of a flag in it
// instead of a semaphore.
SceUID gSema = 0;

void note(const std::string& s) { gEvents.push_back(s); }

// A fresh kernel for each test, with its clock at 0. Only gEvents is cleared here, so tests that
// use the callback or alarm records clear those themselves.
class KernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        gEvents.clear();
        kernel::boot();
    }
    void TearDown() override { kernel::halt(); }
};

// Creates and starts a thread without an argument. With a priority number below main's, the thread
// has already run up to its first wait when this returns; with a higher number it is merely ready.
SceUID spawn(const char* name, int prio, SceKernelThreadEntry fn) {
    SceUID id = sceKernelCreateThread(name, fn, prio, 4096, 0, nullptr);
    EXPECT_GT(id, 0);
    EXPECT_EQ(sceKernelStartThread(id, 0, nullptr), 0);
    return id;
}

// Waits twice, so that a test can see two separate hand-overs by the same thread.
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
    // The waiter takes the unit, runs up to its second wait and only then lets main return from
    // this call. The count is therefore 0 again, and the second signal fits under the maximum of
    // 1.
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
    // The loop variable is passed as the argument and changes before any worker runs. Each worker
    // still sees its own number, because the start call takes its copy.
    for (int i = 0; i < 3; i++) {
        SceUID t = sceKernelCreateThread("w", equalWorker, 40, 0x1000, 0, nullptr);
        sceKernelStartThread(t, sizeof i, &i);  // the argument block is copied
    }
    // Lower priority than main: none has run yet.
    EXPECT_TRUE(gEvents.empty());
    sceKernelDelayThread(100);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"w0 start", "w1 start", "w2 start"}));
    // The three units go to the three waiters, which become ready but stay behind main until it
    // blocks in the delay below.
    sceKernelSignalSema(gSema, 3);
    EXPECT_EQ(gEvents.size(), 3u);  // lower priority: still waiting for the processor
    sceKernelDelayThread(100);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"w0 start", "w1 start", "w2 start", "w0 got", "w1 got", "w2 got"}));
}

SceKernelLwMutexWork gLw;
// Selects what queueWaiter waits on, so one test can compare both kinds of queue.
bool gQueueOnLw = false;

// Takes one unit of gSema, or the lock gLw (passing it on), and says who it is.
int queueWaiter(SceSize, void* argp) {
    // Builds a name from priority and arrival: the second thread started, at priority 45, is
    // "p45#1".
    std::string who = "p" + std::to_string(sceKernelGetThreadCurrentPriority()) + "#" +
                      std::to_string(*static_cast<int*>(argp));
    if (gQueueOnLw) {
        sceKernelLockLwMutex(&gLw, 1, nullptr);
        note(who);
        sceKernelUnlockLwMutex(&gLw, 1);
    } else {
        sceKernelWaitSema(gSema, 1, nullptr);
        note(who);
    }
    return 0;
}

// With attribute 0 waiters are let in by arrival, with 0x100 by priority. Among equal priorities
// arrival still decides, which is why p45#1 comes before p45#3.
TEST_F(KernelTest, WaitQueueOrderFollowsTheAttribute) {
    const std::vector<std::string> arrival{"p50#0", "p45#1", "p60#2", "p45#3"};
    const std::vector<std::string> byPriority{"p45#1", "p45#3", "p50#0", "p60#2"};
    struct Case {
        bool lw;
        u32 attr;
        const std::vector<std::string>& order;
    } cases[] = {{false, 0, arrival}, {false, 0x100, byPriority}, {true, 0, arrival}, {true, 0x100, byPriority}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lw ? "lw mutex" : "semaphore") + " attr " + std::to_string(c.attr));
        gEvents.clear();
        gQueueOnLw = c.lw;
        if (c.lw)
            ASSERT_EQ(sceKernelCreateLwMutex(&gLw, "lw", c.attr, 1, nullptr), 0);
        else
            gSema = sceKernelCreateSema("s", c.attr, 0, 5, nullptr);
        int prios[] = {50, 45, 60, 45};
        for (int i = 0; i < 4; i++) {  // each arrives and blocks before the next starts
            // These threads all rank below main, so starting one does not run it. The short delay
            // gives it the processor until it has joined the queue, which fixes the arrival order.
            SceUID t = sceKernelCreateThread("w", queueWaiter, prios[i], 0x1000, 0, nullptr);
            sceKernelStartThread(t, sizeof i, &i);
            sceKernelDelayThread(10);
        }
        EXPECT_TRUE(gEvents.empty());
        // One unit at a time, so the order shows who was let in, not who ran first.
        for (int i = 0; i < 4; i++) {
            // The mutex was created with a count of 1, held by main, so one unlock is enough: each
            // waiter passes the lock on. The semaphore waiters give nothing back and need one
            // signal each.
            if (c.lw && i == 0) sceKernelUnlockLwMutex(&gLw, 1);
            if (!c.lw) sceKernelSignalSema(gSema, 1);
            sceKernelDelayThread(10);
        }
        EXPECT_EQ(gEvents, c.order);
        if (c.lw)
            sceKernelDeleteLwMutex(&gLw);
        else
            sceKernelDeleteSema(gSema);
    }
}

TEST_F(KernelTest, SemaphoreCountsAndErrors) {
    // Starts at 1 with a maximum of 2. One poll empties it, a signal of 2 fills it, and one more
    // would exceed the maximum.
    SceUID s = sceKernelCreateSema("s", 0, 1, 2, nullptr);
    EXPECT_EQ(sceKernelPollSema(s, 1), 0);
    EXPECT_EQ(sceKernelPollSema(s, 1), SCE_KERNEL_ERROR_SEMA_ZERO);
    EXPECT_EQ(sceKernelSignalSema(s, 2), 0);
    EXPECT_EQ(sceKernelSignalSema(s, 1), SCE_KERNEL_ERROR_SEMA_OVF);
    SceUInt timeout = 500;
    // This wait succeeds at once and no time passes, so the full 500 microseconds are left in the
    // variable for the next one.
    EXPECT_EQ(sceKernelWaitSema(s, 2, &timeout), 0);
    u64 before = sceKernelGetSystemTimeWide();
    EXPECT_EQ(sceKernelWaitSema(s, 1, &timeout), SCE_KERNEL_ERROR_WAIT_TIMEOUT);
    // Main is the only thread, so the clock jumps straight to the time-out and exactly 500
    // microseconds have passed. The variable then holds the time left, 0.
    EXPECT_EQ(sceKernelGetSystemTimeWide() - before, 500u);
    EXPECT_EQ(timeout, 0u);
    // More than the maximum could never be met, so the request is refused instead of waiting for
    // ever.
    EXPECT_EQ(sceKernelWaitSema(s, 3, nullptr), SCE_KERNEL_ERROR_ILLEGAL_COUNT);
    EXPECT_EQ(sceKernelCreateSema("bad", 0, 3, 2, nullptr), SCE_KERNEL_ERROR_ILLEGAL_COUNT);
    EXPECT_EQ(sceKernelDeleteSema(s), 0);
    EXPECT_EQ(sceKernelSignalSema(s, 1), SCE_KERNEL_ERROR_UNKNOWN_SEMID);
}

// The argument block for semaNeeder: how many units to ask for and how long to wait.
struct SemaWait {
    int need;
    SceUInt timeout;  // 0: none
};

int semaNeeder(SceSize, void* argp) {
    SemaWait w = *static_cast<SemaWait*>(argp);
    // The wait writes the remaining time back, so it gets a local copy. A time-out of 0 is turned
    // into a null pointer, meaning no limit, because a pointer to 0 would end the wait at once.
    SceUInt left = w.timeout;
    int r = sceKernelWaitSema(gSema, w.need, w.timeout ? &left : nullptr);
    note(std::to_string(w.need) + (r == 0 ? " got" : r == SCE_KERNEL_ERROR_WAIT_TIMEOUT ? " timed out" : " failed") +
         " at " + std::to_string(sceKernelGetSystemTimeWide()));
    return 0;
}

// Passing the address of the parameter works because the thread gets a copy of the block and does
// not depend on this frame.
SceUID startNeeder(SemaWait w) {
    SceUID t = sceKernelCreateThread("needer", semaNeeder, 20, 0x1000, 0, nullptr);
    sceKernelStartThread(t, sizeof w, &w);  // higher priority than main: it queues at once
    return t;
}

// The units nobody has taken, used to check the result of a signal.
int semaCount(SceUID s) {
    SceKernelSemaInfo info{};
    sceKernelReferSemaStatus(s, &info);
    return info.currentCount;
}

TEST_F(KernelTest, SemaphoreWaiterThatLeavesLetsTheNextIn) {
    // The head needs 5 and times out: the one behind it takes the unit that is there.
    gSema = sceKernelCreateSema("s", 0, 0, 5, nullptr);
    startNeeder({5, 1000});
    startNeeder({1, 0});
    EXPECT_EQ(sceKernelSignalSema(gSema, 1), 0);
    // The unit would satisfy the second waiter, but the queue does not let it pass the head, which
    // still needs 5.
    EXPECT_TRUE(gEvents.empty());
    sceKernelDelayThread(2000);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"5 timed out at 1000", "1 got at 1000"}));
    EXPECT_EQ(semaCount(gSema), 0);

    // The same when the head is terminated.
    gEvents.clear();
    SceUID head = startNeeder({5, 0});
    startNeeder({2, 0});
    startNeeder({1, 0});
    EXPECT_EQ(sceKernelSignalSema(gSema, 4), 0);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(sceKernelTerminateThread(head), 0);
    // Four units were held back by the head. After its end the next takes 2 and the last 1, so one
    // unit remains. The clock stands at 2000 from the delay in the first half.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"2 got at 2000", "1 got at 2000"}));
    EXPECT_EQ(semaCount(gSema), 1);
}

// A signal is judged by what would remain after the waiters are served: count + signal - taken
// must not exceed the maximum. In the second case 0 + 6 - 3 = 3 just fits. A refused signal leaves
// the count alone and wakes nobody.
TEST_F(KernelTest, SemaphoreOverflowCountsWhatTheWaitersTake) {
    struct Case {
        int max, count, need, signal;  // need 0: no waiter
        int result, countAfter;
        bool woken;
    } cases[] = {
        {1, 0, 1, 2, 0, 1, true},                         // the waiter takes one, one stays
        {3, 0, 3, 6, 0, 3, true},                         // up to the maximum exactly
        {2, 1, 2, 4, SCE_KERNEL_ERROR_SEMA_OVF, 1, false},  // 5 - 2 is still over: nothing changes
        {2, 0, 0, 3, SCE_KERNEL_ERROR_SEMA_OVF, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("max " + std::to_string(c.max) + " signal " + std::to_string(c.signal));
        gEvents.clear();
        gSema = sceKernelCreateSema("s", 0, c.count, c.max, nullptr);
        if (c.need) startNeeder({c.need, 0});
        EXPECT_EQ(sceKernelSignalSema(gSema, c.signal), c.result);
        EXPECT_EQ(semaCount(gSema), c.countAfter);
        EXPECT_EQ(gEvents.size(), c.woken ? 1u : 0u);
        sceKernelDeleteSema(gSema);
    }
}

// Each pass uses up one wake-up. After three of them the thread ends with 7, which the test reads
// as its exit status.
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
    // The two stored wake-ups let the first two sleeps return at once and the third one blocks, so
    // the thread is waiting with a count of 0.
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
    // A timer function gets the time it was due and returns the interval to its next run; 0 ends
    // it. It fires during the delay below, while the captured local still exists.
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
    // Both start at 9, so the 0 seconds expected below must have been written.
    u32 sec = 9, usec = 9;
    sceKernelSysClock2USec(&c, &sec, &usec);
    EXPECT_EQ(sec, 0u);
    EXPECT_EQ(usec, 20000u);
}


// ---- callbacks

SceUID gCb = 0;
// Set by cbWaiter, to check that a callback runs on the thread that created it.
SceUID gCbOwner = 0;
std::vector<std::pair<SceUID, int>> gCbRuns;  // thread, argument

// Packs both values into one number: argument 6 with count 2 gives 602. This stays readable as
// long as the count is below 100.
int recordCb(int count, int arg, void*) {
    gCbRuns.push_back({sceKernelGetThreadId(), arg * 100 + count});
    return 0;
}

int notifier(SceSize, void*) {
    sceKernelNotifyCallback(gCb, 5);
    note("notified");
    sceKernelNotifyCallback(gCb, 6);  // a second notification before it runs: count 2, last argument
    return 0;
}

TEST_F(KernelTest, CallbacksRunOnlyAtCallbackPointsOnTheirThread) {
    // The callback is created by main and so belongs to main, although another thread notifies it.
    // Both notifications merge into one run, and the check afterwards finds nothing left.
    gCbRuns.clear();
    gCb = sceKernelCreateCallback("cb", recordCb, nullptr);
    SceUID self = sceKernelGetThreadId();
    spawn("notifier", 20, notifier);
    // Notified from another thread: nothing ran there, and nothing at a plain wait here.
    EXPECT_EQ(gEvents, std::vector<std::string>{"notified"});
    EXPECT_TRUE(gCbRuns.empty());
    sceKernelDelayThread(10);
    EXPECT_TRUE(gCbRuns.empty());
    EXPECT_EQ(sceKernelCheckCallback(), 1);
    ASSERT_EQ(gCbRuns.size(), 1u);
    EXPECT_EQ(gCbRuns[0], std::make_pair(self, 602));
    EXPECT_EQ(sceKernelCheckCallback(), 0);
}

// Creates the callback on its own thread and then sleeps in the form that allows callbacks. Being
// more urgent than main, it has stored the id before spawn returns.
int cbWaiter(SceSize, void*) {
    gCb = sceKernelCreateCallback("cb", recordCb, nullptr);
    gCbOwner = sceKernelGetThreadId();
    note("sleeping");
    sceKernelSleepThreadCB();
    note("woken");
    return 0;
}

TEST_F(KernelTest, CallbackWaitRunsCallbacksAndKeepsWaiting) {
    gCbRuns.clear();
    SceUID t = spawn("cbwaiter", 20, cbWaiter);
    EXPECT_EQ(sceKernelNotifyCallback(gCb, 3), 0);
    // It ran on its owner, inside the sleep, before the notify returned; the sleep goes on.
    ASSERT_EQ(gCbRuns.size(), 1u);
    EXPECT_EQ(gCbRuns[0], std::make_pair(gCbOwner, 301));
    EXPECT_EQ(gEvents, std::vector<std::string>{"sleeping"});
    sceKernelWakeupThread(t);
    // A callback run does not count as a wake-up; only this explicit one ends the sleep.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"sleeping", "woken"}));
    // A callback of another thread is not run by this thread's check.
    EXPECT_EQ(sceKernelCheckCallback(), 0);
}

TEST_F(KernelTest, DelayWithCallbacksKeepsItsDeadline) {
    gCbRuns.clear();
    gCb = sceKernelCreateCallback("cb", recordCb, nullptr);
    kernel::addTimer(300, [](u64) {
        sceKernelNotifyCallback(gCb, 1);
        return u64(0);
    });
    EXPECT_EQ(sceKernelDelayThreadCB(1000), 0);
    EXPECT_EQ(gCbRuns.size(), 1u);
    // The callback at 300 interrupts the wait but does not restart it: the delay ends at 1000, not
    // at 1300.
    EXPECT_EQ(sceKernelGetSystemTimeWide(), 1000u);
}

TEST_F(KernelTest, PostedWorkRunsOnTheProcessor) {
    gCbRuns.clear();
    gCb = sceKernelCreateCallback("cb", recordCb, nullptr);
    // The host thread is not a console thread, so it hands the notification over as posted work.
    // Joining it first makes sure that the work is queued before main checks. The check then runs
    // both the work and the callback it triggered.
    std::thread host([] { kernel::post([] { sceKernelNotifyCallback(gCb, 9); }); });
    host.join();
    EXPECT_TRUE(gCbRuns.empty());
    EXPECT_EQ(sceKernelCheckCallback(), 1);
    EXPECT_EQ(gCbRuns.size(), 1u);
}

// ---- alarms

int gAlarmCalls = 0;
// The clock at each alarm call, to check the spacing as well as the number of calls.
std::vector<u64> gAlarmTimes;

// The return value is the delay until the next call, counted from this one. The third call returns
// 0 and ends the alarm.
SceUInt alarmThrice(void*) {
    gAlarmTimes.push_back(sceKernelGetSystemTimeWide());
    return ++gAlarmCalls < 3 ? 1000 : 0;
}

TEST_F(KernelTest, AlarmRearmsByItsReturnValue) {
    gAlarmCalls = 0;
    gAlarmTimes.clear();
    SceUID a = sceKernelSetAlarm(500, alarmThrice, nullptr);
    EXPECT_GT(a, 0);
    sceKernelDelayThread(10000);
    // First due at 500, then twice 1000 later.
    EXPECT_EQ(gAlarmTimes, (std::vector<u64>{500, 1500, 2500}));
    // Ended by its 0: cancelling it now finds nothing.
    EXPECT_EQ(sceKernelCancelAlarm(a), SCE_KERNEL_ERROR_UNKNOWN_ALMID);
    gAlarmCalls = 0;
    a = sceKernelSetAlarm(100, alarmThrice, nullptr);
    // Cancelled before its time, so the long delay below must pass without a call.
    EXPECT_EQ(sceKernelCancelAlarm(a), 0);
    sceKernelDelayThread(10000);
    EXPECT_EQ(gAlarmCalls, 0);
}

SceUInt alarmSignals(void*) {
    // Interrupt context: the signal only readies the waiter; it runs after the handler.
    sceKernelSignalSema(gSema, 1);
    note("alarm done");
    return 0;
}

int alarmWaiter(SceSize, void*) {
    sceKernelWaitSema(gSema, 1, nullptr);
    note("waiter ran");
    return 0;
}

TEST_F(KernelTest, AlarmHandlerRunsBeforeTheNextThreadIsChosen) {
    gSema = sceKernelCreateSema("s", 0, 0, 1, nullptr);
    spawn("waiter", 20, alarmWaiter);
    sceKernelSetAlarm(100, alarmSignals, nullptr);
    sceKernelDelayThread(1000);
    // The waiter is more urgent than main and is made ready by the signal, yet the rest of the
    // handler comes first. No thread switch may happen inside a handler.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"alarm done", "waiter ran"}));
}

SceUID gAlarmThreadId = 0;

// Stores what a handler is told when it asks for the current thread.
SceUInt alarmAsksThreadId(void*) {
    gAlarmThreadId = sceKernelGetThreadId();
    return 0;
}

TEST_F(KernelTest, AlarmHandlerRunsOnNoThread) {
    sceKernelSetAlarm(100, alarmAsksThreadId, nullptr);
    sceKernelDelayThread(1000);
    // In a handler the question for the current thread gives an error code instead of an id. Cast
    // to signed, it compares equal to the negative result.
    EXPECT_EQ(gAlarmThreadId, s32(0x80020064));
    EXPECT_GT(sceKernelGetThreadId(), 0);
}

// One wake-up is enough to end this thread, with exit status 0.
int waitsForever(SceSize, void*) {
    sceKernelSleepThread();
    return 0;
}

TEST_F(KernelTest, ErrorCodesAndAnswers) {
    EXPECT_EQ(sceKernelCancelAlarm(0x7777), s32(0x8002019F));

    // One answer for any number of callbacks run.
    gCbRuns.clear();
    SceUID c1 = sceKernelCreateCallback("c1", recordCb, nullptr);
    SceUID c2 = sceKernelCreateCallback("c2", recordCb, nullptr);
    sceKernelNotifyCallback(c1, 1);
    sceKernelNotifyCallback(c2, 2);
    EXPECT_EQ(sceKernelCheckCallback(), 1);
    EXPECT_EQ(gCbRuns.size(), 2u);
    EXPECT_EQ(sceKernelCheckCallback(), 0);

    // Exit status: not started, alive (running, waiting), ended.
    SceKernelThreadInfo ti{};
    SceUID t = sceKernelCreateThread("t", waitsForever, 20, 0x1000, 0, nullptr);
    ASSERT_EQ(sceKernelReferThreadStatus(t, &ti), 0);
    EXPECT_EQ(ti.exitStatus, s32(0x800201A2));
    sceKernelStartThread(t, 0, nullptr);
    ASSERT_EQ(sceKernelReferThreadStatus(t, &ti), 0);
    EXPECT_EQ(ti.status, int(PSP_THREAD_WAITING));
    EXPECT_EQ(ti.exitStatus, s32(0x800201A4));
    // Thread id 0 stands for the caller, so main asks about itself while running.
    ASSERT_EQ(sceKernelReferThreadStatus(0, &ti), 0);
    EXPECT_EQ(ti.exitStatus, s32(0x800201A4));
    // The woken thread outranks main and runs to its end inside this call, so the next query
    // already sees the final status.
    sceKernelWakeupThread(t);
    ASSERT_EQ(sceKernelReferThreadStatus(t, &ti), 0);
    EXPECT_EQ(ti.exitStatus, 0);
}

// ---- terminate, exit, wait for end

int foreverWaiter(SceSize, void*) {
    // Noted before the wait, so the number of these entries tells how often the function was
    // started.
    note("waiting");
    sceKernelWaitSema(gSema, 1, nullptr);
    note("must never run");
    return 0;
}

// The exit call does not return, so the second note must not appear in the record.
int selfExiter(SceSize, void*) {
    note("exiting");
    sceKernelExitDeleteThread(3);
    note("after exit");
    return 0;
}

TEST_F(KernelTest, TerminatedThreadNeverRunsAgain) {
    gSema = sceKernelCreateSema("s", 0, 0, 1, nullptr);
    SceUID t = spawn("victim", 20, foreverWaiter);
    SceUID ready = sceKernelCreateThread("readyvictim", foreverWaiter, 60, 0x1000, 0, nullptr);
    sceKernelStartThread(ready, 0, nullptr);  // ready but never got the processor
    // Deleting needs a dormant thread; one that is still waiting has to be terminated first.
    EXPECT_EQ(sceKernelDeleteThread(t), SCE_KERNEL_ERROR_NOT_DORMANT);
    EXPECT_EQ(sceKernelTerminateThread(t), 0);
    EXPECT_EQ(sceKernelTerminateDeleteThread(ready), 0);
    SceKernelSemaInfo info{};
    sceKernelReferSemaStatus(gSema, &info);
    // Termination also takes the thread out of the semaphore's queue. Otherwise the signal below
    // would be given to a thread that no longer runs.
    EXPECT_EQ(info.numWaitThreads, 0);
    sceKernelSignalSema(gSema, 1);
    sceKernelDelayThread(1000);
    EXPECT_EQ(gEvents, std::vector<std::string>{"waiting"});
    EXPECT_EQ(sceKernelWaitThreadEnd(t, nullptr), SCE_KERNEL_ERROR_THREAD_TERMINATED);
    EXPECT_EQ(sceKernelTerminateThread(t), SCE_KERNEL_ERROR_DORMANT);
    EXPECT_EQ(sceKernelTerminateThread(sceKernelGetThreadId()), SCE_KERNEL_ERROR_ILLEGAL_THID);
    // A dormant thread starts again from its entry.
    EXPECT_EQ(sceKernelPollSema(gSema, 1), 0);  // the signal nobody took
    EXPECT_EQ(sceKernelStartThread(t, 0, nullptr), 0);
    EXPECT_EQ(gEvents.size(), 2u);
    EXPECT_EQ(sceKernelTerminateDeleteThread(t), 0);

    SceUID e = spawn("exiter", 20, selfExiter);
    EXPECT_EQ(gEvents.back(), "exiting");
    EXPECT_EQ(sceKernelWaitThreadEnd(e, nullptr), SCE_KERNEL_ERROR_UNKNOWN_THID);  // deleted itself
}

// Shared with the timer function, which terminates this thread.
SceUID gVictim = 0;

TEST_F(KernelTest, TerminateFromInterruptWorkOnTheVictimsOwnHostThread) {
    // The victim blocks last, so the timer below runs on its host thread.
    gSema = sceKernelCreateSema("s", 0, 0, 1, nullptr);
    gVictim = sceKernelCreateThread("victim", foreverWaiter, 40, 0x1000, 0, nullptr);
    sceKernelStartThread(gVictim, 0, nullptr);
    kernel::addTimer(500, [](u64) {
        EXPECT_EQ(sceKernelTerminateThread(gVictim), 0);
        EXPECT_EQ(sceKernelSignalSema(gSema, 1), 0);  // more kernel calls in the same interrupt work
        return u64(0);
    });
    // Main blocks here and the victim runs until it waits too. The timer then fires at 500 and
    // ends the victim; the signal finds no waiter. Main must still wake at 1000, even though the
    // host thread that moved the clock was the victim's.
    EXPECT_EQ(sceKernelDelayThread(1000), 0);  // the processor still comes back
    EXPECT_EQ(gEvents, std::vector<std::string>{"waiting"});
    EXPECT_EQ(sceKernelWaitThreadEnd(gVictim, nullptr), SCE_KERNEL_ERROR_THREAD_TERMINATED);
}

int endAfterDelay(SceSize, void*) {
    sceKernelDelayThread(2000);
    return 42;
}

TEST_F(KernelTest, WaitThreadEndGivesExitStatusOrTimesOut) {
    SceUID t = spawn("worker", 50, endAfterDelay);
    SceUInt timeout = 500;
    // The worker first runs when main blocks here, so its delay starts at 0. This wait gives up at
    // 500 and the next one ends with the worker at 2000. Giving up does not disturb the worker.
    EXPECT_EQ(sceKernelWaitThreadEnd(t, &timeout), SCE_KERNEL_ERROR_WAIT_TIMEOUT);
    EXPECT_EQ(sceKernelWaitThreadEnd(t, nullptr), 42);
    EXPECT_EQ(sceKernelGetSystemTimeWide(), 2000u);
    EXPECT_EQ(sceKernelWaitThreadEnd(t, nullptr), 42);  // already dormant
}

int lowPrioNoter(SceSize, void*) {
    note("low ran");
    return 0;
}

TEST_F(KernelTest, PriorityChangeReschedules) {
    EXPECT_EQ(sceKernelGetThreadCurrentPriority(), 32);
    SceUID t = sceKernelCreateThread("low", lowPrioNoter, 40, 0x1000, 0, nullptr);
    sceKernelStartThread(t, 0, nullptr);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(sceKernelChangeThreadPriority(t, 10), 0);  // now above main: runs at once
    EXPECT_EQ(gEvents, std::vector<std::string>{"low ran"});
    EXPECT_EQ(sceKernelChangeThreadPriority(0, 200), SCE_KERNEL_ERROR_ILLEGAL_PRIORITY);
    EXPECT_EQ(sceKernelCreateThread("x", lowPrioNoter, 0, 0x1000, 0, nullptr), SCE_KERNEL_ERROR_ILLEGAL_PRIORITY);
    // The restarted thread is back at the priority it was created with, 40, not at the 10 set
    // later: it does not run until main drops to 45.
    sceKernelStartThread(t, 0, nullptr);
    EXPECT_EQ(gEvents.size(), 1u);
    EXPECT_EQ(sceKernelChangeThreadPriority(0, 45), 0);  // main drops below it
    EXPECT_EQ(gEvents.size(), 2u);
    EXPECT_EQ(sceKernelGetThreadCurrentPriority(), 45);
}

// Notes the text in its argument block, which therefore has to include the terminator.
int nameNoter(SceSize, void* argp) {
    note(static_cast<const char*>(argp));
    return 0;
}

SceUID startNamed(const char* name, int prio) {
    SceUID t = sceKernelCreateThread(name, nameNoter, prio, 0x1000, 0, nullptr);
    // The length leaves out the terminator, so one is added for it. The cast is needed because the
    // parameter is not const, although the text is only copied.
    sceKernelStartThread(t, SceSize(std::char_traits<char>::length(name) + 1), const_cast<char*>(name));
    return t;
}

TEST_F(KernelTest, OwnPriorityChangeYieldsToEquals) {
    // Even to the value it has, by 0 or by its own id: the ready equal runs first.
    startNamed("equal", 32);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(sceKernelChangeThreadPriority(0, 32), 0);
    EXPECT_EQ(gEvents, std::vector<std::string>{"equal"});
    startNamed("second", 32);
    EXPECT_EQ(sceKernelChangeThreadPriority(sceKernelGetThreadId(), 32), 0);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"equal", "second"}));
    // Down to a level with a ready thread: behind it.
    startNamed("forty", 40);
    EXPECT_EQ(sceKernelChangeThreadPriority(0, 40), 0);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"equal", "second", "forty"}));
    EXPECT_EQ(sceKernelGetThreadCurrentPriority(), 40);
}

TEST_F(KernelTest, ReadyThreadGoesToTheTailOfItsNewPriority) {
    SceUID a = startNamed("a", 40);
    startNamed("b", 40);
    SceUID c = startNamed("c", 50);
    // Setting the priority it already has still moves "a" behind "b". Then "c" joins the end of
    // the same level, which gives b, a, c. Main stays more urgent, so nothing runs before the
    // delay.
    EXPECT_EQ(sceKernelChangeThreadPriority(a, 40), 0);
    EXPECT_EQ(sceKernelChangeThreadPriority(c, 40), 0);
    EXPECT_TRUE(gEvents.empty());
    sceKernelDelayThread(10);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"b", "a", "c"}));
}

// ---- event flags

struct FlagWait {
    u32 bits, mode;
};

int flagWaiter(SceSize, void* argp) {
    auto w = *static_cast<FlagWait*>(argp);
    u32 out = 0xAAAA;  // a wait that writes nothing shows this
    // The note holds the result and the pattern received, so "0:11" is a success that saw 0xB.
    int r = sceKernelWaitEventFlag(gSema, w.bits, w.mode, &out, nullptr);
    note(std::to_string(r) + ":" + std::to_string(out));
    return 0;
}

TEST_F(KernelTest, EventFlagAndOrAndClearModes) {
    gSema = sceKernelCreateEventFlag("f", PSP_EVENT_WAITMULTIPLE, 0, nullptr);
    u32 out = 0;
    // Waiting for no bits at all is refused as an illegal pattern.
    EXPECT_EQ(sceKernelPollEventFlag(gSema, 0, PSP_EVENT_WAITOR, &out), SCE_KERNEL_ERROR_EVF_ILPAT);
    FlagWait andWait{0x3, PSP_EVENT_WAITAND | 0x20};
    FlagWait orWait{0x4 | 0x1, PSP_EVENT_WAITOR};
    SceUID a = sceKernelCreateThread("and", flagWaiter, 20, 0x1000, 0, nullptr);
    sceKernelStartThread(a, sizeof andWait, &andWait);
    sceKernelSetEventFlag(gSema, 0x2);  // AND not met
    EXPECT_TRUE(gEvents.empty());
    SceKernelEventFlagInfo info{};
    sceKernelReferEventFlagStatus(gSema, &info);
    EXPECT_EQ(info.numWaitThreads, 1);
    EXPECT_EQ(info.currentPattern, 0x2u);
    // 0x2 is still set from before, so the pattern becomes 0x2 | 0x1 | 0x8 = 0xB, or 11. Clearing
    // the two awaited bits leaves 0x8.
    sceKernelSetEventFlag(gSema, 0x1 | 0x8);
    // Released with the whole pattern, then only its bits are cleared.
    EXPECT_EQ(gEvents, std::vector<std::string>{"0:11"});
    sceKernelReferEventFlagStatus(gSema, &info);
    EXPECT_EQ(info.currentPattern, 0x8u);

    SceUID o = sceKernelCreateThread("or", flagWaiter, 20, 0x1000, 0, nullptr);
    sceKernelStartThread(o, sizeof orWait, &orWait);
    // The earlier 0x8 matches neither awaited bit, so the thread was blocked. Now 0x8 | 0x4 = 0xC,
    // or 12, and one matching bit is enough.
    sceKernelSetEventFlag(gSema, 0x4);
    EXPECT_EQ(gEvents.back(), "0:12");
    sceKernelReferEventFlagStatus(gSema, &info);
    EXPECT_EQ(info.currentPattern, 0xCu);  // no clear mode: unchanged

    EXPECT_EQ(sceKernelPollEventFlag(gSema, 0x10, PSP_EVENT_WAITAND, &out), SCE_KERNEL_ERROR_EVF_COND);
    EXPECT_EQ(sceKernelPollEventFlag(gSema, 0x4, PSP_EVENT_WAITOR | 0x10, &out), 0);
    // The caller gets the pattern from before the clearing, here 0xC, while the flag itself goes
    // to 0.
    EXPECT_EQ(out, 0xCu);
    sceKernelReferEventFlagStatus(gSema, &info);
    EXPECT_EQ(info.currentPattern, 0u);
    sceKernelSetEventFlag(gSema, 0xF0);
    // The argument is a mask that is kept: 0xF0 & 0x30 = 0x30. To clear a bit, pass its
    // complement.
    sceKernelClearEventFlag(gSema, 0x30);  // keeps the bits given
    sceKernelReferEventFlagStatus(gSema, &info);
    EXPECT_EQ(info.currentPattern, 0x30u);

    // Without the multiple attribute a second waiter is refused.
    SceUID single = sceKernelCreateEventFlag("single", 0, 0, nullptr);
    gSema = single;
    FlagWait w{0x1, PSP_EVENT_WAITAND};
    // The first thread occupies the single place. The second returns at once with an error and a
    // pattern of 0, and deleting the flag then releases the first in the same way.
    SceUID t1 = sceKernelCreateThread("w1", flagWaiter, 20, 0x1000, 0, nullptr);
    sceKernelStartThread(t1, sizeof w, &w);
    SceUID t2 = sceKernelCreateThread("w2", flagWaiter, 20, 0x1000, 0, nullptr);
    sceKernelStartThread(t2, sizeof w, &w);
    EXPECT_EQ(gEvents.back(), std::to_string(SCE_KERNEL_ERROR_EVF_MULTI) + ":0");
    sceKernelDeleteEventFlag(single);
    EXPECT_EQ(gEvents.back(), std::to_string(SCE_KERNEL_ERROR_WAIT_DELETE) + ":0");
}

// The current bits of a flag, read without waiting or clearing.
u32 flagPattern(SceUID f) {
    SceKernelEventFlagInfo info{};
    sceKernelReferEventFlagStatus(f, &info);
    return info.currentPattern;
}

TEST_F(KernelTest, EventFlagClearModes) {
    struct Case {
        u32 mode;
        u32 after;
    } cases[] = {{0x00, 0x0F}, {0x20, 0x0C}, {0x10, 0x00}};  // keep; the bits waited for; the whole pattern
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        SceUID f = sceKernelCreateEventFlag("f", 0, 0x0F, nullptr);
        u32 out = 0;
        // Poll and wait are both tried, since each has to apply the clear mode. With 0x20 the
        // result is 0x0F & ~0x03 = 0x0C.
        EXPECT_EQ(sceKernelPollEventFlag(f, 0x03, PSP_EVENT_WAITAND | c.mode, &out), 0);
        EXPECT_EQ(out, 0x0Fu);
        EXPECT_EQ(flagPattern(f), c.after);
        // Setting only adds bits, which is enough to get back to 0x0F from each of the three
        // results.
        sceKernelSetEventFlag(f, 0x0F);
        EXPECT_EQ(sceKernelWaitEventFlag(f, 0x03, PSP_EVENT_WAITAND | c.mode, &out, nullptr), 0);
        EXPECT_EQ(flagPattern(f), c.after);
        sceKernelDeleteEventFlag(f);
    }
}

SceUInt tickSetsBothBits(void*) {
    sceKernelSetEventFlag(gSema, 0x07);
    return 0;
}

TEST_F(KernelTest, OneSetReleasesWaitersThatEachClearTheirOwnBits) {
    // A vertical-blank style handler sets two bits; two threads each wait for and clear one.
    gSema = sceKernelCreateEventFlag("tick", PSP_EVENT_WAITMULTIPLE, 0, nullptr);
    FlagWait first{0x01, PSP_EVENT_WAITAND | 0x20}, second{0x02, PSP_EVENT_WAITAND | 0x20};
    sceKernelStartThread(sceKernelCreateThread("display", flagWaiter, 20, 0x1000, 0, nullptr), sizeof first, &first);
    sceKernelStartThread(sceKernelCreateThread("decode", flagWaiter, 21, 0x1000, 0, nullptr), sizeof second, &second);
    sceKernelSetAlarm(100, tickSetsBothBits, nullptr);
    sceKernelDelayThread(1000);
    // Waiters are served one after the other, each seeing what the one before left: the first gets
    // 7 and clears 1, the second gets 6 and clears 2. Bit 0x4 has no waiter and stays.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"0:7", "0:6"}));
    EXPECT_EQ(flagPattern(gSema), 0x04u);
}

TEST_F(KernelTest, EventFlagOutBitsOnFailure) {
    gSema = sceKernelCreateEventFlag("f", 0, 0x2, nullptr);
    u32 out = 0xAAAA;
    SceUInt zero = 0, some = 100;
    // A zero time-out is a poll: the word stays as it was. A real time-out gives the pattern.
    EXPECT_EQ(sceKernelWaitEventFlag(gSema, 0x1, PSP_EVENT_WAITAND, &out, &zero), SCE_KERNEL_ERROR_WAIT_TIMEOUT);
    EXPECT_EQ(out, 0xAAAAu);
    EXPECT_EQ(sceKernelWaitEventFlag(gSema, 0x1, PSP_EVENT_WAITAND, &out, &some), SCE_KERNEL_ERROR_WAIT_TIMEOUT);
    EXPECT_EQ(out, 0x2u);

    // Without the multiple attribute a poll is refused while a thread waits, even one that would match.
    FlagWait w{0x1, PSP_EVENT_WAITAND};
    SceUID t = sceKernelCreateThread("waiter", flagWaiter, 20, 0x1000, 0, nullptr);
    // The pattern is 0x2 and the thread wants 0x1, so it blocks and takes the single waiting
    // place.
    sceKernelStartThread(t, sizeof w, &w);
    out = 0xAAAA;
    EXPECT_EQ(sceKernelPollEventFlag(gSema, 0x2, PSP_EVENT_WAITOR, &out), s32(0x800201B0));
    EXPECT_EQ(flagPattern(gSema), 0x2u);
    // Ended by the deletion: the word is 0.
    EXPECT_EQ(sceKernelDeleteEventFlag(gSema), 0);
    EXPECT_EQ(gEvents, std::vector<std::string>{std::to_string(SCE_KERNEL_ERROR_WAIT_DELETE) + ":0"});

    gSema = sceKernelCreateEventFlag("multi", PSP_EVENT_WAITMULTIPLE, 0x2, nullptr);
    // The deletion ended the thread, so it can be started again with the same block and waits on
    // the new flag.
    sceKernelStartThread(t, sizeof w, &w);
    EXPECT_EQ(sceKernelPollEventFlag(gSema, 0x2, PSP_EVENT_WAITOR, &out), 0);
}

// ---- lightweight mutexes

int lwLocker(SceSize, void*) {
    // Notes the result of the lock once it has it, then gives the lock back so that the test can
    // check that it is free.
    note("lock " + std::to_string(sceKernelLockLwMutex(&gLw, 1, nullptr)));
    sceKernelUnlockLwMutex(&gLw, 1);
    return 0;
}

TEST_F(KernelTest, LightweightMutexCountsRecursionAndHandsOver) {
    ASSERT_EQ(sceKernelCreateLwMutex(&gLw, "lw", PSP_LW_MUTEX_ATTR_RECURSIVE, 0, nullptr), 0);
    EXPECT_EQ(sceKernelLockLwMutex(&gLw, 1, nullptr), 0);
    // A recursive lock adds the given count: 1 + 2 = 3. It has to be unlocked by the same total
    // before another thread gets it.
    EXPECT_EQ(sceKernelLockLwMutex(&gLw, 2, nullptr), 0);
    EXPECT_EQ(gLw.count, 3);
    EXPECT_EQ(gLw.thread, sceKernelGetThreadId());
    spawn("locker", 20, lwLocker);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(gLw.numWaitThreads, 1);
    EXPECT_EQ(sceKernelUnlockLwMutex(&gLw, 2), 0);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(sceKernelUnlockLwMutex(&gLw, 1), 0);  // released: the waiter takes it at once
    EXPECT_EQ(gEvents, std::vector<std::string>{"lock 0"});
    // The waiter took the lock, noted it, unlocked and ended before the unlock call returned to
    // main, so the mutex is free again.
    EXPECT_EQ(gLw.count, 0);
    EXPECT_EQ(sceKernelUnlockLwMutex(&gLw, 1), SCE_KERNEL_ERROR_LWMUTEX_UNLOCKED);
    // Created with a count of 1, so main owns it from the start.
    SceKernelLwMutexWork plain;
    ASSERT_EQ(sceKernelCreateLwMutex(&plain, "plain", 0, 1, nullptr), 0);
    // The owner relocking a non-recursive one is refused, locking or trying.
    EXPECT_EQ(sceKernelTryLockLwMutex(&plain, 1), s32(0x800201CF));
    EXPECT_EQ(sceKernelLockLwMutex(&plain, 1, nullptr), s32(0x800201CF));
    EXPECT_EQ(plain.count, 1);
    EXPECT_EQ(sceKernelDeleteLwMutex(&plain), 0);
    EXPECT_EQ(sceKernelTryLockLwMutex(&plain, 1), SCE_KERNEL_ERROR_UNKNOWN_LWMUTEXID);
}

// ---- determinism and deadlock

SceUID gPing = 0, gPong = 0;

// Answers each ping after a delay that grows from 100 to 140 microseconds, 600 in total.
int pinger(SceSize, void*) {
    for (int i = 0; i < 5; i++) {
        sceKernelWaitSema(gPing, 1, nullptr);
        sceKernelDelayThread(100 + 10 * i);
        sceKernelSignalSema(gPong, 1);
    }
    return 0;
}

int ponger(SceSize, void*) {
    for (int i = 0; i < 5; i++) {
        sceKernelSignalSema(gPing, 1);
        sceKernelWaitSema(gPong, 1, nullptr);
        // Gives way to other ready threads of the same priority, which mixes the two delaying
        // threads into the trace.
        sceKernelRotateThreadReadyQueue(0);
    }
    return 0;
}

// Delays eight times by 75 microseconds, 600 in total. Two copies run with the same priority and
// deadlines, so the trace also depends on how ties are settled.
int spinner(SceSize, void*) {
    for (int i = 0; i < 8; i++) sceKernelDelayThread(75);
    return 0;
}

// Boots and halts its own kernel, so that two runs start from the same state. Only the first
// thread outranks main; the others begin when main waits for the threads to end. The trace text is
// taken before the kernel is halted.
std::string runScenario() {
    kernel::boot();
    kernel::traceEnable(true);
    gPing = sceKernelCreateSema("ping", 0, 0, 1, nullptr);
    gPong = sceKernelCreateSema("pong", 0, 0, 1, nullptr);
    std::vector<SceUID> ts;
    ts.push_back(sceKernelCreateThread("pinger", pinger, 30, 0x1000, 0, nullptr));
    ts.push_back(sceKernelCreateThread("ponger", ponger, 40, 0x1000, 0, nullptr));
    ts.push_back(sceKernelCreateThread("spin1", spinner, 40, 0x1000, 0, nullptr));
    ts.push_back(sceKernelCreateThread("spin2", spinner, 40, 0x1000, 0, nullptr));
    for (SceUID t : ts) sceKernelStartThread(t, 0, nullptr);
    for (SceUID t : ts) sceKernelWaitThreadEnd(t, nullptr);
    std::string trace = kernel::traceText();
    kernel::traceEnable(false);
    kernel::halt();
    return trace;
}

TEST(KernelTrace, SameScenarioGivesTheSameTrace) {
    std::string a = runScenario();
    std::string b = runScenario();
    EXPECT_EQ(a, b);
    // A minimum length, so that two empty traces cannot pass as equal.
    EXPECT_GT(std::count(a.begin(), a.end(), '\n'), 20);
    EXPECT_NE(a.find("pinger"), std::string::npos);
    EXPECT_NE(a.find("spin2"), std::string::npos);
    kernel::boot();
}

TEST_F(KernelTest, DeadlockWithoutTimersFailsTheWait) {
    logCapture(true);
    logClearCaptured();
    SceUID s = sceKernelCreateSema("never", 0, 0, 1, nullptr);
    // Main is the only thread and nothing is due, so no event could end this wait. It fails
    // instead of hanging.
    EXPECT_EQ(sceKernelWaitSema(s, 1, nullptr), SCE_KERNEL_ERROR_CAN_NOT_WAIT);
    EXPECT_TRUE(logContains("no timer is pending"));
    // With a periodic timer, time goes on and the deadlock is logged once.
    int ticks = 0;
    kernel::addTimer(1000, [&](u64) { return ++ticks < 5 ? u64(1000) : u64(0); });
    EXPECT_EQ(sceKernelWaitSema(s, 1, nullptr), SCE_KERNEL_ERROR_CAN_NOT_WAIT);
    // The function returns 1000 four times and 0 on its fifth call. While it is pending the wait
    // goes on; after the last call nothing is left and the wait fails.
    EXPECT_EQ(ticks, 5);
    EXPECT_TRUE(logContains("deadlock"));
    logCapture(false);
}

TEST(KernelHalt, HaltEndsWaitingThreadsAndBootStartsFresh) {
    kernel::boot();
    gSema = sceKernelCreateSema("s", 0, 0, 1, nullptr);
    gEvents.clear();
    // Priorities 20 to 23 all outrank main, so each thread is inside its wait when spawn returns.
    for (int i = 0; i < 4; i++) spawn("w", 20 + i, foreverWaiter);
    EXPECT_EQ(gEvents.size(), 4u);
    kernel::halt();
    EXPECT_FALSE(kernel::running());
    EXPECT_EQ(sceKernelSignalSema(gSema, 1), SCE_KERNEL_ERROR_UNKNOWN_SEMID);
    // A second halt in a row must do no harm.
    kernel::halt();
    kernel::boot();
    EXPECT_TRUE(kernel::running());
    EXPECT_EQ(sceKernelGetSystemTimeWide(), 0u);
    kernel::halt();
}

TEST(KernelHalt, HaltFromAnotherHostThreadReleasesTheMainWait) {
    kernel::boot();
    SceUID s = sceKernelCreateSema("s", 0, 0, 1, nullptr);
    // Without a timer that keeps coming back, the wait would fail as a deadlock before the other
    // host thread could halt the kernel.
    kernel::addTimer(1000, [](u64) { return u64(1000); });  // time goes on while main waits
    kernel::Config rt;
    std::thread stopper([] {
        while (!kernel::running()) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kernel::halt();
    });
    int r = sceKernelWaitSema(s, 1, nullptr);
    stopper.join();
    // Any error will do; what matters is that the wait returned at all.
    EXPECT_LT(r, 0);
    EXPECT_FALSE(kernel::running());
}
int deepStack(SceSize, void*) {
    // Far more than the 4 KB asked for: the host stack is large whatever the request.
    volatile char buf[300 * 1024];
    // Steps of 512 bytes are smaller than a memory page, so the whole buffer is really touched.
    // The value returned is char(512), which is 0.
    for (size_t i = 0; i < sizeof buf; i += 512) buf[i] = char(i);
    return buf[512];
}

TEST_F(KernelTest, SmallStackRequestsGetALargeHostStack) {
    SceUID t = sceKernelCreateThread("deep", deepStack, 20, 0x1000, 0, nullptr);
    sceKernelStartThread(t, 0, nullptr);
    EXPECT_EQ(sceKernelWaitThreadEnd(t, nullptr), 0);
}

TEST(KernelRealtime, DelaysFollowTheHostClock) {
    kernel::Config cfg;
    cfg.realtime = true;
    kernel::boot(cfg);
    // The host clock is read before the console clock and again after the delay. Only lower limits
    // are checked, because the host may wake the thread late.
    auto start = std::chrono::steady_clock::now();
    u64 t0 = sceKernelGetSystemTimeWide();
    EXPECT_EQ(sceKernelDelayThread(3000), 0);
    auto hostUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(hostUs.count(), 3000);
    EXPECT_GE(sceKernelGetSystemTimeWide() - t0, 3000u);
    kernel::halt();
}

}  // namespace
