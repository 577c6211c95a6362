// Weak stand-ins for services that have not landed yet (see pending_services.h).
// The real modules replace them; each block disappears with its header check.
#include "runtime/pending_services.h"

#define QAL_WEAK __attribute__((weak))

#ifdef QAL_PENDING_DISPLAY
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

#ifdef QAL_PENDING_CTRL
QAL_WEAK int sceCtrlSetSamplingCycle(int) { return 0; }
QAL_WEAK int sceCtrlSetSamplingMode(int) { return 0; }
QAL_WEAK int sceCtrlReadBufferPositive(SceCtrlData* data, int count) {
    for (int i = 0; i < count; ++i) data[i] = SceCtrlData{0, 0, 128, 128, {}};
    return count;
}
#endif

#ifdef QAL_PENDING_POWER
QAL_WEAK int scePowerLock(int) { return 0; }
QAL_WEAK int scePowerUnlock(int) { return 0; }
QAL_WEAK int scePowerSetClockFrequency(int, int, int) { return 0; }
QAL_WEAK int scePowerRegisterCallback(int, SceUID) { return 0; }
QAL_WEAK int scePowerUnregisterCallback(int) { return 0; }
#endif

#ifdef QAL_PENDING_RTC
QAL_WEAK int sceRtcGetCurrentClockLocalTime(ScePspDateTime* t) {
    *t = ScePspDateTime{2009, 1, 1, 0, 0, 0, 0};
    return 0;
}
#endif

#ifdef QAL_PENDING_UMD
QAL_WEAK int sceUmdCheckMedium() { return 1; }
QAL_WEAK int sceUmdActivate(int, const char*) { return 0; }
QAL_WEAK int sceUmdDeactivate(int, const char*) { return 0; }
QAL_WEAK int sceUmdWaitDriveStatCB(int, u32) { return 0; }
QAL_WEAK int sceUmdRegisterUMDCallBack(SceUID) { return 0; }
QAL_WEAK int sceUmdUnRegisterUMDCallBack(SceUID) { return 0; }
#endif

#ifdef QAL_PENDING_IMPOSE
QAL_WEAK int sceImposeSetLanguageMode(int, int) { return 0; }
#endif

#ifdef QAL_PENDING_UTILITY
QAL_WEAK int sceUtilityGetSystemParamInt(int, int* value) {
    *value = 1;  // English
    return 0;
}
QAL_WEAK int sceUtilityLoadModule(int) { return 0; }
#endif

#ifdef QAL_PENDING_LOADEXEC
QAL_WEAK void sceKernelExitGame() {}
#endif

#ifdef QAL_PENDING_INTR
QAL_WEAK int sceKernelRegisterSubIntrHandler(int, int, void*, void*) { return 0; }
QAL_WEAK int sceKernelReleaseSubIntrHandler(int, int) { return 0; }
QAL_WEAK int sceKernelEnableSubIntr(int, int) { return 0; }
#endif

#ifdef QAL_PENDING_CACHE
QAL_WEAK void sceKernelDcacheWritebackRange(const void*, u32) {}
#endif

#ifdef QAL_PENDING_GU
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

#ifdef QAL_PENDING_HEAP
QAL_WEAK void memInit() {}
QAL_WEAK void memShutdown() {}
#endif

#ifdef QAL_PENDING_MAR
QAL_WEAK void marInit() {}
QAL_WEAK void marSelectHeap(int) {}
#endif

#ifdef QAL_PENDING_LED
namespace { u32 gPendingLed = 0; }
QAL_WEAK void dbgSetLed(u32 bits) { gPendingLed = bits; }
QAL_WEAK u32 dbgGetLed() { return gPendingLed; }
#endif

#ifdef QAL_PENDING_FILE
QAL_WEAK void fileKillThreads() {}
#endif

#ifdef QAL_PENDING_ARC
QAL_WEAK void arcSetBufferSize(int, u32) {}
QAL_WEAK void arcInit() {}
QAL_WEAK void arcBindStartup() {}
QAL_WEAK void arcShutdownAll() {}
QAL_WEAK void arcFrameService() { sceKernelCheckCallback(); }
#endif

#ifdef QAL_PENDING_OVL
QAL_WEAK void ovlInit() {}
#endif

#ifdef QAL_PENDING_FLOW
QAL_WEAK void flowReset() {}
QAL_WEAK void flowFrame() {}
#endif

#ifdef QAL_PENDING_NETLIB
QAL_WEAK void nloFrameEntryA() {}
QAL_WEAK void nloFrameEntryB() {}
#endif
