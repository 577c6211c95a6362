/*
 * Holds the power service's settings, callback slots and counters for one kernel boot. Each use of
 * that state takes gM and goes through state(), which starts afresh when the boot count has
 * changed; the two host settings lie outside it and survive. A notification travels from
 * power::inject through kernel::post to deliver, which notifies the registered callbacks. The
 * clock calls only store and return numbers.
 */
#include "console/power.h"

#include "console/memory.h"

#include <array>
#include <mutex>

namespace {

// `boot` names the kernel boot the other fields belong to, and a slot holding 0 is free. The
// setters keep 1 <= cpu <= pll and 1 <= bus <= 166.
struct State {
    u64 boot = 0;
    std::array<SceUID, kPowerCallbackSlots> slots{};
    int locks = 0;
    int pll = 333, cpu = 333, bus = 166;
    u32 ticks = 0;
    bool vmemLocked = false;
};

std::mutex gM;
State gS;
bool gVmemBusy = false;  // host setting, kept across boots
int gFullDraw = 1;       // host setting

// The state of the running kernel's boot.
State& state() {
    // The reset is lazy: the first access after a new boot clears what the old one left. The
    // caller must hold gM, and keep it while using the reference.
    u64 boot = kernel::bootCount();
    if (gS.boot != boot) {
        gS = State{};
        gS.boot = boot;
    }
    return gS;
}

void deliver(u32 bits) {
    // The slots are copied so that gM is free during the notifications; it is not recursive, so a
    // call back into this service on the same thread could not take it again.
    std::array<SceUID, kPowerCallbackSlots> slots;
    {
        std::lock_guard<std::mutex> g(gM);
        slots = state().slots;
    }
    for (SceUID cb : slots)
        if (cb > 0) sceKernelNotifyCallback(cb, int(bits));
}

int vmemTryLock(int type, void** ptr, int* size) {
    if (type != 0) return SCE_KERNEL_ERROR_ILLEGAL_ARGUMENT;
    std::lock_guard<std::mutex> g(gM);
    State& s = state();
    // The block has one holder at a time, so a second lock is refused even when the first holder
    // asks.
    if (gVmemBusy || s.vmemLocked) return SCE_KERNEL_ERROR_POWER_VMEM_IN_USE;
    s.vmemLocked = true;
    if (ptr) *ptr = mem::ptr<void>(mem::kVolatileBase);
    if (size) *size = int(mem::kVolatileEnd - mem::kVolatileBase);
    return 0;
}

}  // namespace

int scePowerLock(int) {
    std::lock_guard<std::mutex> g(gM);
    state().locks++;
    return 0;
}

int scePowerUnlock(int) {
    std::lock_guard<std::mutex> g(gM);
    State& s = state();
    // An unlock without a lock is ignored, so the count never drops below 0.
    if (s.locks > 0) s.locks--;
    return 0;
}

int scePowerRegisterCallback(int slot, SceUID cbid) {
    // 0 marks a free slot, so only positive ids can be stored.
    if (cbid <= 0) return SCE_POWER_ERROR_INVALID_VALUE;
    std::lock_guard<std::mutex> g(gM);
    State& s = state();
    // With slots 0 and 1 taken, -1 gives slot 2 and returns 2; naming a slot yourself returns 0 on
    // success.
    if (slot == -1) {
        for (int i = 0; i < kPowerCallbackSlots; i++)
            if (s.slots[i] == 0) {
                s.slots[i] = cbid;
                return i;
            }
        return SCE_POWER_ERROR_NO_SLOT;
    }
    if (slot < 0 || slot >= kPowerCallbackSlots) return SCE_POWER_ERROR_INVALID_VALUE;
    if (s.slots[slot] != 0) return SCE_POWER_ERROR_SLOT_USED;
    s.slots[slot] = cbid;
    return 0;
}

