/*
 * Runs the program from start-up to shutdown and reacts to power, exit and disc notices. sysMain
 * calls sysStartup, then alternates sysFrame and sysCountFrame until an exit is requested, then
 * calls sysShutdown. The kernel callbacks pass their notices to the hooks registered during
 * start-up, sysPowerEvent and sysOnExitRequest. These share the file's state bytes with the small
 * query functions, so other layers learn of a suspend by asking. Start-up is order-dependent:
 * hooks, memory and services come first, and heaps are switched around single steps.
 */
#include "program/startup.h"

#include "sound/misc/title_steps.h"

#include "program/hooks.h"

#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "console/power.h"
#include "console/umd.h"
#include "console/utility.h"
#include "football/database.h"
#include "football/team_images.h"
#include "football/user_record.h"
#include "gfx2d/font.h"
#include "gfx2d/image_set.h"
#include "gfx2d/layout.h"
#include "gfx2d/render_queue.h"
#include "gfx2d/sprite_anim.h"
#include "gfx2d/text_decoder.h"
#include "gfx2d/text_texture.h"
#include "gfx2d/texture_names.h"
#include "gfx2d/widget.h"
#include "gfx3d/animation.h"
#include "gfx3d/camera.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/fade.h"
#include "gfx3d/lights.h"
#include "gfx3d/render_state.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/view.h"
#include "matchview/ball_trail.h"
#include "matchview/cutscene.h"
#include "matchview/match_camera.h"
#include "menu/menu_system.h"
#include "players/body_shape.h"
#include "players/character.h"
#include "players/look_at.h"
#include "players/player_pose.h"
#include "runtime/archive.h"
#include "program/data_install.h"
#include "runtime/file_loader.h"
#include "program/flow.h"
#include "program/frame.h"
#include "runtime/heap.h"
#include "runtime/language.h"
#include "runtime/memory_areas.h"
#include "runtime/ms_monitor.h"
#include "runtime/overlay.h"
#include "runtime/pad.h"
#include "runtime/settings.h"
#include "runtime/sys_utils.h"
#include "runtime/task.h"
#include "sound/movie.h"
#include "sound/mp3_player.h"
#include "sound/sound_driver.h"
#include "sound/sound_front.h"
#include "sound/sound_output.h"
#include "stadium/goal_net_geometry.h"
#include "stadium/scene_effects.h"

#include <fenv.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {


// Stored early in start-up; sysOnExitRequest wakes this thread.
SceUID gMainThread = 0;
SysPowerHook gPowerHook = nullptr;
SysExitHook gExitHook = nullptr;
// Both ids stay negative until a callback has been created; a negative id is not registered.
SceUID gPowerCb = -1;
SceUID gExitCb = -1;

// Set by a suspend or standby notice and cleared only when the resume is complete, so it also
// covers the time in between.
s8 gSuspended = 0;
s8 gAwake = 1;
// Armed once by start-up and cleared at the end of the first power event. While it is set, a
// notice without a known bit does not release the volatile memory.
s8 gFirstPowerNotice = 0;
s8 gMovieActive = 0;
// Stays 1 after the first completed resume; only the test reset clears it.
u32 gResumedAfterSleep = 0;
// Change flags of the three monitor slots as they stood just before the suspend, compared on
// resume.
u32 gSavedMsChanged[3] = {};

u8 gNotices[4] = {};
// At 1 it blocks sysRaiseNotices, so no notice can be raised before the first sysClearNotices.
u32 gNoticeGuard = 1;
u32 gSpare[2] = {};
u32 gPlayerLock = 0;
u8 gCallbackState[8] = {};

UmdDriveRecord gUmd = {};

// 0 means no limit.
u32 gFrameLimit = 0;
u32 gFrames = 0;   // the program's frames counted so far
SysHostFrameHook gHostFrameHook = nullptr;
SysHostStartHook gHostStartHook = nullptr;


