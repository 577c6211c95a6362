// The clock, the timers that interrupt work fires, the alarms on them and the system time.
#include "console/kernel_internal.h"

namespace kernel::detail {

// ---------------------------------------------------------------- time

u64 clockNow() {
    // Needs K.m. In realtime mode the host clock can only push K.now forward: with K.now at 500
    // and a host reading of 480, it stays 500. Otherwise the stored time is returned unchanged.
    if (K.cfg.realtime) {
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - K.hostBase).count();
        if (u64(us) > K.now) K.now = u64(us);
    }
    return K.now;
}

// Needs K.m. A nonzero reuseId files the timer under an id its owner already holds.
int addTimerLocked(u64 at, TimerFn fn, SceUID thread, u64 gen, int reuseId) {
    Timer t;
    t.id = reuseId ? reuseId : K.nextTimer++;
    t.at = at;
    t.fn = std::move(fn);
    t.thread = thread;
    t.gen = gen;
    int id = t.id;
    // The sequence number keeps keys distinct when two timers are due at the same time.
    TimerKey key{at, K.timerSeq++};
    // Cancelling knows just the id, so this index leads from it to the key in K.timers. Both maps
    // must change together.
    K.timerIndex[id] = key;
    K.timers.emplace(key, std::move(t));
    return id;
}

void cancelTimerLocked(int id) {
    if (id == 0) return;
    // Flagged before the lookup, since a timer whose function is running may no longer be in the
    // index.
    if (id == K.firingTimer) K.firingCancelled = true;
    auto it = K.timerIndex.find(id);
    if (it == K.timerIndex.end()) return;
    K.timers.erase(it->second);
    K.timerIndex.erase(it);
}

}  // namespace kernel::detail

using namespace kernel::detail;

namespace kernel {

int addTimer(u64 at, TimerFn fn) {
    std::lock_guard<std::mutex> g(K.m);
    // The 0 returned here is harmless to pass to cancelTimer, which ignores it.
    if (!K.up) return 0;
    return addTimerLocked(at, std::move(fn));
}

void cancelTimer(int id) {
    std::lock_guard<std::mutex> g(K.m);
    cancelTimerLocked(id);
}

u64 now() {
    std::lock_guard<std::mutex> g(K.m);
    return clockNow();
}

}  // namespace kernel

// ---------------------------------------------------------------- alarms

SceUID sceKernelSetAlarm(SceUInt clock, SceKernelAlarmHandler handler, void* common) {
    std::lock_guard<std::mutex> g(K.m);
    if (!K.up) return SCE_KERNEL_ERROR_ERROR;
    if (!handler) return SCE_KERNEL_ERROR_ILLEGAL_ADDR;
    SceUID id = K.nextUid++;
    // The function locks K.m itself to drop a finished alarm, so it must be called without that
    // lock. A nonzero result from the handler keeps the alarm registered.
    int timer = addTimerLocked(clockNow() + clock, [id, handler, common](u64) -> u64 {
        SceUInt next = handler(common);
        if (next == 0) {
            std::lock_guard<std::mutex> g2(K.m);
            K.alarms.erase(id);
        }
        return next;
    });
    // Stored under the lock taken above, so the alarm's own erase cannot come first.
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

// ---------------------------------------------------------------- time and caches

u64 sceKernelGetSystemTimeWide() {
    std::lock_guard<std::mutex> g(K.m);
    return clockNow();
}

// Wraps after 4294967296 microseconds, about 71.6 minutes.
u32 sceKernelGetSystemTimeLow() { return u32(sceKernelGetSystemTimeWide()); }

int sceKernelGetSystemTime(SceKernelSysClock* clock) {
    if (!clock) return SCE_KERNEL_ERROR_ILLEGAL_ADDR;
    // Read once, so that both halves belong to the same moment.
    u64 t = sceKernelGetSystemTimeWide();
    clock->low = u32(t);
    clock->hi = u32(t >> 32);
    return 0;
}

int sceKernelSysClock2USec(const SceKernelSysClock* clock, u32* seconds, u32* microseconds) {
    if (!clock) return SCE_KERNEL_ERROR_ILLEGAL_ADDR;
    // Widened before the shift to keep the high bits: hi 1 and low 0 give 4294 seconds and 967296
    // microseconds.
    u64 t = u64(clock->hi) << 32 | clock->low;
    if (seconds) *seconds = u32(t / 1000000);
    if (microseconds) *microseconds = u32(t % 1000000);
    return 0;
}