int scePowerUnregisterCallback(int slot) {
    if (slot < 0 || slot >= kPowerCallbackSlots) return SCE_POWER_ERROR_INVALID_VALUE;
    std::lock_guard<std::mutex> g(gM);
    State& s = state();
    if (s.slots[slot] == 0) return SCE_POWER_ERROR_SLOT_EMPTY;
    s.slots[slot] = 0;
    return 0;
}

int scePowerSetClockFrequency(int pllfreq, int cpufreq, int busfreq) {
    // The processor clock is held against the new pll: 222, 222, 111 passes, 222, 333, 166 does
    // not. All three are checked before any is stored, so a refused call changes nothing.
    if (pllfreq < 19 || pllfreq > 333 || cpufreq < 1 || cpufreq > pllfreq || busfreq < 1 || busfreq > 166)
        return SCE_POWER_ERROR_INVALID_VALUE;
    std::lock_guard<std::mutex> g(gM);
    State& s = state();
    s.pll = pllfreq;
    s.cpu = cpufreq;
    s.bus = busfreq;
    return 0;
}

int scePowerSetCpuClockFrequency(int cpufreq) {
    std::lock_guard<std::mutex> g(gM);
    State& s = state();
    // Tested under the lock because the limit is the stored pll: after a pll of 222, a request for
    // 333 is refused.
    if (cpufreq < 1 || cpufreq > s.pll) return SCE_POWER_ERROR_INVALID_VALUE;
    s.cpu = cpufreq;
    return 0;
}

int scePowerSetBusClockFrequency(int busfreq) {
    if (busfreq < 1 || busfreq > 166) return SCE_POWER_ERROR_INVALID_VALUE;
    std::lock_guard<std::mutex> g(gM);
    state().bus = busfreq;
    return 0;
}

int scePowerGetCpuClockFrequency() { return scePowerGetCpuClockFrequencyInt(); }
int scePowerGetBusClockFrequency() { return scePowerGetBusClockFrequencyInt(); }

int scePowerGetCpuClockFrequencyInt() {
    std::lock_guard<std::mutex> g(gM);
    return state().cpu;
}

int scePowerGetBusClockFrequencyInt() {
    std::lock_guard<std::mutex> g(gM);
    return state().bus;
}

int scePowerGetPllClockFrequencyInt() {
    std::lock_guard<std::mutex> g(gM);
    return state().pll;
}

int scePowerTick(int) {
    std::lock_guard<std::mutex> g(gM);
    state().ticks++;
    return 0;
}

int sceKernelPowerTick(int type) { return scePowerTick(type); }

int scePowerQueryFullDraw() { return gFullDraw; }

int sceKernelVolatileMemLock(int type, void** ptr, int* size) { return vmemTryLock(type, ptr, size); }
int sceKernelVolatileMemTryLock(int type, void** ptr, int* size) { return vmemTryLock(type, ptr, size); }

int sceKernelVolatileMemUnlock(int type) {
    if (type != 0) return SCE_KERNEL_ERROR_ILLEGAL_ARGUMENT;
    std::lock_guard<std::mutex> g(gM);
    State& s = state();
    if (!s.vmemLocked) return SCE_KERNEL_ERROR_POWER_VMEM_NOT_LOCKED;
    s.vmemLocked = false;
    return 0;
}

namespace power {

void inject(u32 bits) {
    // The slots are read when the posted work runs, so a callback registered after this call but
    // before then is notified too.
    kernel::post([bits] { deliver(bits); });
}

void setFullDrawAnswer(int answer) { gFullDraw = answer; }

void setVolatileMemBusy(bool busy) {
    std::lock_guard<std::mutex> g(gM);
    // This only makes later locks fail; a block already lent stays with its holder, who can still
    // unlock it.
    gVmemBusy = busy;
}

int lockCount() {
    std::lock_guard<std::mutex> g(gM);
    return state().locks;
}

u32 tickCount() {
    std::lock_guard<std::mutex> g(gM);
    return state().ticks;
}

}  // namespace power