// Kind 0..2 go through the utility module loader; other kinds count as loaded.
SysModuleEntry gAvModules[] = {
    {"SCE_UTILITY_MODULE_AV_SASCORE", 1, 0x301, 0},
    {"SCE_UTILITY_MODULE_AV_AVCODEC", 1, 0x300, 0},
    {"SCE_UTILITY_MODULE_AV_MPEG", 1, 0x303, 0},
    {"SCE_UTILITY_MODULE_AV_LIBATRAC3PLUS", 1, 0x302, 0},
    {"SCE_UTILITY_MODULE_AV_LIBMP3", 1, 0x304, 0},
    {nullptr, 0, 0, 0},
};
SysModuleEntry gUsbModules[] = {
    {"SCE_UTILITY_MODULE_USB_PSPCM", 2, 0x200, 0},
    {nullptr, 0, 0, 0},
};

// The utility loader's "already loaded" answer: the module is there, which is
// what start-up waits for.
constexpr s32 kModuleAlreadyLoaded = s32(0x80111102);
// Counts the calls, not the repeats: a module that keeps failing is tried 1000 times in all.
constexpr int kModuleLoadTries = 1000;

// Walks the table up to the entry with a null name and leaves each outcome in result. A module
// that cannot be loaded is logged and the walk goes on, so start-up does not stop for it.
void loadModules(SysModuleEntry* table) {
    for (SysModuleEntry* e = table; e->name; ++e) {
        if (e->kind > 2) {
            e->result = 0;
            continue;
        }
        int tries = 0;
        do {
            e->result = sceUtilityLoadModule(int(e->id));
            // Turned into 0 before the loop condition is tested; otherwise this negative answer
            // would use up all the tries.
            if (e->result == kModuleAlreadyLoaded) e->result = 0;
        } while (e->result < 0 && ++tries < kModuleLoadTries);
        if (e->result < 0) logf("module %s: load failed (0x%08x)", e->name, u32(e->result));
    }
}

int powerCallback(int, int flags, void*) {
    // The hook may be null, as after the test reset; the notice is then dropped.
    if (gPowerHook) gPowerHook(u32(flags));
    return 0;
}

int exitCallback(int, int, void*) {
    // The hook runs before the exit flag is set, and the flag is set even when the hook returns
    // early for a playing movie.
    if (gExitHook) gExitHook();
    // The console ends the game here. The host ends the main loop instead, so
    // that shutdown runs in order on the main thread.
    sysRequestExit();
    return 0;
}

int umdCallback(int, int state, void*) {
    // Only the state is stored; umdGetDriveState returns it later.
    gUmd.lastState = state;
    return 0;
}

void saveMsFlags() {
    for (int i = 0; i < 3; ++i) gSavedMsChanged[i] = u32(msMonGetChanged(i));
}

void step(int n, const char* what) {
    char buf[96];
    // snprintf cuts the text to the buffer, so a long step name is shortened and still terminated.
    std::snprintf(buf, sizeof buf, "startup %d %s", n, what);
    sysTrace(buf);
}

void selectHeap(int heap) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "heap %d", heap);
    sysTrace(buf);
    marSelectHeap(heap);
}

}  // namespace


// ---- program


int sysMain() {
    // IEEE results instead of traps for invalid operation, divide by zero and overflow.
    fedisableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    gnetStaticInit();
    sysStartup();
    if (gHostStartHook) gHostStartHook();
    // Reset after the start hook, so frames counted during start-up do not shift the numbering and
    // the first loop pass is frame 1.
    gFrames = 0;
    // Tested before each frame: an exit requested during start-up leads straight to shutdown
    // without a frame.
    while (!sysExitRequested()) {
        sysFrame();
        sysCountFrame();
    }
    sysShutdown();
    return sysFatalMessage().empty() ? 0 : 1;
}

int sysCountFrame() {
    // The count goes up before the hook and the limit use it. With a limit of 3, the third call
    // runs the hook with 3, requests the exit and returns 1. A movie's frames come through here
    // too and use up the same limit.
    ++gFrames;
    if (gHostFrameHook) gHostFrameHook(gFrames);
    if (gFrameLimit && gFrames >= gFrameLimit) sysRequestExit();
    return sysExitRequested() ? 1 : 0;
}

void sysSetFrameLimit(u32 n) { gFrameLimit = n; }
void sysSetHostFrameHook(SysHostFrameHook hook) { gHostFrameHook = hook; }
void sysSetHostStartHook(SysHostStartHook hook) { gHostStartHook = hook; }

