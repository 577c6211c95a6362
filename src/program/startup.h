// The life of the program: start-up, the main loop, shutdown, and the kernel
// notifications handled on the main thread (power, exit request, disc drive).
#pragma once

#include "console/kernel.h"
#include "console/types.h"
#include "runtime/system.h"

#include <string>
#include <vector>

// Runs on the calling console thread ("user_main"): start-up, frames until the
// exit flag is set (sysRequestExit), shutdown. Returns 0, or 1 after a fatal failure.
int sysMain();
// Host additions for the front end: stop after n frames (0: no limit), a hook
// run on the main thread after every frame with the frame's number (1, 2, ...),
// and one run once when the start-up is done, just before frame 1 begins.
void sysSetFrameLimit(u32 n);
using SysHostFrameHook = void (*)(u32 frame);
void sysSetHostFrameHook(SysHostFrameHook hook);
// Counts one frame of the program (the frame loop's, or a vblank of a movie
// that plays inside one): the host hook, the frame limit. 1 once an exit is asked.
int sysCountFrame();
using SysHostStartHook = void (*)();
void sysSetHostStartHook(SysHostStartHook hook);
void sysStartup();
void sysShutdown();


// Hooks and handlers.
using SysPowerHook = void (*)(u32 flags);
using SysExitHook = void (*)();
void sysSetPowerHook(SysPowerHook fn);
void sysSetExitHook(SysExitHook fn);
void sysPowerEvent(u32 flags);
void sysOnExitRequest();
SceUID sysPowerCallbackId();
SceUID sysExitCallbackId();

// Power notification bits.
enum : u32 {
    SYS_POWER_BATTERY_LEVEL = 0x0000007f,
    SYS_POWER_BATTERY_PRESENT = 0x00000080,
    SYS_POWER_BATTERY_LOW = 0x00000100,
    SYS_POWER_EXTERNAL = 0x00001000,
    SYS_POWER_SUSPENDING = 0x00010000,
    SYS_POWER_RESUMING = 0x00020000,
    SYS_POWER_RESUME_COMPLETE = 0x00040000,
    SYS_POWER_STANDBY = 0x00080000,
};

int sysIsSuspended();
int sysIsAwake();
void sysSetMovieActive(int flag);
u32 sysResumedAfterSleep();
int sysFirstPowerNotice();
SceUID sysMainThreadId();

// Interruption notices: four bytes and a guard word (1 at load).
void sysRaiseNotices();
void sysClearNotices();
u32 sysNoticeGuard();
u8* sysNoticeBytes();

void sysSetSpareWord(int index, u32 value);
u32 sysGetSpareWord(int index);
void sysSetPlayerLockFlag(u32 value);
u32 sysGetPlayerLockFlag();
void sysSetCallbackState(u8 value);
const u8* sysCallbackState();  // the 8-byte record

// Kernel wrappers. Each reports the kernel's answer: an id, or a negative error.
SceUID knCreateSema(int max, int initial);
int knWaitSema(SceUID sema);
int knSignalSema(SceUID sema);
int knDeleteSema(SceUID sema);
int knReferSema(SceUID sema, SceKernelSemaInfo* info);
SceUID knCreateThread(const char* name, SceKernelThreadEntry entry, int stackSize, int priority);
SceUID knStartThread(const char* name, SceKernelThreadEntry entry, int stackSize, int priority);
int knKillThread(SceUID thread);

// Disc drive.
struct UmdDriveRecord {
    SceUID callback;
    u32 arg;
    s32 lastResult;
    s32 lastState;
};
static_assert(sizeof(UmdDriveRecord) == 16);
int umdActivate();
int umdDeactivate();
int umdGetDriveState();
void umdCheckCallbacks();

// Module tables.
struct SysModuleEntry {
    const char* name;
    u32 kind;
    u32 id;
    s32 result;
};
void sysLoadAvModules();
void sysLoadUsbModule();
const SysModuleEntry* sysAvModuleTable();
const SysModuleEntry* sysUsbModuleTable();

// Service groups.
void sysInitServices();
void sysShutdownServices();
void sysInitMemory();
void sysInitText();


// Back to the load state (tests): power bytes, notices, hooks, trace.
void sysStartupResetForTest();
