// The console's kernel: one processor, strict priorities.
//
// Every console thread is a host thread, but only the one holding the processor
// runs. At every call that blocks, wakes or yields, the highest-priority ready
// thread (lowest number; first come among equals) gets the processor. Time is
// virtual by default: it advances only when every console thread waits, straight
// to the next timer event.
#pragma once

#include "console/types.h"

#include <functional>
#include <string>

using SceUID = s32;
using SceSize = u32;
using SceUInt = u32;

// Error codes (negative, as the console reports them).
enum : s32 {
    SCE_KERNEL_ERROR_OK = 0,
    SCE_KERNEL_ERROR_ERROR = s32(0x80020001),
    SCE_KERNEL_ERROR_ILLEGAL_PRIORITY = s32(0x80020193),
    SCE_KERNEL_ERROR_ILLEGAL_COUNT = s32(0x800201BD),
    SCE_KERNEL_ERROR_UNKNOWN_THID = s32(0x80020198),
    SCE_KERNEL_ERROR_UNKNOWN_SEMID = s32(0x80020199),
    SCE_KERNEL_ERROR_UNKNOWN_EVFID = s32(0x8002019A),
    SCE_KERNEL_ERROR_UNKNOWN_ALMID = s32(0x8002019F),
    SCE_KERNEL_ERROR_UNKNOWN_CBID = s32(0x800201A1),
    SCE_KERNEL_ERROR_UNKNOWN_LWMUTEXID = s32(0x800201CA),
    SCE_KERNEL_ERROR_NOT_DORMANT = s32(0x800201A4),
    SCE_KERNEL_ERROR_DORMANT = s32(0x800201A2),
    SCE_KERNEL_ERROR_WAIT_TIMEOUT = s32(0x800201A8),
    SCE_KERNEL_ERROR_WAIT_CANCEL = s32(0x800201A9),
    SCE_KERNEL_ERROR_WAIT_DELETE = s32(0x800201B5),
    SCE_KERNEL_ERROR_SEMA_ZERO = s32(0x800201AD),
    SCE_KERNEL_ERROR_SEMA_OVF = s32(0x800201AE),
    SCE_KERNEL_ERROR_EVF_COND = s32(0x800201AF),
    SCE_KERNEL_ERROR_EVF_MULTI = s32(0x800201B0),
    SCE_KERNEL_ERROR_EVF_ILPAT = s32(0x800201B1),
    SCE_KERNEL_ERROR_LWMUTEX_LOCKED = s32(0x800201CB),
    SCE_KERNEL_ERROR_LWMUTEX_UNLOCKED = s32(0x800201CC),
    SCE_KERNEL_ERROR_ILLEGAL_ARGUMENT = s32(0x800200D2),
    SCE_KERNEL_ERROR_ILLEGAL_ADDR = s32(0x800200D3),
    SCE_KERNEL_ERROR_ILLEGAL_CONTEXT = s32(0x80020064),
    SCE_KERNEL_ERROR_ILLEGAL_ENTRY = s32(0x80020192),
    SCE_KERNEL_ERROR_ILLEGAL_STACK_SIZE = s32(0x80020194),
    SCE_KERNEL_ERROR_ILLEGAL_MODE = s32(0x80020195),
    SCE_KERNEL_ERROR_ILLEGAL_THID = s32(0x80020197),
    SCE_KERNEL_ERROR_CAN_NOT_WAIT = s32(0x800201A7),
    SCE_KERNEL_ERROR_THREAD_TERMINATED = s32(0x800201AC),
    SCE_KERNEL_ERROR_LWMUTEX_LOCK_OVERFLOW = s32(0x800201CD),
    SCE_KERNEL_ERROR_LWMUTEX_UNLOCK_UNDERFLOW = s32(0x800201CE),
    SCE_KERNEL_ERROR_LWMUTEX_RECURSIVE_NOT_ALLOWED = s32(0x800201CF),  // the owner locks a non-recursive one again
};

// Thread attributes.
enum : u32 {
    PSP_THREAD_ATTR_VFPU = 0x00004000,
    PSP_THREAD_ATTR_USER = 0x80000000,
};

using SceKernelThreadEntry = int (*)(SceSize args, void* argp);
using SceKernelCallbackFunction = int (*)(int count, int arg, void* common);
// Returns the delay in microseconds to the next call; 0 ends the alarm.
using SceKernelAlarmHandler = SceUInt (*)(void* common);

struct SceKernelSemaInfo {
    SceSize size;
    char name[32];
    SceUInt attr;
    int initCount;
    int currentCount;
    int maxCount;
    int numWaitThreads;
};
static_assert(sizeof(SceKernelSemaInfo) == 56);

struct SceKernelEventFlagInfo {
    SceSize size;
    char name[32];
    SceUInt attr;
    SceUInt initPattern;
    SceUInt currentPattern;
    int numWaitThreads;
};

