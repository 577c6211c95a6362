// One processor with strict priorities over host threads.
//
// Every console thread is a host thread parked on its own condition variable;
// `K.current` names the one that holds the processor. State is guarded by one
// mutex, but only the holder (or the interrupt work it runs) changes it, so the
// console's lock-free reasoning holds. A hand-over sets `current` and wakes just
// the chosen thread.
#include "console/kernel.h"

#include "console/log.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <unordered_map>
#include <vector>

namespace {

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

Kernel K;

thread_local Thread* tSelf = nullptr;
thread_local Run* tRun = nullptr;
thread_local u64 tGen = 0;
thread_local bool tDying = false;
// The boot thread's record outlives a halt that releases it from a wait.
thread_local std::shared_ptr<Thread> tKeep;

// ---------------------------------------------------------------- time

u64 clockNow() {
    if (K.cfg.realtime) {
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - K.hostBase).count();
        if (u64(us) > K.now) K.now = u64(us);
    }
    return K.now;
}

int addTimerLocked(u64 at, TimerFn fn, SceUID thread = 0, u64 gen = 0, int reuseId = 0) {
    Timer t;
    t.id = reuseId ? reuseId : K.nextTimer++;
    t.at = at;
    t.fn = std::move(fn);
    t.thread = thread;
    t.gen = gen;
    int id = t.id;
    TimerKey key{at, K.timerSeq++};
    K.timerIndex[id] = key;
    K.timers.emplace(key, std::move(t));
    return id;
}

void cancelTimerLocked(int id) {
    if (id == 0) return;
    if (id == K.firingTimer) K.firingCancelled = true;
    auto it = K.timerIndex.find(id);
    if (it == K.timerIndex.end()) return;
    K.timers.erase(it->second);
    K.timerIndex.erase(it);
}

// ---------------------------------------------------------------- lists

void traceTo(Thread* t) {
    if (!K.tracing || t == K.lastTraced) return;
    K.lastTraced = t;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llu ", static_cast<unsigned long long>(K.now));
    K.trace += buf;
    K.trace += t->name;
    K.trace += '\n';
}

void readyTail(Thread* t) {
    t->state = TState::Ready;
    t->readySeq = ++K.tailSeq;
    K.ready.push_back(t);
    if (K.idling) K.idleCv.notify_all();  // woken from a host thread while the processor sleeps
}

// A preempted thread keeps its place at the head of its priority.
void readyHead(Thread* t) {
    t->state = TState::Ready;
    t->readySeq = --K.headSeq;
    K.ready.push_back(t);
}

Thread* bestReady() {
    Thread* best = nullptr;
    for (Thread* t : K.ready)
        if (!best || t->priority < best->priority || (t->priority == best->priority && t->readySeq < best->readySeq))
            best = t;
    return best;
}

void unready(Thread* t) {
    auto it = std::find(K.ready.begin(), K.ready.end(), t);
    if (it != K.ready.end()) K.ready.erase(it);
}

// Files t in w's queue: at the tail, or behind the waiters of its priority and above.
void enqueue(Waitable& w, Thread* t) {
    auto& v = w.waiters;
    auto at = v.end();
    if (w.byPriority)
        at = std::find_if(v.begin(), v.end(), [t](const Thread* o) { return o->priority > t->priority; });
    v.insert(at, t);
}

void unlinkWaiter(Thread* t) {
    if (!t->waitOn) return;
    auto& v = t->waitOn->waiters;
    auto it = std::find(v.begin(), v.end(), t);
    if (it != v.end()) v.erase(it);
    t->waitOn->waitersChanged();
    t->waitOn = nullptr;
}

// Ends t's wait with `result` and makes it ready.
void wake(Thread* t, int result) {
    unlinkWaiter(t);
    cancelTimerLocked(t->timeoutTimer);
    t->timeoutTimer = 0;
    t->waiting = false;
    t->waitResult = result;
    readyTail(t);
}

// Ends t's wait without serving it (time-out, callback, deadlock).
void leaveWait(Thread* t, int result) {
    Waitable* on = t->waitOn;
    wake(t, result);
    if (on) on->waiterLeft();
}

