// Synchronisation objects: semaphores, event flags, lightweight mutexes and the host's wait queues.
#include "console/kernel_internal.h"

#include <algorithm>

namespace kernel::detail {

// The count that stays when `avail` units meet the queue: waiters take in queue
// order until the head needs more than is left.
s64 semaLeft(const Sema& s, s64 avail) {
    // A dry run of semaGrant, with the same stopping rule; the two must stay in step. With 5 units
    // and waiters needing 2, 4 and 1, the first takes 2, the second finds only 3 and stops the
    // walk, and 3 stay. The third is not considered, although 1 would do for it.
    for (const Thread* w : s.waiters) {
        if (w->semaNeed > avail) break;
        avail -= w->semaNeed;
    }
    return avail;
}

// Grants `avail` units to the waiters in queue order; the rest is the new count.
void semaGrant(Sema& s, s64 avail) {
    // Strictly from the head: a waiter with a small need never overtakes a larger one in front of
    // it. The loop relies on wake() taking the thread out of the queue.
    while (!s.waiters.empty() && s.waiters.front()->semaNeed <= avail) {
        avail -= s.waiters.front()->semaNeed;
        wake(s.waiters.front(), 0);
    }
    s.count = int(avail);
}

// A head that gives up may have been all that held the others back. With count 2, a head needing 3
// and a second waiter needing 1, the head's departure lets the second in and leaves count 1.
void Sema::waiterLeft() { semaGrant(*this, count); }

bool evfMatches(u32 pattern, u32 bits, u32 mode) {
    // With pattern 0b0101 and bits 0b0110, WAITOR matches on the one shared bit; the AND mode does
    // not, because 0b0010 is missing.
    return (mode & PSP_EVENT_WAITOR) ? (pattern & bits) != 0 : (pattern & bits) == bits;
}

void evfConsume(EventFlag& f, u32 bits, u32 mode) {
    // When both clear modes are given, clearing the whole pattern wins.
    if (mode & PSP_EVENT_WAITCLEARALL)
        f.pattern = 0;
    else if (mode & PSP_EVENT_WAITCLEAR)
        f.pattern &= ~bits;
}

void evfRelease(EventFlag& f) {
    // Waiters in priority order; each release may clear bits for the next.
    std::vector<Thread*> order = f.waiters;
    // Sorts a copy, because wake() changes the flag's own list during the walk. The stable sort
    // keeps queue order among equal priorities.
    std::stable_sort(order.begin(), order.end(), [](Thread* a, Thread* b) { return a->priority < b->priority; });
    for (Thread* w : order) {
        // Tested against the pattern as earlier releases left it. A waiter that no longer matches
        // is passed over, and the ones after it still get their turn.
        if (!evfMatches(f.pattern, w->evBits, w->evMode)) continue;
        // Recorded before the clear, so the waiter learns the pattern that released it and not
        // what remained.
        w->evOut = f.pattern;
        evfConsume(f, w->evBits, w->evMode);
        wake(w, 0);
    }
}

void lwRelease(LwMutex& m) {
    // A recursive owner that has unlocked only some of its locks still holds the mutex.
    if (m.work->count != 0) return;
    if (!m.waiters.empty()) {
        Thread* w = m.waiters.front();
        // Ownership passes straight to the head waiter, with the count it asked for, before it
        // runs. The mutex is never seen free in between, so no other thread can slip in ahead of
        // it.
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

namespace {

// Deletes a waitable object: its waiters wake with the deletion error, and a
// higher-priority one among them runs before this returns.
template <typename Map>
int deleteObject(Map& map, SceUID id, int unknown) {
    Lock lk(K.m);
    Thread* self = enter();
    auto* o = findIn(map, id);
    if (!o) return unknown;
    deleteWaiters(*o);
    // Erased only after the waiters are gone, since they point at the object, and before the
    // preempt, so a woken thread that uses the id again gets the unknown-id error.
    map.erase(id);
    preempt(lk, self);
    return 0;
}

}  // namespace

}  // namespace kernel::detail

using namespace kernel::detail;

namespace kernel {

int queueCreate(const char* name, bool timerDriven) {
    std::lock_guard<std::mutex> g(K.m);
    // 0 cannot be mistaken for a queue, because ids are handed out from 0x1000 upwards.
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

// A wake reaches only the threads queued at this moment. Nothing is stored, so a thread that
// starts to wait afterwards needs the next wake.
int queueWakeAll(int q) {
    Lock lk(K.m);
    Queue* qu = findIn(K.queues, q);
    if (!qu) return 0;
    // Counted first, because the loop below empties the list.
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

// ---------------------------------------------------------------- semaphores

SceUID sceKernelCreateSema(const char* name, SceUInt attr, int initVal, int maxVal, void* /*option*/) {
    std::lock_guard<std::mutex> g(K.m);
    if (!K.up) return SCE_KERNEL_ERROR_ERROR;
    // A maximum of at least 1 and a start value within 0 to the maximum; waitSema relies on the
    // maximum to refuse requests that could never be met.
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
    // Checked before anything changes, so a refused signal wakes nobody. With count 0, maximum 1
    // and signal 2, one waiter needing 1 leaves 1 and the signal passes; with no waiter 2 would
    // stay and it fails. The 64-bit sum keeps a large signal from wrapping.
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
    // A request above the maximum could never be granted and would wait for good.
    if (signal <= 0 || signal > s->max) return SCE_KERNEL_ERROR_ILLEGAL_COUNT;
    // The first lambda tries to take the units; the second notes the need in the thread just
    // before it blocks, where semaGrant reads it. On a grant the signalling side has already
    // subtracted the units, so the woken thread takes nothing itself.
    return waitLoop(lk, self, s, timeout, cb,
                    [&]() -> int {
                        // Looked up again on each try: callbacks run with the lock released and
                        // may have deleted the semaphore. Ids count upwards, so a found id still
                        // means the same object.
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
    // Fails while anyone is queued, even if the count would do, so that a poll does not overtake
    // the waiters.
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
    // Bits are only added here. Releasing waiters may clear some again, so the pattern after this
    // call can lack bits that were just set.
    f->pattern |= bits;
    evfRelease(*f);
    preempt(lk, self);
    return 0;
}

int sceKernelClearEventFlag(SceUID evid, u32 bits) {
    std::lock_guard<std::mutex> g(K.m);
    EventFlag* f = findIn(K.flags, evid);
    if (!f) return SCE_KERNEL_ERROR_UNKNOWN_EVFID;
    // `bits` is a keep mask: pattern 0b111 with bits 0b101 becomes 0b101. Removing bits can't
    // satisfy a waiter, so none is checked and no preempt is needed.
    f->pattern &= bits;
    return 0;
}

static int checkEvfArgs(u32 bits, u32 wait) {
    // An empty pattern makes no sense as a condition: the AND mode would match at once and WAITOR
    // never.
    if (bits == 0) return SCE_KERNEL_ERROR_EVF_ILPAT;
    if (wait & ~u32(PSP_EVENT_WAITOR | PSP_EVENT_WAITCLEAR | PSP_EVENT_WAITCLEARALL)) return SCE_KERNEL_ERROR_ILLEGAL_MODE;
    return 0;
}

static int waitEventFlag(SceUID evid, u32 bits, u32 wait, u32* outBits, SceUInt* timeout, bool cb) {
    Lock lk(K.m);
    // Read before the wait, because waitLoop has the time-out word rewritten on its way out.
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
                         // The match comes before the single-waiter check, so a caller whose bits
                         // are already set gets through even while another thread waits.
                         // sceKernelPollEventFlag tests in the opposite order.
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
                         // Left in the thread for evfRelease, which judges the condition on behalf
                         // of the sleeping waiter.
                         self->evBits = bits;
                         self->evMode = wait;
                     });
    // The pattern at release or at failure; 0 once deleted; a failed poll-like
    // wait (zero time-out) leaves the word alone.
    if (outBits) {
        // On success evOut was filled by the immediate match or by evfRelease. The live pattern
        // would not do: it may have been cleared or changed before this thread got the processor
        // back.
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
    // Written before the match test, so a poll that fails with EVF_COND still reports the pattern,
    // and before the consume, so a successful one shows the bits it is about to clear.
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
    // Without the recursive attribute only 0 (free) or 1 (held) can be a start count.
    if (initialCount < 0 || (initialCount > 1 && !(attr & PSP_LW_MUTEX_ATTR_RECURSIVE)))
        return SCE_KERNEL_ERROR_ILLEGAL_COUNT;
    auto m = std::make_unique<LwMutex>();
    // The kernel keeps this pointer and updates the waiter count through it, so the caller's work
    // area must stay in place until the mutex is deleted.
    m->work = work;
    m->name = name ? name : "";
    m->byPriority = (attr & PSP_WAIT_ATTR_PRIORITY) != 0;
    SceUID id = K.nextUid++;
    std::memset(work, 0, sizeof *work);
    work->attr = attr;
    work->count = initialCount;
    // A non-zero start count means the creating thread already owns the mutex.
    work->thread = initialCount > 0 && self ? self->id : 0;
    work->uid = id;
    K.lwmutexes[id] = std::move(m);
    return 0;
}

static LwMutex* findLw(SceKernelLwMutexWork* work) {
    if (!work) return nullptr;
    LwMutex* m = findIn(K.lwmutexes, work->uid);
    // The uid finds the record and the address confirms it: a copy of the work area carries the
    // same uid but is not the mutex.
    return m && m->work == work ? m : nullptr;
}

int sceKernelDeleteLwMutex(SceKernelLwMutexWork* work) {
    Lock lk(K.m);
    Thread* self = enter();
    LwMutex* m = findLw(work);
    if (!m) return SCE_KERNEL_ERROR_UNKNOWN_LWMUTEXID;
    SceUID id = work->uid;
    // Waiters leave while the work area is still registered, because changes to the queue write
    // numWaitThreads into it.
    deleteWaiters(*m);
    K.lwmutexes.erase(id);
    // With uid 0, findLw no longer finds a mutex for this work area, so later calls on it report
    // an unknown id.
    work->uid = 0;
    work->count = 0;
    work->thread = 0;
    preempt(lk, self);
    return 0;
}

// 0 taken, 1 must wait, <0 error.
static int lwTry(LwMutex& m, Thread* self, int count) {
    SceKernelLwMutexWork* w = m.work;
    // Free and nobody queued: a newcomer may not pass threads that already wait.
    if (w->count == 0 && m.waiters.empty()) {
        w->count = count;
        w->thread = self->id;
        return 0;
    }
    // The owner must be recognised before the answer "wait", or it would block on a lock that only
    // it can release.
    if (w->thread == self->id && w->count > 0) {
        if (!(w->attr & PSP_LW_MUTEX_ATTR_RECURSIVE)) return SCE_KERNEL_ERROR_LWMUTEX_RECURSIVE_NOT_ALLOWED;
        // Summed in 64 bits: a count of 0x7fffffff plus 1 is refused here instead of wrapping
        // negative.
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
    // If the mutex is held by another thread, the wait ends through lwRelease, which has already
    // entered this thread as owner with lwCount; lwTry is not run again after a wake.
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
    // Only "must wait" is translated; the recursion and overflow errors pass through unchanged.
    return r == 1 ? SCE_KERNEL_ERROR_LWMUTEX_LOCKED : r;
}

int sceKernelUnlockLwMutex(SceKernelLwMutexWork* work, int count) {
    Lock lk(K.m);
    Thread* self = enter();
    if (!self) return SCE_KERNEL_ERROR_ILLEGAL_CONTEXT;
    LwMutex* m = findLw(work);
    if (!m) return SCE_KERNEL_ERROR_UNKNOWN_LWMUTEXID;
    if (count <= 0) return SCE_KERNEL_ERROR_ILLEGAL_COUNT;
    // Only the owner may unlock, and only while the count is above zero.
    if (work->count == 0 || work->thread != self->id) return SCE_KERNEL_ERROR_LWMUTEX_UNLOCKED;
    // Refused as a whole: unlocking 3 of 2 leaves the count at 2.
    if (count > work->count) return SCE_KERNEL_ERROR_LWMUTEX_UNLOCK_UNDERFLOW;
    work->count -= count;
    // Does nothing while locks remain. Once the count is 0 the head waiter becomes owner, and the
    // preempt below lets it run at once if it has the higher priority.
    lwRelease(*m);
    preempt(lk, self);
    return 0;
}
