// Power: the suspend lock, power callbacks in slots, clock settings, the power
// tick and the volatile memory block lent to the system.
#pragma once

#include "console/kernel.h"
#include "console/types.h"

// Notification bits, the argument of a power callback.
enum : u32 {
    PSP_POWER_CB_BATTPOWER = 0x0000007F,  // battery level
    PSP_POWER_CB_BATTERY_EXIST = 0x00000080,
    PSP_POWER_CB_BATTERY_LOW = 0x00000100,
    PSP_POWER_CB_AC_POWER = 0x00001000,
    PSP_POWER_CB_SUSPENDING = 0x00010000,
    PSP_POWER_CB_RESUMING = 0x00020000,
    PSP_POWER_CB_RESUME_COMPLETE = 0x00040000,
    PSP_POWER_CB_STANDBY = 0x00080000,
    PSP_POWER_CB_HOLD_SWITCH = 0x40000000,
    PSP_POWER_CB_POWER_SWITCH = 0x80000000,
};

enum : s32 {
    SCE_POWER_ERROR_INVALID_VALUE = s32(0x800001FE),
    SCE_POWER_ERROR_SLOT_USED = s32(0x80000020),
    SCE_POWER_ERROR_NO_SLOT = s32(0x80000022),
    SCE_POWER_ERROR_SLOT_EMPTY = s32(0x80000025),
    SCE_KERNEL_ERROR_POWER_VMEM_IN_USE = s32(0x802B0200),
    SCE_KERNEL_ERROR_POWER_VMEM_NOT_LOCKED = s32(0x802B0201),
};

inline constexpr int kPowerCallbackSlots = 16;

int scePowerLock(int unknown);
int scePowerUnlock(int unknown);
// slot -1: the first free slot, which is returned.
int scePowerRegisterCallback(int slot, SceUID cbid);
int scePowerUnregisterCallback(int slot);

int scePowerSetClockFrequency(int pllfreq, int cpufreq, int busfreq);
int scePowerSetCpuClockFrequency(int cpufreq);
int scePowerSetBusClockFrequency(int busfreq);
int scePowerGetCpuClockFrequency();
int scePowerGetCpuClockFrequencyInt();
int scePowerGetBusClockFrequency();
int scePowerGetBusClockFrequencyInt();
int scePowerGetPllClockFrequencyInt();

// Keep the console awake (type 0: everything, 6: the display).
int scePowerTick(int type);
int sceKernelPowerTick(int type);

// The 4 MB volatile block at 0x08400000. The blocking form does not block here:
// it answers as the try form does.
int sceKernelVolatileMemLock(int type, void** ptr, int* size);
int sceKernelVolatileMemTryLock(int type, void** ptr, int* size);
int sceKernelVolatileMemUnlock(int type);

// The power service's query that the program imports by number only: 1 allows
// the full stadium drawing in network play.
int scePowerQueryFullDraw();

// Host side.
namespace power {

// A power notification from the front end or a test (any host thread): every
// registered callback is notified with `bits` and runs at its thread's next
// callback point.
void inject(u32 bits);
// Test hook: the system holds the volatile block (a dialog, a suspend).
void setVolatileMemBusy(bool busy);
int lockCount();  // scePowerLock minus scePowerUnlock
u32 tickCount();  // power ticks so far
void setFullDrawAnswer(int answer);  // default 1

}  // namespace power