Thread* findThread(SceUID id) {
    auto it = K.threads.find(id);
    return it == K.threads.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------- processor

[[noreturn]] void dieNow() {
    tDying = true;
    pthread_exit(nullptr);
}

void giveTo(Thread* t) {
    unready(t);
    t->state = TState::Running;
    K.current = t;
    traceTo(t);
    // The wake-up goes out once the lock is released (waitForProcessor), so the
    // woken thread does not stall on it.
    if (t != tSelf && t->run) K.handTo = t->run;
}

void flushHandOver() {
    if (K.handTo) {
        K.handTo->poke();
        K.handTo.reset();
    }
}

// Parks the calling host thread until it holds the processor again.
void waitForProcessor(Lock& lk) {
    Thread* self = tSelf;
    Run* run = tRun;
    u64 gen = tGen;
    while (run && !(run->killed || !K.up || K.gen != gen || K.current == self)) {
        std::shared_ptr<Run> next = std::move(K.handTo);
        K.handTo.reset();
        lk.unlock();
        if (next) next->poke();
        run->wakeup.acquire();
        lk.lock();
    }
    flushHandOver();  // a thread killed on its way out still passes the processor on
    if (run && run->killed) dieNow();
}

// Interrupt work: posted host events and due timers, before a thread is chosen.
void serviceInterrupts(Lock& lk) {
    if (K.intr) return;
    K.intr = true;
    for (;;) {
        if (!K.posts.empty()) {
            auto fn = std::move(K.posts.front());
            K.posts.pop_front();
            lk.unlock();
            fn();
            lk.lock();
            continue;
        }
        if (K.timers.empty() || K.timers.begin()->first.first > clockNow()) break;
        auto node = K.timers.extract(K.timers.begin());
        Timer tm = std::move(node.mapped());
        K.timerIndex.erase(tm.id);
        if (tm.thread) {
            Thread* t = findThread(tm.thread);
            if (t && t->waiting && t->waitGen == tm.gen) {
                t->timeoutTimer = 0;
                leaveWait(t, SCE_KERNEL_ERROR_WAIT_TIMEOUT);
            }
            continue;
        }
        K.firingTimer = tm.id;
        K.firingCancelled = false;
        lk.unlock();
        u64 next = tm.fn ? tm.fn(tm.at) : 0;
        lk.lock();
        bool cancelled = K.firingCancelled || !K.up;
        K.firingTimer = 0;
        if (next && !cancelled) {
            u64 at = tm.at + next;
            if (K.cfg.realtime && at + 1000000 < K.now) at = K.now + next;  // far behind: do not replay the backlog
            addTimerLocked(at, std::move(tm.fn), 0, 0, tm.id);
        }
    }
    K.intr = false;
}

// Every thread waits: let time pass to the next timer event.
void idle(Lock& lk) {
    bool anyTimed = false;
    Thread* victim = nullptr;
    for (auto& [id, t] : K.threads) {
        if (!t->waiting) continue;
        if (t->waitTimed || (t->waitOn && t->waitOn->timerDriven)) anyTimed = true;
        if (!victim || t->priority < victim->priority) victim = t.get();
    }
    if (K.timers.empty()) {
        if (tSelf && tSelf->waiting && tSelf->id && findThread(tSelf->id)) victim = tSelf;
        if (!victim) {
            logf("kernel: fatal: no thread can run and none waits");
            return;
        }
        logf("kernel: fatal: every thread waits and no timer is pending; the wait of \"%s\" fails",
             victim->name.c_str());
        leaveWait(victim, SCE_KERNEL_ERROR_CAN_NOT_WAIT);
        return;
    }
    if (!anyTimed && !K.deadlockLogged) {
        logf("kernel: deadlock: every thread waits forever; only the timers go on");
        K.deadlockLogged = true;
    } else if (anyTimed) {
        K.deadlockLogged = false;
    }
    u64 at = K.timers.begin()->first.first;
    if (!K.cfg.realtime) {
        if (at > K.now) K.now = at;
        return;
    }
    if (K.posts.empty() && at > clockNow()) {
        K.idling = true;
        K.idleCv.wait_until(lk, K.hostBase + std::chrono::microseconds(at));
        K.idling = false;
    }
}

// The caller has given up the processor (it waits, is ready or has ended):
// hand it to the best ready thread, passing time while there is none.
void dispatch(Lock& lk) {
    for (;;) {
        serviceInterrupts(lk);
        if (!K.up) return;
        if (Thread* t = bestReady()) {
            giveTo(t);
            return;
        }
        idle(lk);
    }
}

// A scheduling point of a running thread: a higher-priority ready thread takes over.
void preempt(Lock& lk, Thread* self) {
    if (K.intr || !self || K.current != self) return;
    serviceInterrupts(lk);
    Thread* best = bestReady();
    if (best && best->priority < self->priority) {
        readyHead(self);
        dispatch(lk);
        waitForProcessor(lk);
    }
}

// The calling console thread, or null when the caller is not one of this kernel's.
Thread* enter() {
    if (tDying) return nullptr;
    // Interrupt work running on a killed thread's host finishes first; the thread
    // ends when it would wait for the processor again.
    if (tRun && tRun->killed && !K.intr) dieNow();
    if (!K.up || !tSelf || tGen != K.gen) return nullptr;
    return tSelf;
}

// Blocks the caller; returns the wait result set by whoever ends the wait.
int block(Lock& lk, Thread* self, Waitable* on, u64 deadline, bool cb) {
    self->waiting = true;
    self->state = TState::Waiting;
    self->waitOn = on;
    if (on) {
        enqueue(*on, self);
        on->waitersChanged();
    }
    self->waitCb = cb;
    self->waitTimed = deadline != kNoDeadline;
    self->waitResult = 0;
    self->waitGen++;
    self->timeoutTimer = deadline != kNoDeadline ? addTimerLocked(deadline, {}, self->id, self->waitGen) : 0;
    if (K.current == self) dispatch(lk);
    waitForProcessor(lk);
    if (!K.up || tGen != K.gen) return SCE_KERNEL_ERROR_ERROR;
    if (self->waiting) {  // released by halt or a stale state: leave the wait cleanly
        unlinkWaiter(self);
        cancelTimerLocked(self->timeoutTimer);
        self->waiting = false;
        return SCE_KERNEL_ERROR_ERROR;
    }
    return self->waitResult;
}

// Runs the caller's pending callbacks, on the caller, now.
int runCallbacks(Lock& lk, Thread* self) {
    int ran = 0;
    std::vector<SceUID> ids = self->callbacks;
    for (SceUID id : ids) {
        auto it = K.callbacks.find(id);
        if (it == K.callbacks.end() || it->second->count == 0) continue;
        Callback* c = it->second.get();
        int count = c->count, arg = c->arg;
        c->count = 0;
        c->arg = 0;
        auto func = c->func;
        void* common = c->common;
        lk.unlock();
        int r = func ? func(count, arg, common) : 0;
        lk.lock();
        ran++;
        if (r != 0 && K.callbacks.count(id)) {  // a non-zero answer deletes the callback
            K.callbacks.erase(id);
            auto& v = self->callbacks;
            v.erase(std::remove(v.begin(), v.end(), id), v.end());
        }
        if (!K.up) break;
    }
    return ran;
}

u64 deadlineOf(const SceUInt* timeout) { return timeout ? clockNow() + *timeout : kNoDeadline; }

void writeRemaining(SceUInt* timeout, u64 deadline) {
    if (!timeout) return;
    u64 now = clockNow();
    *timeout = deadline > now ? SceUInt(deadline - now) : 0;
}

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

// Ends the caller's life as a console thread; the host thread then unwinds.
void finishThread(Lock& lk, Thread* self, int status, bool del) {
    self->state = TState::Dormant;
    self->exitStatus = status;
    while (!self->endWait.waiters.empty()) {
        Thread* w = self->endWait.waiters.front();
        w->waitValue = status;
        wake(w, 0);
    }
    self->run.reset();
    if (del) {
        for (SceUID cb : self->callbacks) K.callbacks.erase(cb);
        self->callbacks.clear();
        K.threads.erase(self->id);  // the host thread keeps its own reference
    }
    dispatch(lk);
    flushHandOver();
}

struct StartInfo {
    std::shared_ptr<Thread> thread;
    std::shared_ptr<Run> run;
    u64 gen;
};

void* hostMain(void* p) {
    std::unique_ptr<StartInfo> info(static_cast<StartInfo*>(p));
    std::shared_ptr<Thread> keep = info->thread;
    std::shared_ptr<Run> run = info->run;
    struct Ending {
        ~Ending() {
            std::lock_guard<std::mutex> g(K.m);
            K.alive--;
            K.aliveCv.notify_all();
        }
    } ending;
    tSelf = keep.get();
    tRun = run.get();
    tGen = info->gen;
    info.reset();
    {
        Lock lk(K.m);
        waitForProcessor(lk);
        if (!K.up || tGen != K.gen) return nullptr;
    }
    Thread* t = tSelf;
    int status = t->entry(SceSize(t->args.size()), t->args.empty() ? nullptr : t->args.data());
    Lock lk(K.m);
    if (!enter()) return nullptr;
    finishThread(lk, t, status, false);
    return nullptr;
}

int startHostThread(Thread* t, const std::shared_ptr<Thread>& keep) {
    auto run = std::make_shared<Run>();
    auto* info = new StartInfo{keep, run, K.gen};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    size_t stack = std::max<size_t>(kMinHostStack, size_t(std::max(0, t->stackSize)));
    pthread_attr_setstacksize(&attr, stack);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t h;
    int rc = pthread_create(&h, &attr, hostMain, info);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete info;
        logf("kernel: no host thread for \"%s\" (%d)", t->name.c_str(), rc);
        return SCE_KERNEL_ERROR_ERROR;
    }
    t->run = run;
    K.alive++;
    return 0;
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

void copyName(char* dst, size_t n, const std::string& s) {
    std::memset(dst, 0, n);
    std::memcpy(dst, s.data(), std::min(n - 1, s.size()));
}

// The count that stays when `avail` units meet the queue: waiters take in queue
// order until the head needs more than is left.
s64 semaLeft(const Sema& s, s64 avail) {
    for (const Thread* w : s.waiters) {
        if (w->semaNeed > avail) break;
        avail -= w->semaNeed;
    }
    return avail;
}

// Grants `avail` units to the waiters in queue order; the rest is the new count.
void semaGrant(Sema& s, s64 avail) {
    while (!s.waiters.empty() && s.waiters.front()->semaNeed <= avail) {
        avail -= s.waiters.front()->semaNeed;
        wake(s.waiters.front(), 0);
    }
    s.count = int(avail);
}

void Sema::waiterLeft() { semaGrant(*this, count); }

bool evfMatches(u32 pattern, u32 bits, u32 mode) {
    return (mode & PSP_EVENT_WAITOR) ? (pattern & bits) != 0 : (pattern & bits) == bits;
}

void evfConsume(EventFlag& f, u32 bits, u32 mode) {
    if (mode & PSP_EVENT_WAITCLEARALL)
        f.pattern = 0;
    else if (mode & PSP_EVENT_WAITCLEAR)
        f.pattern &= ~bits;
}

void evfRelease(EventFlag& f) {
    // Waiters in priority order; each release may clear bits for the next.
    std::vector<Thread*> order = f.waiters;
    std::stable_sort(order.begin(), order.end(), [](Thread* a, Thread* b) { return a->priority < b->priority; });
    for (Thread* w : order) {
        if (!evfMatches(f.pattern, w->evBits, w->evMode)) continue;
        w->evOut = f.pattern;
        evfConsume(f, w->evBits, w->evMode);
        wake(w, 0);
    }
}

void lwRelease(LwMutex& m) {
    if (m.work->count != 0) return;
    if (!m.waiters.empty()) {
        Thread* w = m.waiters.front();
        m.work->count = w->lwCount;
        m.work->thread = w->id;
        wake(w, 0);
    } else {
        m.work->thread = 0;
    }
}

void deleteWaiters(Waitable& w) {
    while (!w.waiters.empty()) wake(w.waiters.front(), SCE_KERNEL_ERROR_WAIT_DELETE);
}

// Deletes a waitable object: its waiters wake with the deletion error, and a
// higher-priority one among them runs before this returns.
template <typename Map>
int deleteObject(Map& map, SceUID id, int unknown) {
    Lock lk(K.m);
    Thread* self = enter();
    auto* o = findIn(map, id);
    if (!o) return unknown;
    deleteWaiters(*o);
    map.erase(id);
    preempt(lk, self);
    return 0;
}

void notifyLocked(Callback& c, int arg) {
    c.count++;
    c.arg = arg;
    Thread* owner = findThread(c.owner);
    if (owner && owner->waiting && owner->waitCb) leaveWait(owner, kCallbackWake);
}

// Takes a thread off every list it is on and ends its host thread.
void killThread(Thread* t, int status) {
    unready(t);
    Waitable* on = t->waitOn;
    if (t->waiting) {
        unlinkWaiter(t);
        cancelTimerLocked(t->timeoutTimer);
        t->timeoutTimer = 0;
        t->waiting = false;
    }
    t->sleeping = false;
    t->state = TState::Dormant;
    t->exitStatus = status;
    if (on) on->waiterLeft();
    if (t->run) {
        t->run->killed = true;
        t->run->poke();
        t->run.reset();
    }
    while (!t->endWait.waiters.empty()) {
        Thread* w = t->endWait.waiters.front();
        w->waitValue = status;
        wake(w, 0);
    }
}

void haltLocked(Lock& lk) {
    if (!K.up) return;
    Thread* caller = enter();
    for (auto& [id, t] : K.threads) {
        if (t.get() == caller || t->isBoot) continue;
        if (t->run) {
            t->run->killed = true;
            t->run->poke();
        }
    }
    K.up = false;
    if (K.boot && K.boot->run) K.boot->run->poke();
    int keepAlive = (caller && !caller->isBoot) ? 1 : 0;
    K.aliveCv.wait(lk, [&] { return K.alive <= keepAlive; });
    K.ready.clear();
    K.timers.clear();
    K.timerIndex.clear();
    K.posts.clear();
    K.threads.clear();
    K.semas.clear();
    K.flags.clear();
    K.lwmutexes.clear();
    K.callbacks.clear();
    K.queues.clear();
    K.alarms.clear();
    K.current = nullptr;
    K.boot = nullptr;
    K.lastTraced = nullptr;
    K.handTo.reset();
}

}  // namespace

