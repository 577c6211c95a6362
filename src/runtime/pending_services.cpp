// Weak stand-ins for services that have not landed yet (see pending_services.h).
// Each block stands while its module's implementation file is absent.
#include "runtime/pending_services.h"

#define QAL_WEAK __attribute__((weak))

#if !__has_include("console/display.cpp")
namespace { u32 gPendingVcount = 0; }
QAL_WEAK int sceDisplayGetVcount() { return int(gPendingVcount); }
QAL_WEAK int sceDisplayGetCurrentHcount() { return 0; }
QAL_WEAK int sceDisplayWaitVblankStart() { ++gPendingVcount; return 0; }
QAL_WEAK int sceDisplayWaitVblankStartCB() {
    ++gPendingVcount;
    sceKernelCheckCallback();
    return 0;
}
#endif

#if !__has_include("console/ctrl.cpp")
QAL_WEAK int sceCtrlSetSamplingCycle(int) { return 0; }
QAL_WEAK int sceCtrlSetSamplingMode(int) { return 0; }
QAL_WEAK int sceCtrlReadBufferPositive(SceCtrlData* data, int count) {
    for (int i = 0; i < count; ++i) data[i] = SceCtrlData{0, 0, 128, 128, {}};
    return count;
}
#endif

#if !__has_include("console/power.cpp")
QAL_WEAK int scePowerLock(int) { return 0; }
QAL_WEAK int scePowerUnlock(int) { return 0; }
QAL_WEAK int scePowerSetClockFrequency(int, int, int) { return 0; }
QAL_WEAK int scePowerRegisterCallback(int, SceUID) { return 0; }
QAL_WEAK int scePowerUnregisterCallback(int) { return 0; }
#endif

#if !__has_include("console/rtc.cpp")
QAL_WEAK int sceRtcGetCurrentClockLocalTime(ScePspDateTime* t) {
    *t = ScePspDateTime{2009, 1, 1, 0, 0, 0, 0};
    return 0;
}
#endif

#if !__has_include("console/umd.cpp")
QAL_WEAK int sceUmdCheckMedium() { return 1; }
QAL_WEAK int sceUmdActivate(int, const char*) { return 0; }
QAL_WEAK int sceUmdDeactivate(int, const char*) { return 0; }
QAL_WEAK int sceUmdWaitDriveStatCB(int, u32) { return 0; }
QAL_WEAK int sceUmdRegisterUMDCallBack(SceUID) { return 0; }
QAL_WEAK int sceUmdUnRegisterUMDCallBack(SceUID) { return 0; }
#endif

#if !__has_include("console/impose.cpp")
QAL_WEAK int sceImposeSetLanguageMode(int, int) { return 0; }
#endif

#if !__has_include("console/utility.cpp")
QAL_WEAK int sceUtilityGetSystemParamInt(int, int* value) {
    *value = 1;  // English
    return 0;
}
QAL_WEAK int sceUtilityLoadModule(int) { return 0; }
#endif

#if !__has_include("console/interrupt.cpp")
QAL_WEAK int sceKernelRegisterSubIntrHandler(int, int, void*, void*) { return 0; }
QAL_WEAK int sceKernelReleaseSubIntrHandler(int, int) { return 0; }
QAL_WEAK int sceKernelEnableSubIntr(int, int) { return 0; }
#endif

#if !__has_include("console/cache.cpp")
QAL_WEAK void sceKernelDcacheWritebackRange(const void*, u32) {}
#endif

#if !__has_include("console/gu.cpp")
QAL_WEAK void sceGuEnable(int) {}
QAL_WEAK void sceGuDisable(int) {}
QAL_WEAK void sceGuAlphaFunc(int, int, int) {}
QAL_WEAK void sceGuDepthFunc(int) {}
QAL_WEAK void sceGuDepthMask(int) {}
QAL_WEAK void sceGuBlendFunc(int, int, int, unsigned int, unsigned int) {}
QAL_WEAK void sceGuTexFilter(int, int) {}
QAL_WEAK void sceGuTexWrap(int, int) {}
QAL_WEAK void sceGuScissor(int, int, int, int) {}
QAL_WEAK int sceGuSync(int, int) { return 0; }
#endif

#if !__has_include("runtime/heap.cpp")
QAL_WEAK void memInit() {}
QAL_WEAK void memShutdown() {}
#endif

#if !__has_include("runtime/memory_areas.cpp")
QAL_WEAK void marInit() {}
QAL_WEAK void marSelectHeap(int) {}
#endif

#if !__has_include("runtime/debug_led.cpp")
namespace { u32 gPendingLed = 0; }
QAL_WEAK void dbgSetLed(u32 bits) { gPendingLed = bits; }
QAL_WEAK u32 dbgGetLed() { return gPendingLed; }
#endif

#if !__has_include("runtime/file_loader.cpp")
QAL_WEAK void fileKillThreads() {}
#endif

#if !__has_include("runtime/archive.cpp")
QAL_WEAK void arcSetBufferSize(int, u32) {}
QAL_WEAK void arcInit() {}
QAL_WEAK void arcBindStartup() {}
QAL_WEAK void arcShutdownAll() {}
QAL_WEAK void arcFrameService() { sceKernelCheckCallback(); }
#endif

#if !__has_include("runtime/overlay.cpp")
QAL_WEAK void ovlInit() {}
#endif

#if !__has_include("runtime/flow.cpp")
QAL_WEAK void flowReset() {}
QAL_WEAK void flowFrame() {}
#endif

#if !__has_include("overlays/netlib/netlib.cpp")
QAL_WEAK void nloFrameEntryA() {}
QAL_WEAK void nloFrameEntryB() {}
#endif