void sysStartup() {
    // First, because the steps below may already call through these hooks.
    prgInstallHooks();
    step(1, "power lock");
    // Holds off a suspend while the subsystems are half built; the unlock at the end of this
    // function is its counterpart.
    scePowerLock(0);
    step(2, "clock frequencies");
    scePowerSetClockFrequency(333, 333, 166);
    step(3, "main thread id");
    gMainThread = sceKernelGetThreadId();
    step(4, "exit hook");
    sysSetExitHook(sysOnExitRequest);
    step(5, "language lists");
    rtbLangListBuild();
    step(6, "frame stamp");
    sysFrameStampInit();
    step(7, "languages");
    sysInitLanguage();
    step(8, "callback state");
    std::memset(gCallbackState, 0, sizeof gCallbackState);
    step(9, "memory");
    sysInitMemory();
    step(10, "power hook");
    // Comes after the memory step, since a power event can release volatile memory.
    sysSetPowerHook(sysPowerEvent);
    step(11, "first power notice");
    // Must be set before the services: their disc wait lets pending callbacks run, and the first
    // power notice may arrive there.
    gFirstPowerNotice = 1;
    step(12, "services");
    sysInitServices();
    step(13, "system params");
    sysReadSystemParams();
    step(14, "flow reset");
    flowReset();
    step(15, "pad");
    padInit();
    step(16, "memory card monitor");
    msMonStartup();
    step(17, "task list");
    tskInit();
    tskAddPlaceholders();
    step(18, "archive buffer sizes");
    arcSetBufferSize(0, 10240);
    arcSetBufferSize(1, 0xf800);
    arcSetBufferSize(2, 0x24000);
    arcSetBufferSize(3, 7168);
    arcSetBufferSize(4, 5120);
    step(19, "archive file system");
    arcInit();
    step(20, "av modules");
    sysLoadAvModules();
    step(21, "sound output");
    // The sound steps work on heap 26. Each one switches back afterwards, or the allocations that
    // follow would land in the sound heap.
    selectHeap(26);
    soutInit();
    selectHeap(1);
    step(22, "archive binds");
    arcBindStartup();
    step(23, "usb module");
    sysLoadUsbModule();
    step(24, "sound front end");
    selectHeap(26);
    SD_init();
    selectHeap(1);
    // From here heap 2 is the working heap, apart from the switch to heap 1 around pmdInit.
    selectHeap(2);
    step(25, "overlays");
    ovlInit();
    ovlRequireStandIns(1);
    step(26, "camera");
    camInit();
    camSetDefaults();
    step(27, "match camera handler");
    mcmSetModeChangeHandler(mcmChangeMode);
    step(28, "text");
    sysInitText();
    step(29, "stadium effects");
    stfxInit();
    step(30, "player models");
    selectHeap(1);
    pmdInit();
    selectHeap(2);
    pmdLookStartup();
    trlReset();
    // the compiled-in cut-scenes go through the same check as any block
    if (!evsInstallBuiltinScripts()) logf("startup: the cut-scene scripts fail their check; no cut-scenes");
    step(31, "menu system");
    selectHeap(2);
    mnSysInit();
    timgCacheInit();
    step(32, "fade");
    fadeResetClearColor();
    fadeInit();
    step(33, "user records");
    // No later step switches back, so heap 1 is the last one selected here.
    selectHeap(1);
    urecInit();
    instInit();
    chrInitSharedSkeletons();
    step(34, "power unlock");
    // From here on a suspend may happen, with every subsystem set up.
    scePowerUnlock(0);
}

void sysShutdown() {
    // Each trace line goes out before its step, so the last line in the trace names the step that
    // hung or failed.
    sysTrace("shutdown install");
    instExit();
    sysTrace("shutdown user records");
    urecExit();
    mnSysTerm();
    sysTrace("shutdown pad");
    padShutdown();
    sysTrace("shutdown services");
    sysShutdownServices();
    sysTrace("shutdown archives");
    arcShutdownAll();
    sysTrace("shutdown sound output");
    soutTerm();
    sysTrace("shutdown language lists");
    rtbLangListClear();
}

// ---- service groups