// ---------------------------------------------------------------- host side

namespace kernel {

void boot(const Config& cfg) {
    Lock lk(K.m);
    haltLocked(lk);
    K.gen++;
    K.cfg = cfg;
    K.now = 0;
    K.hostBase = Clock::now();
    K.nextUid = 0x1000;
    K.headSeq = K.tailSeq = 0;
    K.timerSeq = 0;
    K.nextTimer = 1;
    K.exitCallback = 0;
    K.deadlockLogged = false;
    K.trace.clear();
    K.intr = false;
    auto t = std::make_shared<Thread>();
    t->id = K.nextUid++;
    t->name = "user_main";
    t->initPriority = t->priority = 32;
    t->stackSize = 32 * 1024;
    t->attr = PSP_THREAD_ATTR_USER | PSP_THREAD_ATTR_VFPU;
    t->isBoot = true;
    t->exitStatus = SCE_KERNEL_ERROR_NOT_DORMANT;
    t->run = std::make_shared<Run>();
    t->state = TState::Running;
    K.threads[t->id] = t;
    K.boot = t.get();
    K.current = t.get();
    K.up = true;
    tSelf = t.get();
    tRun = t->run.get();
    tGen = K.gen;
    tDying = false;
    tKeep = t;
    traceTo(t.get());
}

void halt() {
    Lock lk(K.m);
    haltLocked(lk);
}

bool running() {
    std::lock_guard<std::mutex> g(K.m);
    return K.up;
}

u64 bootCount() {
    std::lock_guard<std::mutex> g(K.m);
    return K.gen;
}

int addTimer(u64 at, TimerFn fn) {
    std::lock_guard<std::mutex> g(K.m);
    if (!K.up) return 0;
    return addTimerLocked(at, std::move(fn));
}

void cancelTimer(int id) {
    std::lock_guard<std::mutex> g(K.m);
    cancelTimerLocked(id);
}

void post(std::function<void()> fn) {
    std::lock_guard<std::mutex> g(K.m);
    if (!K.up) return;
    K.posts.push_back(std::move(fn));
    K.idleCv.notify_all();
}

bool inInterrupt() {
    std::lock_guard<std::mutex> g(K.m);
    return K.intr;
}

u64 now() {
    std::lock_guard<std::mutex> g(K.m);
    return clockNow();
}

bool realtime() {
    std::lock_guard<std::mutex> g(K.m);
    return K.cfg.realtime;
}

SceUID exitCallback() {
    std::lock_guard<std::mutex> g(K.m);
    return K.exitCallback;
}

void traceEnable(bool on) {
    std::lock_guard<std::mutex> g(K.m);
    K.tracing = on;
    K.trace.clear();
    K.lastTraced = nullptr;
}

std::string traceText() {
    std::lock_guard<std::mutex> g(K.m);
    return K.trace;
}

int queueCreate(const char* name, bool timerDriven) {
    std::lock_guard<std::mutex> g(K.m);
    if (!K.up) return 0;
    auto q = std::make_unique<Queue>();
    q->name = name ? name : "";
    q->timerDriven = timerDriven;
    return addObject(K.queues, std::move(q));
}

void queueDelete(int q) {
    Lock lk(K.m);
    Queue* qu = findIn(K.queues, q);
    if (!qu) return;
    deleteWaiters(*qu);
    K.queues.erase(q);
    preempt(lk, enter());
}

int queueWait(int q, SceUInt* timeoutUs, bool callbacks) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!self) return SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
    if (K.intr) return SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
    Queue* qu = findIn(K.queues, q);
    if (!qu) return SCE_KERNEL_ERROR_ERROR;
    // Only a wake of the queue ends the wait; after a callback run it waits again.
    return waitLoop(lk, self, qu, timeoutUs, callbacks, [] { return 1; }, [] {});
}