enum : u32 {
    PSP_EVENT_WAITAND = 0x00,
    PSP_EVENT_WAITOR = 0x01,
    PSP_EVENT_WAITCLEARALL = 0x10,    // clear the whole pattern on release
    PSP_EVENT_WAITCLEAR = 0x20,       // clear only the bits waited for
    PSP_EVENT_WAITMULTIPLE = 0x200,   // event flag attribute: more than one waiter allowed
};

// Wait queue order of semaphores and lightweight mutexes: without this
// attribute waiters go in arrival order, with it by priority (first come among equals).
enum : u32 {
    PSP_WAIT_ATTR_PRIORITY = 0x100,
};

enum : u32 {
    PSP_LW_MUTEX_ATTR_RECURSIVE = 0x200,  // the owner may lock again (counted)
};

struct SceKernelLwMutexWork {
    s32 count;
    SceUID thread;
    u32 attr;
    s32 numWaitThreads;
    SceUID uid;
    s32 pad[3];
};

// Thread status bits.
enum : u32 {
    PSP_THREAD_RUNNING = 1,
    PSP_THREAD_READY = 2,
    PSP_THREAD_WAITING = 4,
    PSP_THREAD_SUSPENDED = 8,
    PSP_THREAD_STOPPED = 16,  // dormant
};

struct SceKernelThreadInfo {
    SceSize size;
    char name[32];
    SceUInt attr;
    int status;
    int initPriority;
    int currentPriority;
    int stackSize;
    int wakeupCount;
    int exitStatus;  // SCE_KERNEL_ERROR_DORMANT before the first start, _NOT_DORMANT while it lives
};

// Threads.
SceUID sceKernelCreateThread(const char* name, SceKernelThreadEntry entry, int initPriority, int stackSize,
                             SceUInt attr, void* option);
int sceKernelStartThread(SceUID thid, SceSize arglen, void* argp);
int sceKernelExitThread(int status);
int sceKernelExitDeleteThread(int status);
int sceKernelTerminateThread(SceUID thid);
int sceKernelTerminateDeleteThread(SceUID thid);
int sceKernelDeleteThread(SceUID thid);
int sceKernelWaitThreadEnd(SceUID thid, SceUInt* timeout);
int sceKernelWaitThreadEndCB(SceUID thid, SceUInt* timeout);
SceUID sceKernelGetThreadId();  // SCE_KERNEL_ERROR_ILLEGAL_CONTEXT in interrupt work: it runs on no thread
int sceKernelGetThreadCurrentPriority();
// thid 0 = the current thread. A thread that sets its own priority, even to the
// same value, goes behind the ready threads of that priority; a ready thread
// goes to the tail of its new priority.
int sceKernelChangeThreadPriority(SceUID thid, int priority);
int sceKernelChangeCurrentThreadAttr(SceUInt clearAttr, SceUInt setAttr);
int sceKernelSleepThread();
int sceKernelSleepThreadCB();
int sceKernelWakeupThread(SceUID thid);
int sceKernelCancelWakeupThread(SceUID thid);
// At least one microsecond: even a zero delay lets lower-priority threads run.
int sceKernelDelayThread(SceUInt usec);
int sceKernelDelayThreadCB(SceUInt usec);
int sceKernelRotateThreadReadyQueue(int priority);  // yield among equals
int sceKernelReferThreadStatus(SceUID thid, SceKernelThreadInfo* info);  // 0 = the current thread

// Semaphores.
SceUID sceKernelCreateSema(const char* name, SceUInt attr, int initVal, int maxVal, void* option);
int sceKernelDeleteSema(SceUID semaid);
// Overflow (SCE_KERNEL_ERROR_SEMA_OVF, nothing changed) is judged on what stays
// once the waiters have taken their share of the signal.
int sceKernelSignalSema(SceUID semaid, int signal);
int sceKernelWaitSema(SceUID semaid, int signal, SceUInt* timeout);
int sceKernelWaitSemaCB(SceUID semaid, int signal, SceUInt* timeout);
int sceKernelPollSema(SceUID semaid, int signal);
int sceKernelReferSemaStatus(SceUID semaid, SceKernelSemaInfo* info);

// Event flags.
SceUID sceKernelCreateEventFlag(const char* name, int attr, int bits, void* option);
int sceKernelDeleteEventFlag(SceUID evid);
int sceKernelSetEventFlag(SceUID evid, u32 bits);
int sceKernelClearEventFlag(SceUID evid, u32 bits);  // keeps the bits that are set in `bits`
int sceKernelWaitEventFlag(SceUID evid, u32 bits, u32 wait, u32* outBits, SceUInt* timeout);
int sceKernelWaitEventFlagCB(SceUID evid, u32 bits, u32 wait, u32* outBits, SceUInt* timeout);
int sceKernelPollEventFlag(SceUID evid, u32 bits, u32 wait, u32* outBits);
int sceKernelReferEventFlagStatus(SceUID evid, SceKernelEventFlagInfo* info);