void sysInitServices() {
    // The graphics calls come in the middle for a reason: the view's screen size is read back from
    // gfx, so gfxInit and the display parameter have to precede vwSetScreenSize.
    vwInit();
    gfxInit();
    gfxSetFallbackArea(8);
    gfxEmptyHook(1);
    gfxSetDisplayParam(2);
    anmResetTimeBase();
    txmInit();
    rstMaterialDefaults();
    lgtClearAll();
    vwSetFarClip(100000.0f);
    vwSetFogRange(10000.0f, 100000.0f);
    vwSetScreenSize(gfxGetScreenWidth(), gfxGetScreenHeight());
    // A failed activation is only logged and start-up goes on. A missing disc does not get this
    // far, because umdActivate waits for one.
    if (!umdActivate()) logf("disc drive: activation failed");
}

void sysShutdownServices() {
    // The texture manager closes while the memory it works in is still available.
    txmShutdown();
    memShutdown();
    umdDeactivate();
}


void sysInitMemory() {
    // The arena is set up before the memory areas.
    sysInitMainArena();
    marInit();
}

void sysInitText() {
    static const u32 kCategorySizes[3] = {144, 210, 12};
    static const int kAdvanceFonts[9] = {23, 24, 10, 11, 12, 15, 16, 21, 22};
    rqInit();
    txhAddNameList(txhBuiltinNameList());
    txhInitNames(256);
    fontSysInit(int(cfgGet(1)));
    fontInitTable(37, fontDefinitionTable());
    // Lists the same nine fonts as kAdvanceFonts. The two lists are separate, so a font that needs
    // both tables has to be added to both.
    for (int f : {23, 24, 10, 11, 12, 15, 16, 21, 22}) fontSetKerning(f, fontKerningTableOf(f));
    for (int f : kAdvanceFonts) fontSetAdvanceTable(f, fontAdvanceTableOf(f));
    ttxReset();
    imsReset();
    imsInitTable(3, imsBootFileTable());
    imsSetAuxTable(210, dbRegionTable());
    imsSetCategorySizesFrom(kCategorySizes);
    imsInitByteMaps(96);
    wgtSysInit();
    lytResetLists();
    sanmResetInstList();
    tdecInitInline();
}

// ---- hooks

void sysSetPowerHook(SysPowerHook fn) {
    // The hook is stored before the callback is registered, so the first notice already finds it.
    gPowerHook = fn;
    gPowerCb = sceKernelCreateCallback("suspend", powerCallback, nullptr);
    if (gPowerCb >= 0) scePowerRegisterCallback(0, gPowerCb);
}

void sysSetExitHook(SysExitHook fn) {
    gExitHook = fn;
    gExitCb = sceKernelCreateCallback("exit", exitCallback, nullptr);
    if (gExitCb >= 0) sceKernelRegisterExitCallback(gExitCb);
}

SceUID sysPowerCallbackId() { return gPowerCb; }
SceUID sysExitCallbackId() { return gExitCb; }

