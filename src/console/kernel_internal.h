// What the kernel's files share: its records, its one state and the scheduler's steps.
// Included only by kernel*.cpp.
#pragma once

#include "console/kernel.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <unordered_map>
#include <vector>

namespace kernel::detail {

using Lock = std::unique_lock<std::mutex>;
using Clock = std::chrono::steady_clock;
using kernel::TimerFn;

constexpr u64 kNoDeadline = ~u64(0);
constexpr int kMinPriority = 1;
constexpr int kMaxPriority = 126;
constexpr size_t kMinHostStack = 1024 * 1024;
// Internal wait result: a callback was notified during a callback-running wait.
constexpr int kCallbackWake = 1;

enum class TState { Dormant, Ready, Running, Waiting };

struct Thread;

// Anything a thread can wait on.
struct Waitable {
    std::vector<Thread*> waiters;  // in the order they go in
    bool byPriority = false;       // waiters ordered by priority (first come among equals), else by arrival
    bool timerDriven = false;      // a timer ends these waits (not a deadlock)
    virtual ~Waitable() = default;
    virtual void waitersChanged() {}
    // A waiter left without being served: the ones behind it may go in now.
    virtual void waiterLeft() {}
};

// One life of a host thread; a restart gets a new one. The host thread sleeps
// on its own semaphore, so a hand-over wakes exactly one thread.
struct Run {
    std::counting_semaphore<(1 << 30)> wakeup{0};
    bool killed = false;
    void poke() { wakeup.release(); }
};

struct Thread {
    SceUID id = 0;
    std::string name;
    SceKernelThreadEntry entry = nullptr;
    int initPriority = 0;
    int priority = 0;
    int stackSize = 0;
    u32 attr = 0;
    bool isBoot = false;
    TState state = TState::Dormant;
    std::shared_ptr<Run> run;
    s64 readySeq = 0;
    int exitStatus = 0;
    int wakeupCount = 0;
    std::vector<u8> args;
    // the current wait
    Waitable* waitOn = nullptr;
    bool waiting = false;   // in a wait of any kind (also delay and sleep)
    bool waitCb = false;    // callbacks may interrupt it
    bool waitTimed = false; // a deadline or a timer ends it
    int waitResult = 0;
    int waitValue = 0;
    u64 waitGen = 0;
    int timeoutTimer = 0;
    bool sleeping = false;
    // wait arguments
    int semaNeed = 0;
    u32 evBits = 0, evMode = 0, evOut = 0;
    int lwCount = 0;
    Waitable endWait;
    std::vector<SceUID> callbacks;
};

struct Sema : Waitable {
    std::string name;
    u32 attr = 0;
    int init = 0, count = 0, max = 0;
    void waiterLeft() override;
};

struct EventFlag : Waitable {
    std::string name;
    u32 attr = 0;
    u32 init = 0, pattern = 0;
};

struct LwMutex : Waitable {
    SceKernelLwMutexWork* work = nullptr;
    std::string name;
    void waitersChanged() override { work->numWaitThreads = s32(waiters.size()); }
};

struct Callback {
    SceUID id = 0;
    std::string name;
    SceKernelCallbackFunction func = nullptr;
    void* common = nullptr;
    SceUID owner = 0;
    int count = 0;
    int arg = 0;
};

struct Queue : Waitable {
    std::string name;
};

struct Timer {
    int id = 0;
    u64 at = 0;
    TimerFn fn;
    SceUID thread = 0;  // set: the time-out of that thread's wait
    u64 gen = 0;
};
using TimerKey = std::pair<u64, u64>;  // at, arrival

struct Kernel {
    std::mutex m;
    bool up = false;
    u64 gen = 0;
    kernel::Config cfg;
    u64 now = 0;
    u64 grant = 0;  // with a step gate: the clock stops here until the next grant
    Clock::time_point hostBase;
    SceUID nextUid = 0x1000;
    std::map<SceUID, std::shared_ptr<Thread>> threads;
    std::map<SceUID, std::unique_ptr<Sema>> semas;
    std::map<SceUID, std::unique_ptr<EventFlag>> flags;
    std::map<SceUID, std::unique_ptr<LwMutex>> lwmutexes;
    std::map<SceUID, std::unique_ptr<Callback>> callbacks;
    std::map<int, std::unique_ptr<Queue>> queues;
    std::map<SceUID, int> alarms;  // alarm id -> timer id
    SceUID exitCallback = 0;
    Thread* current = nullptr;
    Thread* boot = nullptr;
    std::vector<Thread*> ready;
    s64 headSeq = 0, tailSeq = 0;
    std::map<TimerKey, Timer> timers;
    std::unordered_map<int, TimerKey> timerIndex;
    u64 timerSeq = 0;
    int nextTimer = 1;
    int firingTimer = 0;
    bool firingCancelled = false;
    std::deque<std::function<void()>> posts;
    std::condition_variable idleCv;
    bool idling = false;  // the processor sleeps on the host clock
    bool intr = false;
    int alive = 0;  // created host threads not yet ended
    std::condition_variable aliveCv;
    bool deadlockLogged = false;
    bool tracing = false;
    std::string trace;
    Thread* lastTraced = nullptr;
    std::shared_ptr<Run> handTo;  // the thread to wake when the lock goes
};

extern Kernel K;

// The console thread the calling host thread runs, its life and the boot it belongs to.
extern thread_local Thread* tSelf;
extern thread_local Run* tRun;
extern thread_local u64 tGen;

// The clock and the timers (kernel_timer.cpp); the kernel lock is held.
u64 clockNow();
int addTimerLocked(u64 at, TimerFn fn, SceUID thread = 0, u64 gen = 0, int reuseId = 0);
void cancelTimerLocked(int id);

// The lists and the processor (kernel.cpp).
void traceTo(Thread* t);
void readyTail(Thread* t);
void readyHead(Thread* t);
Thread* bestReady();
void unready(Thread* t);
void enqueue(Waitable& w, Thread* t);
void unlinkWaiter(Thread* t);
void wake(Thread* t, int result);
void leaveWait(Thread* t, int result);
Thread* findThread(SceUID id);
[[noreturn]] void dieNow();
void giveTo(Thread* t);
void flushHandOver();
void waitForProcessor(Lock& lk);
void serviceInterrupts(Lock& lk);
void idle(Lock& lk);
void dispatch(Lock& lk);
void preempt(Lock& lk, Thread* self);
Thread* enter();
int block(Lock& lk, Thread* self, Waitable* on, u64 deadline, bool cb);
u64 deadlineOf(const SceUInt* timeout);
void writeRemaining(SceUInt* timeout, u64 deadline);
void copyName(char* dst, size_t n, const std::string& s);

// Callbacks (kernel_callback.cpp).
int runCallbacks(Lock& lk, Thread* self);
void notifyLocked(Callback& c, int arg);

// Threads (kernel_thread.cpp).
void finishThread(Lock& lk, Thread* self, int status, bool del);
int startHostThread(Thread* t, const std::shared_ptr<Thread>& keep);
void killThread(Thread* t, int status);

// Synchronisation objects (kernel_sync.cpp).
void deleteWaiters(Waitable& w);

// The common loop of every wait: try, block, and with callbacks run them and try again.
template <typename TryFn, typename EnqueueFn>
int waitLoop(Lock& lk, Thread* self, Waitable* on, SceUInt* timeout, bool cb, TryFn tryNow, EnqueueFn prepare) {
    u64 deadline = deadlineOf(timeout);
    for (;;) {
        if (cb) {
            serviceInterrupts(lk);
            runCallbacks(lk, self);
            if (!K.up) return SCE_KERNEL_ERROR_ERROR;
        }
        int r = tryNow();
        if (r <= 0) {
            writeRemaining(timeout, deadline);
            if (r == 0) preempt(lk, self);
            return r;
        }
        if (deadline != kNoDeadline && clockNow() >= deadline) {
            writeRemaining(timeout, deadline);
            return SCE_KERNEL_ERROR_WAIT_TIMEOUT;
        }
        prepare();
        r = block(lk, self, on, deadline, cb);
        if (r == kCallbackWake) continue;
        writeRemaining(timeout, deadline);
        return r;
    }
}

template <typename Map>
auto* findIn(Map& map, SceUID id) {
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second.get();
}

// Files a new object under the next id; the kernel lock is held.
template <typename Map, typename Obj>
SceUID addObject(Map& map, std::unique_ptr<Obj> obj) {
    SceUID id = K.nextUid++;
    map[id] = std::move(obj);
    return id;
}

}  // namespace kernel::detail
