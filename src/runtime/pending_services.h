// Temporary: services start-up and the frame call whose modules have not landed
// yet. Each block uses the real header once it exists; until then it declares
// what this code needs, with weak stand-ins in pending_services.cpp. Remove a
// block when its module has landed.
#pragma once

#include "console/kernel.h"
#include "console/types.h"

// ---- display
#if __has_include("console/display.h")
#include "console/display.h"
#else
#define QAL_PENDING_DISPLAY 1
int sceDisplayGetVcount();
int sceDisplayGetCurrentHcount();
int sceDisplayWaitVblankStart();
int sceDisplayWaitVblankStartCB();
#endif

// ---- controller
#if __has_include("console/ctrl.h")
#include "console/ctrl.h"
#else
#define QAL_PENDING_CTRL 1
struct SceCtrlData {
    u32 TimeStamp;
    u32 Buttons;
    u8 Lx;
    u8 Ly;
    u8 Rsrv[6];
};
int sceCtrlSetSamplingCycle(int cycle);
int sceCtrlSetSamplingMode(int mode);
int sceCtrlReadBufferPositive(SceCtrlData* data, int count);
#endif

// ---- power
#if __has_include("console/power.h")
#include "console/power.h"
#else
#define QAL_PENDING_POWER 1
int scePowerLock(int unknown);
int scePowerUnlock(int unknown);
int scePowerSetClockFrequency(int cpu, int ram, int bus);
int scePowerRegisterCallback(int slot, SceUID cbid);
int scePowerUnregisterCallback(int slot);
#endif

// ---- real-time clock
#if __has_include("console/rtc.h")
#include "console/rtc.h"
#else
#define QAL_PENDING_RTC 1
struct ScePspDateTime {
    u16 year, month, day, hour, minute, second;
    u32 microsecond;
};
int sceRtcGetCurrentClockLocalTime(ScePspDateTime* time);
#endif

// ---- disc drive
#if __has_include("console/umd.h")
#include "console/umd.h"
#else
#define QAL_PENDING_UMD 1
int sceUmdCheckMedium();
int sceUmdActivate(int mode, const char* drive);
int sceUmdDeactivate(int mode, const char* drive);
int sceUmdWaitDriveStatCB(int stat, u32 timeout);
int sceUmdRegisterUMDCallBack(SceUID cbid);
int sceUmdUnRegisterUMDCallBack(SceUID cbid);
enum : int { PSP_UMD_PRESENT = 0x02, PSP_UMD_READABLE = 0x20 };
#endif

// ---- impose
#if __has_include("console/impose.h")
#include "console/impose.h"
#else
#define QAL_PENDING_IMPOSE 1
int sceImposeSetLanguageMode(int language, int buttonPreference);
#endif

// ---- utility (system parameters, modules)
#if __has_include("console/utility.h")
#include "console/utility.h"
#else
#define QAL_PENDING_UTILITY 1
int sceUtilityGetSystemParamInt(int id, int* value);
int sceUtilityLoadModule(int module);
#endif

// ---- kernel extras: cache, sub-interrupts (not in kernel.h yet)
#if __has_include("console/interrupt.h")
#include "console/interrupt.h"
#else
#define QAL_PENDING_INTR 1
int sceKernelRegisterSubIntrHandler(int intno, int no, void* handler, void* arg);
int sceKernelReleaseSubIntrHandler(int intno, int no);
int sceKernelEnableSubIntr(int intno, int no);
#endif
#if __has_include("console/cache.h")
#include "console/cache.h"
#else
#define QAL_PENDING_CACHE 1
void sceKernelDcacheWritebackRange(const void* p, u32 size);
#endif

// ---- display-list library
#if __has_include("console/gu.h")
#include "console/gu.h"
#else
#define QAL_PENDING_GU 1
void sceGuEnable(int state);
void sceGuDisable(int state);
void sceGuAlphaFunc(int func, int value, int mask);
void sceGuDepthFunc(int function);
void sceGuDepthMask(int mask);
void sceGuBlendFunc(int op, int src, int dest, unsigned int srcfix, unsigned int destfix);
void sceGuTexFilter(int min, int mag);
void sceGuTexWrap(int u, int v);
void sceGuScissor(int x, int y, int w, int h);
int sceGuSync(int mode, int what);
#endif

// ---- runtime modules owned elsewhere
#if __has_include("runtime/heap.h")
#include "runtime/heap.h"
#else
#define QAL_PENDING_HEAP 1
void memInit();
void memShutdown();
#endif

#if __has_include("runtime/memory_areas.h")
#include "runtime/memory_areas.h"
#else
#define QAL_PENDING_MAR 1
void marInit();
void marSelectHeap(int heap);
#endif

#if __has_include("runtime/debug_led.h")
#include "runtime/debug_led.h"
#else
#define QAL_PENDING_LED 1
void dbgSetLed(u32 bits);
u32 dbgGetLed();
#endif

#if __has_include("runtime/file_loader.h")
#include "runtime/file_loader.h"
#else
#define QAL_PENDING_FILE 1
void fileKillThreads();
#endif

#if __has_include("runtime/archive.h")
#include "runtime/archive.h"
#else
#define QAL_PENDING_ARC 1
void arcSetBufferSize(int slot, u32 size);
void arcInit();
void arcBindStartup();
void arcShutdownAll();
void arcFrameService();
#endif

#if __has_include("runtime/overlay.h")
#include "runtime/overlay.h"
#else
#define QAL_PENDING_OVL 1
void ovlInit();
#endif

#if __has_include("runtime/flow.h")
#include "runtime/flow.h"
#else
#define QAL_PENDING_FLOW 1
void flowReset();
void flowFrame();
#endif

// The network library overlay's two per-frame entries (run while a network session is active).
#if __has_include("overlays/netlib/netlib.h")
#include "overlays/netlib/netlib.h"
#else
#define QAL_PENDING_NETLIB 1
void nloFrameEntryA();
void nloFrameEntryB();
#endif