void sysPowerEvent(u32 flags) {
    // The branches are tested in order and only the first match runs: 0x10080, suspending with the
    // battery bit, is handled as a suspend. Battery and external power bits alone match no branch
    // and change only the first-notice flag.
    if (flags & SYS_POWER_SUSPENDING) {
        // Suspending and standby notices can follow each other; the flag makes sure that play time
        // is added and volatile memory released once per sleep.
        if (!gSuspended) {
            gSuspended = 1;
            rtcAccumulatePlayTime();
            saveMsFlags();
            gfxVolatileRelease(0);
        }
    } else if (flags & SYS_POWER_RESUMING) {
        // Only the first half of a resume. gSuspended stays set until the completion notice, where
        // gfxResumeEnd closes what gfxResumeBegin opens here.
        if (gSuspended) {
            instNoteResume(2);
            gfxResumeBegin();
        }
    } else if (flags & SYS_POWER_RESUME_COMPLETE) {
        // The first argument clears attributes and the second sets them: the thread gets the VFPU
        // attribute for the reacquire only and loses it again right after.
        sceKernelChangeCurrentThreadAttr(0, PSP_THREAD_ATTR_VFPU);
        gfxVolatileAcquire();
        sceKernelChangeCurrentThreadAttr(PSP_THREAD_ATTR_VFPU, 0);
        gResumedAfterSleep = 1;
        // A change that was already pending before the sleep is kept; one that appeared during it
        // is dropped. Saved flags of 1, 0, 0 keep slot 0 and clear slots 1 and 2.
        for (int i = 0; i < 3; ++i)
            if (gSavedMsChanged[i] == 0) msMonClearChanged(i);
        // Slot 1 is cleared whatever its saved flag was.
        msMonClearChanged(1);
        sysRaiseNotices();
        gSuspended = 0;
        gAwake = 1;
    } else if (flags & SYS_POWER_STANDBY) {
        // As for suspending, but without adding play time.
        if (!gSuspended) {
            gSuspended = 1;
            saveMsFlags();
            gfxVolatileRelease(0);
        }
    } else if (!(flags & (SYS_POWER_BATTERY_LEVEL | SYS_POWER_BATTERY_PRESENT | SYS_POWER_BATTERY_LOW |
                          SYS_POWER_EXTERNAL)) &&
               !gFirstPowerNotice) {
        // Reached by a notice with none of the known bits, for example flags of 0, unless it is
        // the first one since start-up.
        gfxVolatileRelease(0);
    }
    gFirstPowerNotice = 0;
    // Stands outside the gSuspended checks, so the sound side is told of every such notice. The
    // tick hold set here is lifted by the completion notice.
    if (flags & SYS_POWER_SUSPENDING) {
        mp3NotifySuspend();
        sdrvSetTickHold(1);
    } else if (flags & SYS_POWER_RESUME_COMPLETE) {
        mp3NotifyResume();
        sdrvSetTickHold(0);
        gfxResumeEnd();
        rtcStampClock();
    }
    // gAwake drops at the end of the event that suspends and returns to 1 only with the completed
    // resume.
    if (gSuspended) gAwake = 0;
}

void sysOnExitRequest() {
    // While a movie plays, the request only aborts it: the main thread is not woken and the file
    // threads go on running.
    if (gMovieActive) {
        movAbort();
        return;
    }
    // Wakes the main thread in case it sleeps, so that its loop can see the exit request.
    sceKernelWakeupThread(gMainThread);
    fileKillThreads();
}

int sysIsSuspended() { return gSuspended; }
int sysIsAwake() { return gAwake; }
void sysSetMovieActive(int flag) { gMovieActive = s8(flag); }
u32 sysResumedAfterSleep() { return gResumedAfterSleep; }
int sysFirstPowerNotice() { return gFirstPowerNotice; }
SceUID sysMainThreadId() { return gMainThread; }

// ---- notices and small state

void sysRaiseNotices() {
    // The guard works as a latch: the first raise after a clear sets all four bytes to 1 and
    // closes it, and further raises do nothing until sysClearNotices opens it again. A byte that a
    // reader has reset is therefore not set twice.
    if (gNoticeGuard != 0) return;
    std::memset(gNotices, 1, sizeof gNotices);
    gNoticeGuard = 1;
}

void sysClearNotices() {
    gNoticeGuard = 0;
    std::memset(gNotices, 0, sizeof gNotices);
}

u32 sysNoticeGuard() { return gNoticeGuard; }
u8* sysNoticeBytes() { return gNotices; }

// Only the lowest bit of the index counts, so 2 reaches word 0 and 3 reaches word 1.
void sysSetSpareWord(int index, u32 value) { gSpare[index & 1] = value; }
u32 sysGetSpareWord(int index) { return gSpare[index & 1]; }
void sysSetPlayerLockFlag(u32 value) { gPlayerLock = value; }
u32 sysGetPlayerLockFlag() { return gPlayerLock; }

void sysSetCallbackState(u8 value) {
    // Byte 5 belongs to the value in byte 4 and is cleared only when that value changes; setting
    // the same value again keeps it.
    if (gCallbackState[4] != value) gCallbackState[5] = 0;
    gCallbackState[4] = value;
}
const u8* sysCallbackState() { return gCallbackState; }

// ---- kernel wrappers

SceUID knCreateSema(int max, int initial) { return sceKernelCreateSema("jx sema", 0, initial, max, nullptr); }
// The null timeout means the wait has no time limit.
int knWaitSema(SceUID sema) { return sceKernelWaitSema(sema, 1, nullptr); }
int knSignalSema(SceUID sema) { return sceKernelSignalSema(sema, 1); }
int knDeleteSema(SceUID sema) { return sceKernelDeleteSema(sema); }