// Lightweight mutexes.
int sceKernelCreateLwMutex(SceKernelLwMutexWork* work, const char* name, u32 attr, int initialCount, u32* option);
int sceKernelDeleteLwMutex(SceKernelLwMutexWork* work);
int sceKernelLockLwMutex(SceKernelLwMutexWork* work, int count, SceUInt* timeout);
int sceKernelTryLockLwMutex(SceKernelLwMutexWork* work, int count);
int sceKernelUnlockLwMutex(SceKernelLwMutexWork* work, int count);

// Alarms: the handler runs in interrupt context when the alarm fires.
SceUID sceKernelSetAlarm(SceUInt clock, SceKernelAlarmHandler handler, void* common);
int sceKernelCancelAlarm(SceUID alarmid);

// Callbacks: run only on their own thread, at its callback points.
SceUID sceKernelCreateCallback(const char* name, SceKernelCallbackFunction func, void* arg);
int sceKernelDeleteCallback(SceUID cb);
int sceKernelNotifyCallback(SceUID cb, int arg);
int sceKernelCheckCallback();  // runs pending callbacks of the current thread; 1 when any ran, else 0
int sceKernelRegisterExitCallback(SceUID cb);

// System time in microseconds.
struct SceKernelSysClock {
    u32 low;
    u32 hi;
};
u64 sceKernelGetSystemTimeWide();
u32 sceKernelGetSystemTimeLow();
int sceKernelGetSystemTime(SceKernelSysClock* clock);
int sceKernelSysClock2USec(const SceKernelSysClock* clock, u32* seconds, u32* microseconds);

// Caches: the host keeps them coherent, so these do nothing.
void sceKernelDcacheWritebackAll();
void sceKernelDcacheWritebackRange(const void* p, SceSize size);
void sceKernelDcacheWritebackInvalidateAll();
void sceKernelDcacheWritebackInvalidateRange(const void* p, SceSize size);
void sceKernelIcacheInvalidateAll();

// Host side of the kernel.
namespace kernel {

struct Config {
    bool realtime = false;  // tie the clock to the host clock
    // The stepped clock: virtual time never passes the last grant. Once every
    // thread waits past it, the gate is called with the time reached (on the
    // thread that idles, outside the kernel's lock) and returns the next grant.
    std::function<u64(u64 reached)> stepGate;
};

// Starts a fresh kernel and makes the calling host thread the console thread
// "user_main" (priority 32), holding the processor. Ends any previous kernel first.
void boot(const Config& cfg = {});
// Terminates every other console thread (their host threads unwind) and
// releases the caller. Called from a host thread other than the boot thread,
// it also releases the boot thread: its pending wait returns an error. After
// it, kernel calls fail without blocking. Safe to call twice.
void halt();
bool running();
// Counts boots: a service whose state belongs to one kernel resets when it changes.
u64 bootCount();

// Interrupt work: runs `fn` once the clock reaches `at` (microseconds), in
// interrupt context, before the next thread is chosen. `fn` gets the time it was
// due and returns the delay from then to its next run, or 0 to end. Returns an
// id for cancelTimer. When every thread waits, virtual time jumps to the
// earliest timer; with no timer at all that is a deadlock, logged, and the wait
// of the thread that blocked last fails with SCE_KERNEL_ERROR_CAN_NOT_WAIT.
using TimerFn = std::function<u64(u64 due)>;
int addTimer(u64 at, TimerFn fn);
void cancelTimer(int id);

// Events from host threads that are not console threads (window, sockets,
// audio device): `fn` runs on the processor at the next scheduling point, in
// interrupt context (it may signal, notify callbacks, set flags; it must not block).
void post(std::function<void()> fn);

// True while interrupt work (timers, posted events) runs.
bool inInterrupt();
// The system clock (microseconds); whether it follows the host clock.
u64 now();
bool realtime();
// The callback registered as the exit callback, or 0.
SceUID exitCallback();

// Wait queues for the stand-in services (vblank, drive state): a thread blocks
// until the queue is woken. `timerDriven`: a timer wakes it (not a deadlock).
int queueCreate(const char* name, bool timerDriven);
void queueDelete(int q);
// 0 when woken, SCE_KERNEL_ERROR_WAIT_TIMEOUT once *timeoutUs has passed (null:
// no time-out). With `callbacks`, the caller's callbacks run while it waits.
int queueWait(int q, SceUInt* timeoutUs, bool callbacks);
// Any context; returns how many threads were woken.
int queueWakeAll(int q);
int queueWaiters(int q);

// Records every hand-over of the processor as a "time name" line, for determinism tests.
void traceEnable(bool on);
std::string traceText();

}  // namespace kernel