int queueWakeAll(int q) {
    Lock lk(K.m);
    Queue* qu = findIn(K.queues, q);
    if (!qu) return 0;
    int n = int(qu->waiters.size());
    while (!qu->waiters.empty()) wake(qu->waiters.front(), 0);
    preempt(lk, enter());
    return n;
}

int queueWaiters(int q) {
    std::lock_guard<std::mutex> g(K.m);
    Queue* qu = findIn(K.queues, q);
    return qu ? int(qu->waiters.size()) : 0;
}

}  // namespace kernel

// ---------------------------------------------------------------- threads

SceUID sceKernelCreateThread(const char* name, SceKernelThreadEntry entry, int initPriority, int stackSize,
                             SceUInt attr, void* /*option*/) {
    Lock lk(K.m);
    if (!enter() && !K.up) return SCE_KERNEL_ERROR_ERROR;
    if (!entry) return SCE_KERNEL_ERROR_ILLEGAL_ENTRY;
    if (initPriority < kMinPriority || initPriority > kMaxPriority) return SCE_KERNEL_ERROR_ILLEGAL_PRIORITY;
    if (stackSize < 0) return SCE_KERNEL_ERROR_ILLEGAL_STACK_SIZE;
    auto t = std::make_shared<Thread>();
    t->id = K.nextUid++;
    t->name = name ? name : "";
    t->entry = entry;
    t->initPriority = t->priority = initPriority;
    t->stackSize = stackSize;
    t->attr = attr;
    t->exitStatus = SCE_KERNEL_ERROR_DORMANT;  // never started
    K.threads[t->id] = t;
    return t->id;
}

int sceKernelStartThread(SceUID thid, SceSize arglen, void* argp) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!K.up) return SCE_KERNEL_ERROR_ERROR;
    auto it = K.threads.find(thid);
    if (it == K.threads.end()) return SCE_KERNEL_ERROR_UNKNOWN_THID;
    Thread* t = it->second.get();
    if (t->state != TState::Dormant || t->isBoot) return SCE_KERNEL_ERROR_NOT_DORMANT;
    if (arglen && argp)
        t->args.assign(static_cast<u8*>(argp), static_cast<u8*>(argp) + arglen);
    else
        t->args.clear();
    t->priority = t->initPriority;
    t->wakeupCount = 0;
    int rc = startHostThread(t, it->second);
    if (rc < 0) return rc;
    t->exitStatus = SCE_KERNEL_ERROR_NOT_DORMANT;  // no status while it lives
    readyTail(t);
    preempt(lk, self);
    return 0;
}

// Ends the calling thread, deleting it too when asked; returns only on refusal.
static int exitSelf(int status, bool deleteIt) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!self || K.intr) return SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
    if (self->isBoot) return SCE_KERNEL_ERROR_ILLEGAL_THID;
    finishThread(lk, self, status, deleteIt);
    lk.unlock();
    dieNow();
}

int sceKernelExitThread(int status) { return exitSelf(status, false); }
int sceKernelExitDeleteThread(int status) { return exitSelf(status, true); }

int sceKernelTerminateThread(SceUID thid) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!K.up) return SCE_KERNEL_ERROR_ERROR;
    Thread* t = findThread(thid);
    if (!t) return SCE_KERNEL_ERROR_UNKNOWN_THID;
    if ((t == self && !K.intr) || t->isBoot) return SCE_KERNEL_ERROR_ILLEGAL_THID;
    if (t->state == TState::Dormant) return SCE_KERNEL_ERROR_DORMANT;
    killThread(t, SCE_KERNEL_ERROR_THREAD_TERMINATED);
    preempt(lk, self);
    return 0;
}

int sceKernelDeleteThread(SceUID thid) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!K.up) return SCE_KERNEL_ERROR_ERROR;
    Thread* t = findThread(thid);
    if (!t) return SCE_KERNEL_ERROR_UNKNOWN_THID;
    if ((t == self && !K.intr) || t->isBoot) return SCE_KERNEL_ERROR_ILLEGAL_THID;
    if (t->state != TState::Dormant) return SCE_KERNEL_ERROR_NOT_DORMANT;
    for (SceUID cb : t->callbacks) K.callbacks.erase(cb);
    K.threads.erase(thid);
    return 0;
}