int knReferSema(SceUID sema, SceKernelSemaInfo* info) {
    // The kernel expects the record's size to be filled in before the call. 56 is a 4-byte size, a
    // 32-byte name and five 4-byte fields.
    info->size = 56;
    return sceKernelReferSemaStatus(sema, info);
}

SceUID knCreateThread(const char* name, SceKernelThreadEntry entry, int stackSize, int priority) {
    // The wrapper takes the stack size before the priority, the kernel the other way round.
    return sceKernelCreateThread(name, entry, priority, stackSize, 0, nullptr);
}

SceUID knStartThread(const char* name, SceKernelThreadEntry entry, int stackSize, int priority) {
    SceUID id = knCreateThread(name, entry, stackSize, priority);
    if (id < 0) return id;
    int r = sceKernelStartThread(id, 0, nullptr);
    if (r < 0) {
        // A thread that was created but could not start is deleted, so the caller gets the error
        // and has no id to clean up.
        sceKernelDeleteThread(id);
        return r;
    }
    return id;
}

int knKillThread(SceUID thread) { return sceKernelTerminateDeleteThread(thread); }

// ---- disc drive

int umdActivate() {
    gUmd = UmdDriveRecord{};
    gUmd.callback = sceKernelCreateCallback("JX_UMD_CALLBACK", umdCallback, nullptr);
    gUmd.lastResult = sceUmdRegisterUMDCallBack(gUmd.callback);
    if (!sceUmdCheckMedium()) {
        // Repeats without a limit, so start-up stays here until a disc is inserted. The CB form of
        // the wait lets pending callbacks run meanwhile, power notices included.
        while ((gUmd.lastResult = sceUmdWaitDriveStatCB(PSP_UMD_PRESENT, 1000)) < 0) {}
    }
    gUmd.lastResult = sceUmdActivate(1, "disc0:");
    if (gUmd.lastResult < 0) return 0;
    // An activated drive is not readable at once; file access has to wait for this state.
    while ((gUmd.lastResult = sceUmdWaitDriveStatCB(PSP_UMD_READABLE, 1000)) < 0) {}
    return 1;
}

int umdDeactivate() {
    // The callback is unregistered before it is deleted, so the drive never refers to a deleted
    // one. The return value is 1 in any case; the kernel's answer is in lastResult.
    sceUmdUnRegisterUMDCallBack(gUmd.callback);
    sceKernelDeleteCallback(gUmd.callback);
    gUmd.lastResult = sceUmdDeactivate(2, "disc0:");
    return 1;
}

// Changes only when a drive callback has run, so it shows the last notice and does not query the
// drive.
int umdGetDriveState() { return gUmd.lastState; }
void umdCheckCallbacks() { sceKernelCheckCallback(); }

// ---- modules

void sysLoadAvModules() { loadModules(gAvModules); }
void sysLoadUsbModule() { loadModules(gUsbModules); }
const SysModuleEntry* sysAvModuleTable() { return gAvModules; }
const SysModuleEntry* sysUsbModuleTable() { return gUsbModules; }

void sysStartupResetForTest() {
    sysSystemResetForTest();
    titleResetForTest();
    gMainThread = 0;
    gPowerHook = nullptr;
    gExitHook = nullptr;
    gPowerCb = gExitCb = -1;
    gSuspended = 0;
    gAwake = 1;
    gFirstPowerNotice = 0;
    gMovieActive = 0;
    gResumedAfterSleep = 0;
    std::memset(gSavedMsChanged, 0, sizeof gSavedMsChanged);
    std::memset(gNotices, 0, sizeof gNotices);
    // Back to the closed guard of the load state: notices stay blocked until they are cleared
    // once.
    gNoticeGuard = 1;
    gSpare[0] = gSpare[1] = 0;
    gPlayerLock = 0;
    std::memset(gCallbackState, 0, sizeof gCallbackState);
    gUmd = UmdDriveRecord{};
    gFrameLimit = 0;
    gHostFrameHook = nullptr;
    gHostStartHook = nullptr;
    // Only the results are reset; names, kinds and ids are the tables' fixed content.
    for (auto* e = gAvModules; e->name; ++e) e->result = 0;
    for (auto* e = gUsbModules; e->name; ++e) e->result = 0;
}
