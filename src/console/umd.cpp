/*
 * Keeps a disc drive's state as one word of PSP_UMD_* bits, which activate and deactivate change
 * and the other calls read or wait on. One mutex guards that state, and it is released before a
 * thread sleeps on the kernel queue, wakes it or notifies the callback. A waiter tests the bits
 * under the lock, sleeps, and tests again after each wake, so a change or a cancel only has to
 * alter the state and wake everyone.
 */
#include "console/umd.h"

#include <cstring>
#include <mutex>

namespace {

struct State {
    u64 boot = 0;
    int stat = PSP_UMD_PRESENT | PSP_UMD_INITED;
    SceUID callback = 0;
    int queue = 0;
    u32 cancels = 0;  // waits that began before a cancel end with it
};

std::mutex gM;
State gS;

// Call with gM held. A new boot count in a running kernel discards everything from the last boot,
// the registered callback included, and makes a fresh queue. While the kernel is not running, the
// old state is returned unchanged.
State& state() {
    u64 boot = kernel::bootCount();
    if (gS.boot != boot && kernel::running()) {
        gS = State{};
        gS.boot = boot;
        gS.queue = kernel::queueCreate("umd", false);
    }
    return gS;
}

bool isDisc(const char* drive) { return drive && std::strcmp(drive, "disc0:") == 0; }

// Setting the state it already has does nothing, so a repeated activate neither notifies nor
// wakes. The callback and queue ids are copied under the lock and used after it is released,
// because woken waiters take gM themselves.
void changeStat(int stat) {
    SceUID cb;
    int queue;
    {
        std::lock_guard<std::mutex> g(gM);
        State& s = state();
        if (s.stat == stat) return;
        s.stat = stat;
        cb = s.callback;
        queue = s.queue;
    }
    if (cb > 0) sceKernelNotifyCallback(cb, stat);
    kernel::queueWakeAll(queue);
}

int waitStat(int stat, u32 timeout, bool cb) {
    if ((stat & (PSP_UMD_NOT_PRESENT | PSP_UMD_PRESENT | PSP_UMD_CHANGED | PSP_UMD_INITING | PSP_UMD_INITED |
                 PSP_UMD_READABLE)) == 0)
        return SCE_UMD_ERROR_INVALID_ARGUMENT;
    SceUInt left = timeout;
    u32 cancels;
    {
        std::lock_guard<std::mutex> g(gM);
        // Taken once on entry so that only later cancels count. If it reads 3 and a cancel makes
        // it 4, this wait ends on its next pass, while a wait that starts afterwards reads 4 and
        // is unaffected.
        cancels = state().cancels;
    }
    for (;;) {
        int queue;
        {
            std::lock_guard<std::mutex> g(gM);
            State& s = state();
            // Tested before the cancel count, so a wait whose bits have arrived succeeds even if
            // it was also cancelled.
            if (s.stat & stat) break;
            if (s.cancels != cancels) return SCE_KERNEL_ERROR_WAIT_CANCEL;
            queue = s.queue;
        }
        int r = kernel::queueWait(queue, timeout ? &left : nullptr, cb);
        if (r < 0) return r;
    }
    if (cb) sceKernelCheckCallback();  // a callback point even when the state is already there
    return 0;
}

}  // namespace

int sceUmdCheckMedium() {
    std::lock_guard<std::mutex> g(gM);
    return (state().stat & PSP_UMD_PRESENT) ? 1 : 0;
}

int sceUmdActivate(int mode, const char* drive) {
    if (mode != 1 || !isDisc(drive)) return SCE_UMD_ERROR_INVALID_ARGUMENT;
    changeStat(PSP_UMD_PRESENT | PSP_UMD_INITED | PSP_UMD_READABLE);
    return 0;
}

int sceUmdDeactivate(int mode, const char* drive) {
    if (!isDisc(drive)) return SCE_UMD_ERROR_INVALID_ARGUMENT;
    (void)mode;
    changeStat(PSP_UMD_PRESENT | PSP_UMD_INITED);
    return 0;
}

int sceUmdGetDriveStat() {
    std::lock_guard<std::mutex> g(gM);
    return state().stat;
}

int sceUmdWaitDriveStat(int stat) { return waitStat(stat, 0, false); }
int sceUmdWaitDriveStatWithTimer(int stat, u32 timeout) { return waitStat(stat, timeout, false); }
int sceUmdWaitDriveStatCB(int stat, u32 timeout) { return waitStat(stat, timeout, true); }

int sceUmdCancelWaitDriveStat() {
    int queue;
    {
        std::lock_guard<std::mutex> g(gM);
        State& s = state();
        ++s.cancels;
        queue = s.queue;
    }
    kernel::queueWakeAll(queue);
    return 0;
}

int sceUmdRegisterUMDCallBack(SceUID cbid) {
    if (cbid <= 0) return SCE_UMD_ERROR_INVALID_ARGUMENT;
    std::lock_guard<std::mutex> g(gM);
    state().callback = cbid;
    return 0;
}

int sceUmdUnRegisterUMDCallBack(SceUID cbid) {
    std::lock_guard<std::mutex> g(gM);
    State& s = state();
    // The test for 0 keeps an id of 0 from matching the "none registered" value.
    if (s.callback == 0 || s.callback != cbid) return SCE_UMD_ERROR_NO_CALLBACK;
    s.callback = 0;
    return 0;
}
