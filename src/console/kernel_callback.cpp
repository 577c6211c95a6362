// Callbacks: notified from anywhere, run on their owner thread when it checks or waits with callbacks.
#include "console/kernel_internal.h"

#include <algorithm>

namespace kernel::detail {

// Runs the caller's pending callbacks, on the caller, now.
int runCallbacks(Lock& lk, Thread* self) {
    int ran = 0;
    // Works from a copy of the ids, since a callback may create or delete callbacks while the lock
    // is down. One created during this pass waits for the next.
    std::vector<SceUID> ids = self->callbacks;
    for (SceUID id : ids) {
        auto it = K.callbacks.find(id);
        if (it == K.callbacks.end() || it->second->count == 0) continue;
        Callback* c = it->second.get();
        // Count and argument are taken and zeroed before the lock goes, so a notification that
        // arrives while the function runs counts towards a new run. Three notifications with 1, 2
        // and 3 give one call with count 3 and arg 3.
        int count = c->count, arg = c->arg;
        c->count = 0;
        c->arg = 0;
        auto func = c->func;
        void* common = c->common;
        lk.unlock();
        int r = func ? func(count, arg, common) : 0;
        lk.lock();
        ran++;
        // The function may have deleted its own callback, so `c` can dangle here; only the id is
        // used from now on.
        if (r != 0 && K.callbacks.count(id)) {  // a non-zero answer deletes the callback
            K.callbacks.erase(id);
            auto& v = self->callbacks;
            v.erase(std::remove(v.begin(), v.end(), id), v.end());
        }
        // The kernel may have been halted while the function ran; the remaining callbacks are then
        // skipped.
        if (!K.up) break;
    }
    return ran;
}

void notifyLocked(Callback& c, int arg) {
    c.count++;
    c.arg = arg;
    Thread* owner = findThread(c.owner);
    // Ends the owner's wait only if it accepts callbacks. waitLoop sees kCallbackWake, runs the
    // callbacks and tries the wait again under the same deadline.
    if (owner && owner->waiting && owner->waitCb) leaveWait(owner, kCallbackWake);
}

}  // namespace kernel::detail

using namespace kernel::detail;

namespace kernel {

SceUID exitCallback() {
    std::lock_guard<std::mutex> g(K.m);
    return K.exitCallback;
}

}  // namespace kernel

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
    // Keeps exitCallback() from handing out an id that no longer exists.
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
    // Due timers and posted events run first, so a callback they notify is already picked up by
    // this check.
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