int sceKernelTerminateDeleteThread(SceUID thid) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!K.up) return SCE_KERNEL_ERROR_ERROR;
    Thread* t = findThread(thid);
    if (!t) return SCE_KERNEL_ERROR_UNKNOWN_THID;
    if ((t == self && !K.intr) || t->isBoot) return SCE_KERNEL_ERROR_ILLEGAL_THID;
    if (t->state != TState::Dormant) killThread(t, SCE_KERNEL_ERROR_THREAD_TERMINATED);
    for (SceUID cb : t->callbacks) K.callbacks.erase(cb);
    K.threads.erase(thid);
    preempt(lk, self);
    return 0;
}

static int waitThreadEnd(SceUID thid, SceUInt* timeout, bool cb) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!self || K.intr) return SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
    Thread* t = findThread(thid);
    if (!t) return SCE_KERNEL_ERROR_UNKNOWN_THID;
    if (t == self) return SCE_KERNEL_ERROR_ILLEGAL_THID;
    SceUID tid = thid;
    int r = waitLoop(lk, self, &t->endWait, timeout, cb,
                     [&]() -> int {
                         Thread* x = findThread(tid);
                         if (!x) return SCE_KERNEL_ERROR_UNKNOWN_THID;
                         if (x->state == TState::Dormant) {
                             self->waitValue = x->exitStatus;
                             return 0;
                         }
                         t = x;
                         return 1;
                     },
                     [] {});
    // waitLoop waits on the record found first; a re-created record cannot share its id
    return r == 0 ? self->waitValue : r;
}

int sceKernelWaitThreadEnd(SceUID thid, SceUInt* timeout) { return waitThreadEnd(thid, timeout, false); }
int sceKernelWaitThreadEndCB(SceUID thid, SceUInt* timeout) { return waitThreadEnd(thid, timeout, true); }

SceUID sceKernelGetThreadId() {
    std::lock_guard<std::mutex> g(K.m);
    Thread* self = enter();
    return self && !K.intr ? self->id : SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
}

int sceKernelGetThreadCurrentPriority() {
    std::lock_guard<std::mutex> g(K.m);
    Thread* self = enter();
    return self ? self->priority : SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
}

int sceKernelChangeThreadPriority(SceUID thid, int priority) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!K.up) return SCE_KERNEL_ERROR_ERROR;
    Thread* t = thid == 0 ? self : findThread(thid);
    if (!t) return SCE_KERNEL_ERROR_UNKNOWN_THID;
    if (priority == 0) priority = self ? self->priority : t->priority;
    if (priority < kMinPriority || priority > kMaxPriority) return SCE_KERNEL_ERROR_ILLEGAL_PRIORITY;
    if (t->state == TState::Dormant) return SCE_KERNEL_ERROR_DORMANT;
    t->priority = priority;
    if (t == self && !K.intr) {  // behind the ready threads of its priority, and yields to them
        readyTail(self);
        dispatch(lk);
        waitForProcessor(lk);
        return 0;
    }
    if (t->state == TState::Ready) {  // to the tail of its new priority
        unready(t);
        readyTail(t);
    } else if (t->waiting && t->waitOn && t->waitOn->byPriority) {  // its new place in the queue
        auto& v = t->waitOn->waiters;
        v.erase(std::find(v.begin(), v.end(), t));
        enqueue(*t->waitOn, t);
    }
    preempt(lk, self);
    return 0;
}

int sceKernelChangeCurrentThreadAttr(SceUInt clearAttr, SceUInt setAttr) {
    std::lock_guard<std::mutex> g(K.m);
    Thread* self = enter();
    if (!self) return SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
    self->attr = (self->attr & ~clearAttr) | setAttr;
    return 0;
}

static int sleepThread(bool cb) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!self || K.intr) return SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
    int r = waitLoop(lk, self, nullptr, nullptr, cb,
                     [&]() -> int {
                         if (self->wakeupCount > 0) {
                             self->wakeupCount--;
                             return 0;
                         }
                         return 1;
                     },
                     [&] { self->sleeping = true; });
    self->sleeping = false;
    return r;
}

int sceKernelSleepThread() { return sleepThread(false); }
int sceKernelSleepThreadCB() { return sleepThread(true); }

int sceKernelWakeupThread(SceUID thid) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!K.up) return SCE_KERNEL_ERROR_ERROR;
    Thread* t = findThread(thid);
    if (!t) return SCE_KERNEL_ERROR_UNKNOWN_THID;
    if (t->state == TState::Dormant) return SCE_KERNEL_ERROR_DORMANT;
    if (t->waiting && t->sleeping) {
        t->sleeping = false;
        wake(t, 0);
    } else {
        t->wakeupCount++;
    }
    preempt(lk, self);
    return 0;
}

int sceKernelCancelWakeupThread(SceUID thid) {
    std::lock_guard<std::mutex> g(K.m);
    Thread* self = enter();
    if (!K.up) return SCE_KERNEL_ERROR_ERROR;
    Thread* t = thid == 0 ? self : findThread(thid);
    if (!t) return SCE_KERNEL_ERROR_UNKNOWN_THID;
    int n = t->wakeupCount;
    t->wakeupCount = 0;
    return n;
}

static int delayThread(SceUInt usec, bool cb) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!self || K.intr) return SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
    // Even a zero delay lets every lower-priority ready thread run first.
    SceUInt left = std::max<SceUInt>(usec, 1);
    int r = waitLoop(lk, self, nullptr, &left, cb, [] { return 1; }, [] {});
    return r == SCE_KERNEL_ERROR_WAIT_TIMEOUT ? 0 : r;
}

int sceKernelDelayThread(SceUInt usec) { return delayThread(usec, false); }
int sceKernelDelayThreadCB(SceUInt usec) { return delayThread(usec, true); }

int sceKernelRotateThreadReadyQueue(int priority) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!self) return SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
    if (priority == 0) priority = self->priority;
    if (priority < kMinPriority || priority > kMaxPriority) return SCE_KERNEL_ERROR_ILLEGAL_PRIORITY;
    if (K.intr) return 0;
    if (priority == self->priority) {
        readyTail(self);
        dispatch(lk);
        waitForProcessor(lk);
        return 0;
    }
    // another level: its first ready thread goes to the tail
    Thread* first = nullptr;
    for (Thread* t : K.ready)
        if (t->priority == priority && (!first || t->readySeq < first->readySeq)) first = t;
    if (first) {
        unready(first);
        readyTail(first);
    }
    preempt(lk, self);
    return 0;
}

