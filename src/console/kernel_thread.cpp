// Console threads: each a host thread that runs only while it holds the processor.
#include "console/kernel_internal.h"

#include "console/log.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

namespace kernel::detail {

// Ends the caller's life as a console thread; the host thread then unwinds.
void finishThread(Lock& lk, Thread* self, int status, bool del) {
    // The caller must hold K.m through lk. The state and exit status go in first, so that a thread
    // woken below finds this one Dormant.
    self->state = TState::Dormant;
    self->exitStatus = status;
    // The list is read from the front again on each pass, so the loop ends only because wake takes
    // the waiter off it.
    while (!self->endWait.waiters.empty()) {
        Thread* w = self->endWait.waiters.front();
        // The status is copied into the waiter, because this record may be gone from K.threads
        // before the waiter runs and returns it from waitThreadEnd.
        w->waitValue = status;
        wake(w, 0);
    }
    self->run.reset();
    if (del) {
        // Callback ids live in the global table as well, so they have to go there before the
        // thread's own list is cleared.
        for (SceUID cb : self->callbacks) K.callbacks.erase(cb);
        self->callbacks.clear();
        K.threads.erase(self->id);  // the host thread keeps its own reference
    }
    // Passing on the processor comes last, when the waiters have been woken and can be considered
    // for it.
    dispatch(lk);
    flushHandOver();
}

// Carries a new thread's start data across pthread_create. The shared pointers keep both records
// alive even if the thread is killed or deleted before its host thread gets going, and gen holds
// the kernel generation it was started in.
struct StartInfo {
    std::shared_ptr<Thread> thread;
    std::shared_ptr<Run> run;
    u64 gen;
};

// Body of each host thread made by startHostThread. It takes over the StartInfo, sets the
// thread-local identity, waits for the processor, runs the entry function without K.m, then ends
// the console thread under the lock.
void* hostMain(void* p) {
    std::unique_ptr<StartInfo> info(static_cast<StartInfo*>(p));
    std::shared_ptr<Thread> keep = info->thread;
    std::shared_ptr<Run> run = info->run;
    // Declared before any lock in this function, so on every way out the lock is released first
    // and this destructor can take K.m itself. It also runs before keep and run let go of their
    // records, as locals are destroyed in reverse order.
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
    // The local copies now hold the references, so the package can be freed before the wait.
    info.reset();
    {
        Lock lk(K.m);
        waitForProcessor(lk);
        // The kernel may have gone down, or come up again with another generation, while this
        // thread waited. Its entry function must not run then.
        if (!K.up || tGen != K.gen) return nullptr;
    }
    Thread* t = tSelf;
    // K.m is not held here, since the entry function makes kernel calls that lock it. Without
    // arguments it gets 0 and a null pointer; otherwise the pointer leads into the record's own
    // copy.
    int status = t->entry(SceSize(t->args.size()), t->args.empty() ? nullptr : t->args.data());
    Lock lk(K.m);
    if (!enter()) return nullptr;
    // Returning from the entry function leaves the record in place and Dormant, so it can be
    // started again until someone deletes it.
    finishThread(lk, t, status, false);
    return nullptr;
}

// Gives a console thread its host thread; K.m must be held. The new host thread stops at that lock
// in hostMain, so it cannot get ahead of the run and alive updates made here. On failure the
// console thread is left as it was.
int startHostThread(Thread* t, const std::shared_ptr<Thread>& keep) {
    auto run = std::make_shared<Run>();
    auto* info = new StartInfo{keep, run, K.gen};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // The console size is a lower bound, raised to kMinHostStack where smaller: a stackSize of 0
    // yields kMinHostStack itself.
    size_t stack = std::max<size_t>(kMinHostStack, size_t(std::max(0, t->stackSize)));
    pthread_attr_setstacksize(&attr, stack);
    // Nobody joins these threads. Their end is seen through K.alive and K.aliveCv, which hostMain
    // updates.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t h;
    int rc = pthread_create(&h, &attr, hostMain, info);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // hostMain owns info only once the thread exists, so a failed creation has to free it
        // here.
        delete info;
        logf("kernel: no host thread for \"%s\" (%d)", t->name.c_str(), rc);
        return SCE_KERNEL_ERROR_ERROR;
    }
    t->run = run;
    K.alive++;
    return 0;
}

