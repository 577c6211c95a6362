// One processor with strict priorities over host threads.
//
// Every console thread is a host thread parked on its own condition variable;
// `K.current` names the one that holds the processor. State is guarded by one
// mutex, but only the holder (or the interrupt work it runs) changes it, so the
// console's lock-free reasoning holds. A hand-over sets `current` and wakes just
// the chosen thread.
//
// This file holds the state, the ready and wait lists, the processor and the host side; threads,
// synchronisation objects, timers and callbacks have files of their own.
#include "console/kernel_internal.h"

#include "console/log.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kernel::detail {

Kernel K;

thread_local Thread* tSelf = nullptr;
thread_local Run* tRun = nullptr;
thread_local u64 tGen = 0;

namespace {
thread_local bool tDying = false;
// The boot thread's record outlives a halt that releases it from a wait.
thread_local std::shared_ptr<Thread> tKeep;
}  // namespace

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
    if (!K.cfg.realtime && K.cfg.stepGate && at > K.grant) {
        if (K.grant > K.now) K.now = K.grant;
        u64 reached = K.now;
        auto gate = K.cfg.stepGate;
        lk.unlock();
        u64 next = gate(reached);
        lk.lock();
        if (next > K.grant) K.grant = next;
        return;  // what the step delivered is seen before time moves on
    }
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

u64 deadlineOf(const SceUInt* timeout) { return timeout ? clockNow() + *timeout : kNoDeadline; }

void writeRemaining(SceUInt* timeout, u64 deadline) {
    if (!timeout) return;
    u64 now = clockNow();
    *timeout = deadline > now ? SceUInt(deadline - now) : 0;
}

void copyName(char* dst, size_t n, const std::string& s) {
    std::memset(dst, 0, n);
    std::memcpy(dst, s.data(), std::min(n - 1, s.size()));
}

}  // namespace kernel::detail

using namespace kernel::detail;

namespace {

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
    K.grant = 0;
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


bool realtime() {
    std::lock_guard<std::mutex> g(K.m);
    return K.cfg.realtime;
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

}  // namespace kernel

// ---------------------------------------------------------------- caches

// The host keeps caches coherent.
void sceKernelDcacheWritebackAll() {}
void sceKernelDcacheWritebackRange(const void*, SceSize) {}
void sceKernelDcacheWritebackInvalidateAll() {}
void sceKernelDcacheWritebackInvalidateRange(const void*, SceSize) {}
void sceKernelIcacheInvalidateAll() {}