int sceKernelReferThreadStatus(SceUID thid, SceKernelThreadInfo* info) {
    std::lock_guard<std::mutex> g(K.m);
    Thread* self = enter();
    if (!K.up) return SCE_KERNEL_ERROR_ERROR;
    Thread* t = thid == 0 ? self : findThread(thid);
    if (!t) return SCE_KERNEL_ERROR_UNKNOWN_THID;
    if (!info) return SCE_KERNEL_ERROR_ILLEGAL_ADDR;
    info->size = sizeof(SceKernelThreadInfo);
    copyName(info->name, sizeof info->name, t->name);
    info->attr = t->attr;
    switch (t->state) {
    case TState::Running: info->status = PSP_THREAD_RUNNING; break;
    case TState::Ready: info->status = PSP_THREAD_READY; break;
    case TState::Waiting: info->status = PSP_THREAD_WAITING; break;
    case TState::Dormant: info->status = PSP_THREAD_STOPPED; break;
    }
    info->initPriority = t->initPriority;
    info->currentPriority = t->priority;
    info->stackSize = t->stackSize;
    info->wakeupCount = t->wakeupCount;
    info->exitStatus = t->exitStatus;
    return 0;
}

// ---------------------------------------------------------------- semaphores

SceUID sceKernelCreateSema(const char* name, SceUInt attr, int initVal, int maxVal, void* /*option*/) {
    std::lock_guard<std::mutex> g(K.m);
    if (!K.up) return SCE_KERNEL_ERROR_ERROR;
    if (maxVal <= 0 || initVal < 0 || initVal > maxVal) return SCE_KERNEL_ERROR_ILLEGAL_COUNT;
    auto s = std::make_unique<Sema>();
    s->name = name ? name : "";
    s->attr = attr;
    s->init = s->count = initVal;
    s->max = maxVal;
    s->byPriority = (attr & PSP_WAIT_ATTR_PRIORITY) != 0;
    return addObject(K.semas, std::move(s));
}

int sceKernelDeleteSema(SceUID semaid) { return deleteObject(K.semas, semaid, SCE_KERNEL_ERROR_UNKNOWN_SEMID); }

int sceKernelSignalSema(SceUID semaid, int signal) {
    Lock lk(K.m);
    Thread* self = enter();
    Sema* s = findIn(K.semas, semaid);
    if (!s) return SCE_KERNEL_ERROR_UNKNOWN_SEMID;
    if (signal < 0) return SCE_KERNEL_ERROR_ILLEGAL_COUNT;
    // Overflow is what stays once the waiters have taken their share.
    s64 avail = s64(s->count) + signal;
    if (semaLeft(*s, avail) > s->max) return SCE_KERNEL_ERROR_SEMA_OVF;
    semaGrant(*s, avail);
    preempt(lk, self);
    return 0;
}

static int waitSema(SceUID semaid, int signal, SceUInt* timeout, bool cb) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!self || K.intr) return SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
    Sema* s = findIn(K.semas, semaid);
    if (!s) return SCE_KERNEL_ERROR_UNKNOWN_SEMID;
    if (signal <= 0 || signal > s->max) return SCE_KERNEL_ERROR_ILLEGAL_COUNT;
    return waitLoop(lk, self, s, timeout, cb,
                    [&]() -> int {
                        Sema* x = findIn(K.semas, semaid);
                        if (!x) return SCE_KERNEL_ERROR_UNKNOWN_SEMID;
                        // the waiters already queued go first
                        if (x->waiters.empty() && x->count >= signal) {
                            x->count -= signal;
                            return 0;
                        }
                        return 1;
                    },
                    [&] { self->semaNeed = signal; });
}

int sceKernelWaitSema(SceUID semaid, int signal, SceUInt* timeout) { return waitSema(semaid, signal, timeout, false); }
int sceKernelWaitSemaCB(SceUID semaid, int signal, SceUInt* timeout) { return waitSema(semaid, signal, timeout, true); }

int sceKernelPollSema(SceUID semaid, int signal) {
    std::lock_guard<std::mutex> g(K.m);
    Sema* s = findIn(K.semas, semaid);
    if (!s) return SCE_KERNEL_ERROR_UNKNOWN_SEMID;
    if (signal <= 0) return SCE_KERNEL_ERROR_ILLEGAL_COUNT;
    if (!s->waiters.empty() || s->count < signal) return SCE_KERNEL_ERROR_SEMA_ZERO;
    s->count -= signal;
    return 0;
}

int sceKernelReferSemaStatus(SceUID semaid, SceKernelSemaInfo* info) {
    std::lock_guard<std::mutex> g(K.m);
    Sema* s = findIn(K.semas, semaid);
    if (!s) return SCE_KERNEL_ERROR_UNKNOWN_SEMID;
    if (!info) return SCE_KERNEL_ERROR_ILLEGAL_ADDR;
    info->size = sizeof(SceKernelSemaInfo);
    copyName(info->name, sizeof info->name, s->name);
    info->attr = s->attr;
    info->initCount = s->init;
    info->currentCount = s->count;
    info->maxCount = s->max;
    info->numWaitThreads = int(s->waiters.size());
    return 0;
}

// ---------------------------------------------------------------- event flags

SceUID sceKernelCreateEventFlag(const char* name, int attr, int bits, void* /*option*/) {
    std::lock_guard<std::mutex> g(K.m);
    if (!K.up) return SCE_KERNEL_ERROR_ERROR;
    auto f = std::make_unique<EventFlag>();
    f->name = name ? name : "";
    f->attr = u32(attr);
    f->init = f->pattern = u32(bits);
    return addObject(K.flags, std::move(f));
}

int sceKernelDeleteEventFlag(SceUID evid) { return deleteObject(K.flags, evid, SCE_KERNEL_ERROR_UNKNOWN_EVFID); }

int sceKernelSetEventFlag(SceUID evid, u32 bits) {
    Lock lk(K.m);
    Thread* self = enter();
    EventFlag* f = findIn(K.flags, evid);
    if (!f) return SCE_KERNEL_ERROR_UNKNOWN_EVFID;
    f->pattern |= bits;
    evfRelease(*f);
    preempt(lk, self);
    return 0;
}

int sceKernelClearEventFlag(SceUID evid, u32 bits) {
    std::lock_guard<std::mutex> g(K.m);
    EventFlag* f = findIn(K.flags, evid);
    if (!f) return SCE_KERNEL_ERROR_UNKNOWN_EVFID;
    f->pattern &= bits;
    return 0;
}