// Takes a thread off every list it is on and ends its host thread.
void killThread(Thread* t, int status) {
    // Needs K.m. The thread can be ready, running or waiting; the callers here refuse or skip a
    // Dormant one and call preempt afterwards, since waiters may have become ready.
    unready(t);
    // Remembered before unlinking, as the object is told of the departure only after the thread's
    // own state is settled.
    Waitable* on = t->waitOn;
    if (t->waiting) {
        unlinkWaiter(t);
        // A timeout left armed could fire for a thread that no longer waits. An id of 0 means no
        // timer and is ignored.
        cancelTimerLocked(t->timeoutTimer);
        t->timeoutTimer = 0;
        t->waiting = false;
    }
    t->sleeping = false;
    t->state = TState::Dormant;
    t->exitStatus = status;
    if (on) on->waiterLeft();
    if (t->run) {
        // The flag is set before the poke, so the host thread finds it when it looks. The host
        // thread holds its own reference to the run, which makes the reset below possible while it
        // is still unwinding.
        t->run->killed = true;
        t->run->poke();
        t->run.reset();
    }
    // As in finishThread, threads waiting for the end get the status stored with them before they
    // wake.
    while (!t->endWait.waiters.empty()) {
        Thread* w = t->endWait.waiters.front();
        w->waitValue = status;
        wake(w, 0);
    }
}

}  // namespace kernel::detail

using namespace kernel::detail;

// ---------------------------------------------------------------- threads

SceUID sceKernelCreateThread(const char* name, SceKernelThreadEntry entry, int initPriority, int stackSize,
                             SceUInt attr, void* /*option*/) {
    Lock lk(K.m);
    // A caller without a console thread may still create one, as long as the kernel is up.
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
    // The map holds the lasting reference. The thread has no host thread and is on no ready list
    // until sceKernelStartThread.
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
    // The arguments are copied because the caller's buffer may be gone by the time the thread
    // runs. A length of 8 with a null pointer counts as no arguments.
    if (arglen && argp)
        t->args.assign(static_cast<u8*>(argp), static_cast<u8*>(argp) + arglen);
    else
        t->args.clear();
    // A restart begins afresh: an earlier sceKernelChangeThreadPriority and wakeups left over from
    // the last run are dropped.
    t->priority = t->initPriority;
    t->wakeupCount = 0;
    // The exit status is replaced only after this succeeds, so a failed start keeps the old one
    // and the thread stays Dormant.
    int rc = startHostThread(t, it->second);
    if (rc < 0) return rc;
    t->exitStatus = SCE_KERNEL_ERROR_NOT_DORMANT;  // no status while it lives
    // The thread must be queued before preempt, or it could not be considered for the processor.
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
    // Unwinding reaches the Ending object in hostMain, which locks K.m, so the lock is given up
    // first.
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
    // While K.intr is set, self is the interrupted thread and not the real caller, so it may be
    // terminated. The boot thread may not be in either case.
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
    // A living thread has to be ended first; sceKernelTerminateDeleteThread does both in one call.
    if (t->state != TState::Dormant) return SCE_KERNEL_ERROR_NOT_DORMANT;
    for (SceUID cb : t->callbacks) K.callbacks.erase(cb);
    // This may free the record, so t must not be used afterwards.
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
    // Killing comes before the erase, so waiters are woken with the terminated status while their
    // list still exists.
    if (t->state != TState::Dormant) killThread(t, SCE_KERNEL_ERROR_THREAD_TERMINATED);
    for (SceUID cb : t->callbacks) K.callbacks.erase(cb);
    K.threads.erase(thid);
    preempt(lk, self);
    return 0;
}