static int checkEvfArgs(u32 bits, u32 wait) {
    if (bits == 0) return SCE_KERNEL_ERROR_EVF_ILPAT;
    if (wait & ~u32(PSP_EVENT_WAITOR | PSP_EVENT_WAITCLEAR | PSP_EVENT_WAITCLEARALL)) return SCE_KERNEL_ERROR_ILLEGAL_MODE;
    return 0;
}

static int waitEventFlag(SceUID evid, u32 bits, u32 wait, u32* outBits, SceUInt* timeout, bool cb) {
    Lock lk(K.m);
    bool zeroTimeout = timeout && *timeout == 0;
    Thread* self = enter();
    if (!self || K.intr) return SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
    EventFlag* f = findIn(K.flags, evid);
    if (!f) return SCE_KERNEL_ERROR_UNKNOWN_EVFID;
    if (int e = checkEvfArgs(bits, wait)) return e;
    int r = waitLoop(lk, self, f, timeout, cb,
                     [&]() -> int {
                         EventFlag* x = findIn(K.flags, evid);
                         if (!x) return SCE_KERNEL_ERROR_UNKNOWN_EVFID;
                         if (evfMatches(x->pattern, bits, wait)) {
                             self->evOut = x->pattern;
                             evfConsume(*x, bits, wait);
                             return 0;
                         }
                         if (!x->waiters.empty() && !(x->attr & PSP_EVENT_WAITMULTIPLE))
                             return SCE_KERNEL_ERROR_EVF_MULTI;
                         return 1;
                     },
                     [&] {
                         self->evBits = bits;
                         self->evMode = wait;
                     });
    // The pattern at release or at failure; 0 once deleted; a failed poll-like
    // wait (zero time-out) leaves the word alone.
    if (outBits) {
        if (r == 0) {
            *outBits = self->evOut;
        } else if (r == SCE_KERNEL_ERROR_WAIT_DELETE) {
            *outBits = 0;
        } else if (EventFlag* x = findIn(K.flags, evid); x && !zeroTimeout) {
            *outBits = x->pattern;
        }
    }
    return r;
}

int sceKernelWaitEventFlag(SceUID evid, u32 bits, u32 wait, u32* outBits, SceUInt* timeout) {
    return waitEventFlag(evid, bits, wait, outBits, timeout, false);
}
int sceKernelWaitEventFlagCB(SceUID evid, u32 bits, u32 wait, u32* outBits, SceUInt* timeout) {
    return waitEventFlag(evid, bits, wait, outBits, timeout, true);
}

int sceKernelPollEventFlag(SceUID evid, u32 bits, u32 wait, u32* outBits) {
    std::lock_guard<std::mutex> g(K.m);
    EventFlag* f = findIn(K.flags, evid);
    if (!f) return SCE_KERNEL_ERROR_UNKNOWN_EVFID;
    if (int e = checkEvfArgs(bits, wait)) return e;
    if (!f->waiters.empty() && !(f->attr & PSP_EVENT_WAITMULTIPLE)) return SCE_KERNEL_ERROR_EVF_MULTI;
    if (outBits) *outBits = f->pattern;
    if (!evfMatches(f->pattern, bits, wait)) return SCE_KERNEL_ERROR_EVF_COND;
    evfConsume(*f, bits, wait);
    return 0;
}

int sceKernelReferEventFlagStatus(SceUID evid, SceKernelEventFlagInfo* info) {
    std::lock_guard<std::mutex> g(K.m);
    EventFlag* f = findIn(K.flags, evid);
    if (!f) return SCE_KERNEL_ERROR_UNKNOWN_EVFID;
    if (!info) return SCE_KERNEL_ERROR_ILLEGAL_ADDR;
    info->size = sizeof(SceKernelEventFlagInfo);
    copyName(info->name, sizeof info->name, f->name);
    info->attr = f->attr;
    info->initPattern = f->init;
    info->currentPattern = f->pattern;
    info->numWaitThreads = int(f->waiters.size());
    return 0;
}

// ---------------------------------------------------------------- lightweight mutexes

int sceKernelCreateLwMutex(SceKernelLwMutexWork* work, const char* name, u32 attr, int initialCount, u32* /*option*/) {
    std::lock_guard<std::mutex> g(K.m);
    Thread* self = enter();
    if (!K.up) return SCE_KERNEL_ERROR_ERROR;
    if (!work) return SCE_KERNEL_ERROR_ILLEGAL_ADDR;
    if (initialCount < 0 || (initialCount > 1 && !(attr & PSP_LW_MUTEX_ATTR_RECURSIVE)))
        return SCE_KERNEL_ERROR_ILLEGAL_COUNT;
    auto m = std::make_unique<LwMutex>();
    m->work = work;
    m->name = name ? name : "";
    m->byPriority = (attr & PSP_WAIT_ATTR_PRIORITY) != 0;
    SceUID id = K.nextUid++;
    std::memset(work, 0, sizeof *work);
    work->attr = attr;
    work->count = initialCount;
    work->thread = initialCount > 0 && self ? self->id : 0;
    work->uid = id;
    K.lwmutexes[id] = std::move(m);
    return 0;
}

static LwMutex* findLw(SceKernelLwMutexWork* work) {
    if (!work) return nullptr;
    LwMutex* m = findIn(K.lwmutexes, work->uid);
    return m && m->work == work ? m : nullptr;
}

int sceKernelDeleteLwMutex(SceKernelLwMutexWork* work) {
    Lock lk(K.m);
    Thread* self = enter();
    LwMutex* m = findLw(work);
    if (!m) return SCE_KERNEL_ERROR_UNKNOWN_LWMUTEXID;
    SceUID id = work->uid;
    deleteWaiters(*m);
    K.lwmutexes.erase(id);
    work->uid = 0;
    work->count = 0;
    work->thread = 0;
    preempt(lk, self);
    return 0;
}

// 0 taken, 1 must wait, <0 error.
static int lwTry(LwMutex& m, Thread* self, int count) {
    SceKernelLwMutexWork* w = m.work;
    if (w->count == 0 && m.waiters.empty()) {
        w->count = count;
        w->thread = self->id;
        return 0;
    }
    if (w->thread == self->id && w->count > 0) {
        if (!(w->attr & PSP_LW_MUTEX_ATTR_RECURSIVE)) return SCE_KERNEL_ERROR_LWMUTEX_RECURSIVE_NOT_ALLOWED;
        if (s64(w->count) + count > 0x7fffffff) return SCE_KERNEL_ERROR_LWMUTEX_LOCK_OVERFLOW;
        w->count += count;
        return 0;
    }
    return 1;
}

int sceKernelLockLwMutex(SceKernelLwMutexWork* work, int count, SceUInt* timeout) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!self || K.intr) return SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
    LwMutex* m = findLw(work);
    if (!m) return SCE_KERNEL_ERROR_UNKNOWN_LWMUTEXID;
    if (count <= 0) return SCE_KERNEL_ERROR_ILLEGAL_COUNT;
    SceUID id = work->uid;
    return waitLoop(lk, self, m, timeout, false,
                    [&]() -> int {
                        LwMutex* x = findIn(K.lwmutexes, id);
                        if (!x) return SCE_KERNEL_ERROR_UNKNOWN_LWMUTEXID;
                        return lwTry(*x, self, count);
                    },
                    [&] { self->lwCount = count; });
}

int sceKernelTryLockLwMutex(SceKernelLwMutexWork* work, int count) {
    std::lock_guard<std::mutex> g(K.m);
    Thread* self = enter();
    if (!self) return SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
    LwMutex* m = findLw(work);
    if (!m) return SCE_KERNEL_ERROR_UNKNOWN_LWMUTEXID;
    if (count <= 0) return SCE_KERNEL_ERROR_ILLEGAL_COUNT;
    int r = lwTry(*m, self, count);
    return r == 1 ? SCE_KERNEL_ERROR_LWMUTEX_LOCKED : r;
}

int sceKernelUnlockLwMutex(SceKernelLwMutexWork* work, int count) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!self) return SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
    LwMutex* m = findLw(work);
    if (!m) return SCE_KERNEL_ERROR_UNKNOWN_LWMUTEXID;
    if (count <= 0) return SCE_KERNEL_ERROR_ILLEGAL_COUNT;
    if (work->count == 0 || work->thread != self->id) return SCE_KERNEL_ERROR_LWMUTEX_UNLOCKED;
    if (count > work->count) return SCE_KERNEL_ERROR_LWMUTEX_UNLOCK_UNDERFLOW;
    work->count -= count;
    lwRelease(*m);
    preempt(lk, self);
    return 0;
}

// ---------------------------------------------------------------- alarms

SceUID sceKernelSetAlarm(SceUInt clock, SceKernelAlarmHandler handler, void* common) {
    std::lock_guard<std::mutex> g(K.m);
    if (!K.up) return SCE_KERNEL_ERROR_ERROR;
    if (!handler) return SCE_KERNEL_ERROR_ILLEGAL_ADDR;
    SceUID id = K.nextUid++;
    int timer = addTimerLocked(clockNow() + clock, [id, handler, common](u64) -> u64 {
        SceUInt next = handler(common);
        if (next == 0) {
            std::lock_guard<std::mutex> g2(K.m);
            K.alarms.erase(id);
        }
        return next;
    });
    K.alarms[id] = timer;
    return id;
}

int sceKernelCancelAlarm(SceUID alarmid) {
    std::lock_guard<std::mutex> g(K.m);
    auto it = K.alarms.find(alarmid);
    if (it == K.alarms.end()) return SCE_KERNEL_ERROR_UNKNOWN_ALMID;
    cancelTimerLocked(it->second);
    K.alarms.erase(it);
    return 0;
}

// ---------------------------------------------------------------- callbacks

SceUID sceKernelCreateCallback(const char* name, SceKernelCallbackFunction func, void* arg) {
    std::lock_guard<std::mutex> g(K.m);
    Thread* self = enter();
    if (!self || K.intr) return SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
    auto c = std::make_unique<Callback>();
    c->id = K.nextUid++;
    c->name = name ? name : "";
    c->func = func;
    c->common = arg;
    c->owner = self->id;
    SceUID id = c->id;
    self->callbacks.push_back(id);
    K.callbacks[id] = std::move(c);
    return id;
}

int sceKernelDeleteCallback(SceUID cb) {
    std::lock_guard<std::mutex> g(K.m);
    Callback* c = findIn(K.callbacks, cb);
    if (!c) return SCE_KERNEL_ERROR_UNKNOWN_CBID;
    if (Thread* owner = findThread(c->owner)) {
        auto& v = owner->callbacks;
        v.erase(std::remove(v.begin(), v.end(), cb), v.end());
    }
    if (K.exitCallback == cb) K.exitCallback = 0;
    K.callbacks.erase(cb);
    return 0;
}

int sceKernelNotifyCallback(SceUID cb, int arg) {
    Lock lk(K.m);
    Thread* self = enter();
    Callback* c = findIn(K.callbacks, cb);
    if (!c) return SCE_KERNEL_ERROR_UNKNOWN_CBID;
    notifyLocked(*c, arg);
    preempt(lk, self);
    return 0;
}

int sceKernelCheckCallback() {
    Lock lk(K.m);
    Thread* self = enter();
    if (!self || K.intr) return 0;
    serviceInterrupts(lk);
    int ran = runCallbacks(lk, self);
    preempt(lk, self);
    return ran > 0 ? 1 : 0;
}

int sceKernelRegisterExitCallback(SceUID cb) {
    std::lock_guard<std::mutex> g(K.m);
    if (!findIn(K.callbacks, cb)) return SCE_KERNEL_ERROR_UNKNOWN_CBID;
    K.exitCallback = cb;
    return 0;
}

// ---------------------------------------------------------------- time and caches

u64 sceKernelGetSystemTimeWide() {
    std::lock_guard<std::mutex> g(K.m);
    return clockNow();
}

u32 sceKernelGetSystemTimeLow() { return u32(sceKernelGetSystemTimeWide()); }

int sceKernelGetSystemTime(SceKernelSysClock* clock) {
    if (!clock) return SCE_KERNEL_ERROR_ILLEGAL_ADDR;
    u64 t = sceKernelGetSystemTimeWide();
    clock->low = u32(t);
    clock->hi = u32(t >> 32);
    return 0;
}

int sceKernelSysClock2USec(const SceKernelSysClock* clock, u32* seconds, u32* microseconds) {
    if (!clock) return SCE_KERNEL_ERROR_ILLEGAL_ADDR;
    u64 t = u64(clock->hi) << 32 | clock->low;
    if (seconds) *seconds = u32(t / 1000000);
    if (microseconds) *microseconds = u32(t % 1000000);
    return 0;
}

// The host keeps caches coherent.
void sceKernelDcacheWritebackAll() {}
void sceKernelDcacheWritebackRange(const void*, SceSize) {}
void sceKernelDcacheWritebackInvalidateAll() {}
void sceKernelDcacheWritebackInvalidateRange(const void*, SceSize) {}
void sceKernelIcacheInvalidateAll() {}