// Waits until a thread is Dormant and returns its exit status, or the error that ended the wait.
// The check passed to waitLoop answers 1 to go on waiting, 0 when done and a negative code on
// failure.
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
                         // Looked up by id each time, because the thread may have been deleted
                         // since the last check and the old pointer would dangle.
                         Thread* x = findThread(tid);
                         if (!x) return SCE_KERNEL_ERROR_UNKNOWN_THID;
                         if (x->state == TState::Dormant) {
                             // An already Dormant thread leaves its status in the same field that
                             // finishThread and killThread fill. For one that was never started,
                             // the result is therefore SCE_KERNEL_ERROR_DORMANT.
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
    // Unlike sceKernelGetThreadId, this also answers while K.intr is set, with the interrupted
    // thread's priority.
    return self ? self->priority : SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
}

int sceKernelChangeThreadPriority(SceUID thid, int priority) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!K.up) return SCE_KERNEL_ERROR_ERROR;
    Thread* t = thid == 0 ? self : findThread(thid);
    if (!t) return SCE_KERNEL_ERROR_UNKNOWN_THID;
    // Zero stands for the caller's priority: called from a thread at 40, it moves the target to
    // 40. With no calling thread the target keeps its own.
    if (priority == 0) priority = self ? self->priority : t->priority;
    if (priority < kMinPriority || priority > kMaxPriority) return SCE_KERNEL_ERROR_ILLEGAL_PRIORITY;
    if (t->state == TState::Dormant) return SCE_KERNEL_ERROR_DORMANT;
    t->priority = priority;
    if (t == self && !K.intr) {  // behind the ready threads of its priority, and yields to them
        readyTail(self);
        dispatch(lk);
        // The call returns once this thread holds the processor again.
        waitForProcessor(lk);
        return 0;
    }
    if (t->state == TState::Ready) {  // to the tail of its new priority
        unready(t);
        readyTail(t);
    } else if (t->waiting && t->waitOn && t->waitOn->byPriority) {  // its new place in the queue
        // The queue is ordered by priority, so the thread is taken out and inserted again under
        // its new value. Its wait itself goes on undisturbed.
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
    // Clearing comes before setting, so a bit in both masks ends up set: 0110 with clear 0010 and
    // set 0011 gives 0111.
    self->attr = (self->attr & ~clearAttr) | setAttr;
    return 0;
}

// Uses up one stored wakeup and returns at once if there is one; otherwise waits with no object
// and no timeout until sceKernelWakeupThread.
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
    // Cleared however the wait ended, so a later wait of another kind is not mistaken for sleep.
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
    // Both flags are needed: a thread in a delay or waiting for another's end is waiting but not
    // sleeping, and must not be woken early by this.
    if (t->waiting && t->sleeping) {
        t->sleeping = false;
        wake(t, 0);
    } else {
        // Stored for later: two wakeups sent to a busy thread let its next two sleeps return at
        // once.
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
    // Returns how many stored wakeups were discarded. A thread already asleep stays asleep.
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
    // The check never reports success, so the normal way out is the timeout, which is turned into
    // 0 below. Other results pass through.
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
        // For its own level the caller itself goes to the tail and waits for its next turn.
        readyTail(self);
        dispatch(lk);
        waitForProcessor(lk);
        return 0;
    }
    // another level: its first ready thread goes to the tail
    Thread* first = nullptr;
    // K.ready is searched whole, and the lowest readySeq marks the thread queued first: among 9, 4
    // and 12, the one with 4 moves.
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
    // For a started thread that has not ended, this is SCE_KERNEL_ERROR_NOT_DORMANT, set at its
    // start.
    info->exitStatus = t->exitStatus;
    return 0;
}
