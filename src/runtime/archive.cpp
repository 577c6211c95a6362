/*
 * Binds CPK archives to numbered slots through the file-system kit and serves sizes and loads from
 * them. One static object holds the slots with their binders, the loader slots and the single
 * pending bind request. arcInit has to come first, as it sets up the kit, the disc root and the
 * table buffers. arcBindStartup then blocks until its archives are bound, while
 * arcBindLanguageArchive starts a bind that arcBindPoll finishes on later calls. A load needs an
 * open loader slot and finds its binder by category, which is the slot number.
 */
#include "runtime/archive.h"

#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "kits/fskit/fskit.h"
#include "kits/streamkit/volumes.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "console/display.h"
#include "console/power.h"
#include "runtime/settings.h"
#include "runtime/system.h"
#include "console/io.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A zero count or a null name means the row has no archive of that kind, and the bind functions
// skip it. Language 6 uses row 7, for example: no sound archive, and KTEXT.cpk for text.
const ArcEntry kTable[kArcRows][2] = {
    {{583, "0SOUND.cpk"}, {9128, "0TEXT.cpk"}},
    {{7203, "ESOUND.cpk"}, {663, "ETEXT.cpk"}},
    {{6849, "FSOUND.cpk"}, {663, "FTEXT.cpk"}},
    {{7084, "GSOUND.cpk"}, {663, "GTEXT.cpk"}},
    {{6595, "ISOUND.cpk"}, {663, "ITEXT.cpk"}},
    {{6716, "SSOUND.cpk"}, {663, "STEXT.cpk"}},
    {{23483, "JSOUND.cpk"}, {663, "JTEXT.cpk"}},
    {{0, nullptr}, {663, "KTEXT.cpk"}},
    {{0, nullptr}, {663, "CTEXT.cpk"}},
    {{0, nullptr}, {663, "UTEXT.cpk"}},
    {{0, nullptr}, {0, nullptr}},
    {{6482, "QSOUND.cpk"}, {663, "QTEXT.cpk"}},
    {{6814, "MSOUND.cpk"}, {663, "MTEXT.cpk"}},
    {{0, nullptr}, {663, "RTEXT.cpk"}},
    {{6322, "HSOUND.cpk"}, {663, "HTEXT.cpk"}},
    {{0, nullptr}, {663, "TTEXT.cpk"}},
    {{0, nullptr}, {663, "NTEXT.cpk"}},
    {{6321, "BSOUND.cpk"}, {663, "BTEXT.cpk"}},
    {{0, nullptr}, {663, "VTEXT.cpk"}},
    {{0, nullptr}, {1, "ZTEXT.cpk"}},
};
// Static because arcEntry returns a reference to it when an index is out of range.
const ArcEntry kNoEntry = {0, nullptr};

// The stream kit's names go by slot, not by the archive bound there: slot 2 is ESOUND whichever
// language it holds.
const char* const kVolumeNames[kArcBinderSlots] = {"0SOUND", "BSOUND", "ESOUND", "FSOUND", "GSOUND", "HSOUND"};
// Bytes of table buffer for slots 0 to 4; slot 5 gets no buffer.
constexpr u32 kDefaultBufferSizes[5] = {10240, 0xF800, 0x24000, 7168, 5120};
const u32 kFsConfig[kFsCfgWords] = {0, 6, 6, 0, 2, 0, 6, 10, 256};
constexpr HeapId kKitHeap = 1;
constexpr HeapId kTableHeap = 24;
constexpr int kPowerSlot = 1;

struct State {
    ArcSlot slots[kArcBinderSlots];
    ArcLoaderSlot loaders[kArcLoaderSlots];
    // One request serves all slots, so a started bind has to be polled to its end before the next
    // one begins.
    ArcBindRequest request;
    u32 bufferSizes[5];
    char installFolder[64];
    u8 installed;
    // Set by arcFrameStep when an installed copy is lost, and cleared by arcInit.
    u8 errorLatch;
    void* work;
    SceUID powerCb;
    char errorText[kFsErrorTextSize];
};

State gArc = [] {
    State s{};
    std::memcpy(s.bufferSizes, kDefaultBufferSizes, sizeof s.bufferSizes);
    return s;
}();

// Copies the text, cut to the array's size, so that the log lines after a failed bind can still
// quote it.
void onKitError(void*, const char* text) { std::snprintf(gArc.errorText, sizeof gArc.errorText, "%s", text ? text : ""); }
void* kitAlloc(void*, u32 size) { return memAlloc(kKitHeap, size); }
void kitFree(void*, void* p) { memFree(p); }

bool validSlot(int slot) { return slot >= 0 && slot < kArcBinderSlots; }

// The old entry goes first, so a second call for the same slot replaces the volume. That happens
// when bindAndWait waits again for an installed copy that arcBind has already waited for.
void registerVolume(int slot) {
    streamRemoveVolume(kVolumeNames[slot]);
    streamAddVolume(kVolumeNames[slot], gArc.slots[slot].binder);
}

// Removes the volume, unbinds and destroys the slot's binder.
void releaseBinder(int slot) {
    ArcSlot& s = gArc.slots[slot];
    // A slot without a binder is left alone, so the failure paths can call this without knowing
    // how far the bind got.
    if (!s.binder) return;
    // The volume refers to the binder and the bind lives in it, so both go before the binder is
    // destroyed.
    streamRemoveVolume(kVolumeNames[slot]);
    if (s.bind) fsUnbind(s.bind);
    fsBinderDestroy(s.binder);
    s.binder = 0;
    s.bind = 0;
}

void freeRequestPath() {
    if (gArc.request.path) memFree(mem::ptr<void>(gArc.request.path));
    gArc.request.path = 0;
}

// Waits for the slot's bind: a vertical blank with callbacks, a server step and a
// status read each time. True when complete (the volume is then registered);
// false when the bind ended in the error state or there is none.
bool waitBind(int slot) {
    for (;;) {
        ArcSlot& s = gArc.slots[slot];
        if (!s.bind) return false;
        sceDisplayWaitVblankStartCB();
        fsServer();
        int st = fsBindStatus(s.bind);
        if (st == kFsStatusComplete) {
            registerVolume(slot);
            return true;
        }
        if (st != kFsStatusBusy) return false;
    }
}

// Binding one archive into a slot. False when not even the disc bind could start.
bool arcBind(int slot, const char* name, u32 files) {
    ArcSlot& s = gArc.slots[slot];
    char nameCopy[sizeof s.name];
    std::snprintf(nameCopy, sizeof nameCopy, "%s", name);  // name may be the slot's own
    fsClearLastError();
    releaseBinder(slot);
    std::memcpy(s.name, nameCopy, sizeof s.name);
    char path[256], installedPath[256];
    std::snprintf(path, sizeof path, "%s%s", s.root, s.name);
    std::snprintf(installedPath, sizeof installedPath, "%s%s", gArc.installFolder, s.name);
    // The installed copy has DNS in place of the last three characters, so 0TEXT.cpk becomes
    // 0TEXT.DNS in the install folder. The length checks keep the write inside the file name.
    if (std::size_t n = std::strlen(installedPath); n >= 3 && std::strlen(s.name) >= 3) std::memcpy(installedPath + n - 3, "DNS", 3);

    freeRequestPath();
    ArcBindRequest& r = gArc.request;
    r.reserved0 = 0;
    r.reserved1 = 0;
    r.slot = slot;
    r.files = files;
    const u32 len = u32(std::strlen(path)) + 1;
    // Without memory the request's path stays 0 and the bind goes on, since the calls below use
    // the local path.
    if (void* copy = memAllocAny(len)) {
        std::memcpy(copy, path, len);
        r.path = mem::addrOf(copy);
    }
    // Any state but 0 makes arcBindPoll look at the slot, so the early exits below put it back to
    // 0.
    r.state = 1;

    s.binder = fsBinderCreate();
    if (!s.binder) {
        logf("arc: no binder for %s", path);
        freeRequestPath();
        r.state = 0;
        return false;
    }
    void* table = mem::ptr<void>(s.tableBuffer);
    // Slots 0 to 3 can come from the installed copy; the overlay archive in slot 4 goes straight
    // to the disc.
    if (gArc.installed && slot <= 3) {
        s.installed = 1;
        s.bind = fsBindCpk(s.binder, installedPath, table, s.tableSize);
        if (waitBind(slot) && fsBindIsOpen(s.bind)) {
            r.state = 3;
            return true;
        }
        // The code has to be read before releaseBinder clears the bind. Zero or less is stored as
        // 1, so that the failure stays visible in the last error even when the disc copy then
        // binds; arcSetInstalled relies on that.
        int code = fsBindErrorCode(s.bind);
        fsSetLastError(code > 0 ? code : 1);
        logf("arc: installed copy %s not usable (error %d); binding the disc copy", installedPath, fsLastError());
        releaseBinder(slot);
        s.binder = fsBinderCreate();
        if (!s.binder) {
            s.installed = 0;
            freeRequestPath();
            r.state = 0;
            return false;
        }
    }
    s.installed = 0;
    s.bind = fsBindCpk(s.binder, path, table, s.tableSize);
    r.state = 3;
    return s.bind != 0;
}

// The wait at start-up and in the rebinds. A bind in the error state ends the
// wait with the slot left empty, so the loader finds no binder for it.
bool bindAndWait(int slot, const char* name, u32 files) {
    bool ok = arcBind(slot, name, files) && waitBind(slot);
    if (!ok) {
        // The bind's own code is used when no error is recorded yet, so an earlier failure of the
        // installed copy is not overwritten. It is read before the slot is released.
        int code = fsBindErrorCode(gArc.slots[slot].bind);
        if (!fsLastError()) fsSetLastError(code > 0 ? code : 1);
        logf("arc: %s%s could not be bound: %s", gArc.slots[slot].root, name, gArc.errorText);
        releaseBinder(slot);
    }
    freeRequestPath();
    gArc.request.state = 0;
    return ok;
}

// Codes 1 to 3 are their own class; anything else, such as 5, gives 0, which the callers take as
// no class.
int classOf(int code) { return code >= 1 && code <= 3 ? code : 0; }

// Categories 0 to 4 are slot numbers as they stand; slot 5 cannot be reached by category.
int slotOfCategory(int category) { return category >= 0 && category <= kArcOverlaySlot ? category : -1; }

ArcLoaderSlot* loaderSlot(int slot) { return slot >= 0 && slot < kArcLoaderSlots && gArc.loaders[slot].inUse ? &gArc.loaders[slot] : nullptr; }

// Rounds up: 2048 bytes are 1 sector and 2049 are 2. Zero and negative sizes give 0.
u32 toSectors(s64 bytes) { return bytes <= 0 ? 0 : u32((u64(bytes) + kArcSector - 1) / kArcSector); }

}  // namespace

const ArcEntry& arcEntry(int row, int kind) {
    if (row < 0 || row >= kArcRows || kind < 0 || kind > 1) return kNoEntry;
    return kTable[row][kind];
}

// Changes the number alone. arcInit allocates the buffers from it, so a new size has to be set
// before that.
void arcSetBufferSize(int slot, u32 size) {
    if (slot >= 0 && slot < 5) gArc.bufferSizes[slot] = size;
}

void arcInit() {
    gArc.errorLatch = 0;
    for (auto& l : gArc.loaders) l = ArcLoaderSlot{};
    gArc.request = ArcBindRequest{};
    gArc.errorText[0] = 0;
    // Registered before fsInit, so a text the kit reports during its set-up is kept as well.
    fsSetErrorCallback(onKitError, nullptr);

    s32 workSize = fsWorkSize(kFsConfig);
    gArc.work = workSize > 0 ? memAllocAny(u32(workSize)) : nullptr;
    if (!gArc.work || fsInit(kFsConfig, gArc.work, u32(workSize)) != 0) {
        logf("arc: the file system could not be set up (work area of %d bytes)", workSize);
        if (gArc.work) memFree(gArc.work);
        gArc.work = nullptr;
        return;
    }
    fsSetHeapCallbacks(kitAlloc, kitFree, nullptr);
    gArc.powerCb = fsCreatePowerCallback();
    if (gArc.powerCb > 0) scePowerRegisterCallback(kPowerSlot, gArc.powerCb);

    for (int i = 0; i < kArcBinderSlots; ++i) {
        ArcSlot& s = gArc.slots[i];
        s = ArcSlot{};
        std::snprintf(s.root, sizeof s.root, "%s", kArcDiscRoot);
        if (i < 5) {
            s.tableSize = gArc.bufferSizes[i];
            void* buf = memAlloc(kTableHeap, s.tableSize);
            if (!buf) logf("arc: no table buffer of %u bytes for slot %d", s.tableSize, i);
            s.tableBuffer = buf ? mem::addrOf(buf) : 0;
            // Keeps the pair that goes to fsBindCpk consistent: no buffer, no length.
            if (!buf) s.tableSize = 0;
        }
    }
}

void arcLibInit() { streamSetFileDevice("CRIFS", "CRI FS/PSP glue for ADX"); }

// Start-up needs every archive it binds: without one the modes find nothing to
// load, so the program stops and says which one.
void bindNeeded(int slot, const char* name, u32 files) {
    if (bindAndWait(slot, name, files)) return;
    char path[sizeof ArcSlot::root + sizeof ArcSlot::name + 1];
    std::snprintf(path, sizeof path, "%s%s", gArc.slots[slot].root, name);
    const std::string host = io::hostPath(path);
    sysFatal("the archive %s%s%s%s cannot be bound: %s", path, host.empty() ? "" : " (", host.c_str(),
             host.empty() ? "" : ")", gArc.errorText[0] ? gArc.errorText : "no file system");
}

void arcBindStartup() {
    fileInit(6);
    // arcBind builds the installed path from this folder, so it has to be filled in before the
    // first bind.
    std::snprintf(gArc.installFolder, sizeof gArc.installFolder, "%s%s/", kArcCardRoot, kArcInstallFolder);
    // The common archives take slots 0 and 1, the language's take 2 and 3. A sound setting of 2
    // gives row 3, so GSOUND.cpk goes to slot 2. An empty table entry leaves its slot unbound and
    // is not an error.
    for (int kind = 0; kind < 2; ++kind) {
        const ArcEntry& common = arcEntry(0, kind);
        if (common.files && common.name) bindNeeded(kind, common.name, common.files);
        const ArcEntry& lang = arcEntry(int(cfgGet(kind)) + 1, kind);
        if (lang.files && lang.name) bindNeeded(2 + kind, lang.name, lang.files);
    }
    bindNeeded(kArcOverlaySlot, kArcOverlayArchive, kArcOverlayFiles);
}

// Returns 0 when the table has no such archive and 1 otherwise, even if the bind could not start.
// In that case the request is idle again and the next arcBindPoll reports the end at once.
int arcBindLanguageArchive(int, int row, int kind) {
    const ArcEntry& e = arcEntry(row, kind);
    if (!e.files || !e.name) return 0;
    const int slot = row == 0 ? kind : 2 + kind;
    if (!arcBind(slot, e.name, e.files)) {
        logf("arc: %s could not be bound: %s", e.name, gArc.errorText);
        releaseBinder(slot);
        freeRequestPath();
        gArc.request.state = 0;
    }
    return 1;
}

// Returns 0 while the bind is busy and 1 when there is nothing left to wait for, which includes a
// failure; the slot's binder is then 0. It neither waits nor steps the kit, so arcFrameStep has to
// run between polls.
int arcBindPoll() {
    ArcBindRequest& r = gArc.request;
    if (r.state == 0) return 1;
    if (!validSlot(r.slot)) {
        r.state = 0;
        return 1;
    }
    ArcSlot& s = gArc.slots[r.slot];
    // A slot without a bind counts as failed and is released below.
    int st = s.bind ? fsBindStatus(s.bind) : kFsStatusError;
    if (st == kFsStatusBusy) return 0;
    if (st == kFsStatusComplete) {
        registerVolume(r.slot);
    } else {
        logf("arc: %s%s could not be bound: %s", s.root, s.name, gArc.errorText);
        releaseBinder(r.slot);
    }
    freeRequestPath();
    r.state = 0;
    return 1;
}

// Switches between installed and disc copies by binding the occupied slots again. Returns 0 when
// nothing changed or nothing failed; otherwise the class of the first slot that failed, with the
// mode set back to 0.
int arcSetInstalled(int mode) {
    const u8 m = mode ? 1 : 0;
    if (m == gArc.installed) return 0;
    gArc.installed = m;
    auto rebindAll = [](bool marked[kArcBinderSlots]) {
        for (int i = 0; i < kArcBinderSlots; ++i) {
            // releaseBinder zeroes the binder, so the marks are the record of which slots to bind
            // again. The slot's name survives the release and serves the second loop.
            marked[i] = gArc.slots[i].binder != 0;
            if (!marked[i]) continue;
            gArc.slots[i].errorClass = 0;
            releaseBinder(i);
        }
        for (int i = 0; i < kArcBinderSlots; ++i) {
            if (!marked[i]) continue;
            bindAndWait(i, gArc.slots[i].name, 0);
            // arcBind clears the last error when it starts, so this one belongs to slot i. It can
            // be set although the slot works, when the installed copy failed and the disc copy
            // took its place.
            gArc.slots[i].errorClass = u32(classOf(fsLastError()));
        }
    };
    bool marked[kArcBinderSlots];
    rebindAll(marked);
    int cls = 0;
    for (int i = 0; i < kArcBinderSlots && !cls; ++i)
        if (marked[i]) cls = int(gArc.slots[i].errorClass);
    if (cls) {
        gArc.installed = 0;
        // One failure drops the installed mode for all slots. Those that did bind an installed
        // copy are bound again from the disc, so the two sources do not mix; when there are none,
        // the second round is not needed.
        bool anyInstalled = false;
        for (const ArcSlot& s : gArc.slots) anyInstalled |= s.installed != 0;
        if (anyInstalled) {
            bool again[kArcBinderSlots];
            rebindAll(again);
        }
    }
    return cls;
}

int arcInstalledError() {
    for (const ArcSlot& s : gArc.slots) {
        if (!s.installed || !s.bind) continue;
        if (fsBindIsOpen(s.bind)) continue;
        int code = fsBindErrorCode(s.bind);
        // A bind that is no longer open but has no positive code counts as class 1.
        return classOf(code > 0 ? code : 1);
    }
    return 0;
}

void arcStopIo() { fsStopIo(); }
void arcResumeIo() { fsResumeIo(); }

const char* arcVolumeName(int slot) { return validSlot(slot) ? kVolumeNames[slot] : ""; }

void arcFrameService() {
    // PSP callbacks run when their thread waits with callbacks or checks for them, so this gives
    // the power callback its turn.
    sceKernelCheckCallback();
    fileFrameService();
}

void arcFrameStep() {
    fsServer();
    // The check waits until no load is under way, and the latch stops it after the first loss.
    if (gArc.errorLatch || !fileAllDone()) return;
    for (const ArcSlot& s : gArc.slots) {
        if (!s.installed || !s.bind || fsBindIsOpen(s.bind)) continue;
        int code = fsBindErrorCode(s.bind);
        int cls = classOf(code > 0 ? code : 1);
        // Without a class the latch stays clear, so the check runs again on the next step.
        if (!cls) return;
        logf("arc: installed copy %s is gone (class %d)", s.name, cls);
        // Disc binds get the error too, so every bound slot reports the same class.
        for (const ArcSlot& t : gArc.slots)
            if (t.bind) fsBindSetError(t.bind, cls);
        gArc.errorLatch = 1;
        return;
    }
}

// Binders and loaders are released while the kit still runs, then the volumes are closed and the
// kit is finished. The work area goes last because the kit uses it until fsFinish.
void arcShutdown() {
    for (int i = 0; i < kArcBinderSlots; ++i) {
        gArc.slots[i].errorClass = 0;
        releaseBinder(i);
    }
    for (auto& l : gArc.loaders) {
        if (l.inUse) fsLoaderDestroy(l.loader);
        l = ArcLoaderSlot{};
    }
    if (gArc.powerCb > 0) {
        scePowerUnregisterCallback(kPowerSlot);
        sceKernelDeleteCallback(gArc.powerCb);
    }
    gArc.powerCb = 0;
    streamCloseVolumes();
    fsFinish();
    freeRequestPath();
    gArc.request.state = 0;
    if (gArc.work) memFree(gArc.work);
    gArc.work = nullptr;
}

void arcShutdownAll() { fileShutdown(); }

// Returns the index of the first free slot, or -1 when none is free or the kit gives no loader.
int arcLoaderOpen() {
    for (int i = 0; i < kArcLoaderSlots; ++i) {
        ArcLoaderSlot& l = gArc.loaders[i];
        if (l.inUse) continue;
        l.loader = fsLoaderCreate();
        if (!l.loader) return -1;
        l.inUse = 1;
        // One open installed bind is enough to set the larger read unit, whichever archive this
        // loader will read from.
        if (gArc.installed)
            for (const ArcSlot& s : gArc.slots)
                if (s.installed && s.bind && fsBindIsOpen(s.bind)) {
                    fsLoaderSetReadUnit(l.loader, kArcReadUnitInstalled);
                    break;
                }
        return i;
    }
    return -1;
}

void arcLoaderClose(int slot) {
    if (ArcLoaderSlot* l = loaderSlot(slot)) {
        fsLoaderDestroy(l->loader);
        *l = ArcLoaderSlot{};
    }
}

// 0 stands for a category out of range, an empty slot and a size of zero or less alike.
u32 arcSizeById(int category, u32 id) {
    int slot = slotOfCategory(category);
    if (slot < 0 || !gArc.slots[slot].binder) return 0;
    return toSectors(fsFileSizeById(gArc.slots[slot].binder, id));
}

u32 arcSizeByPath(const char* path) { return toSectors(fsFileSize(0, path)); }

// The read length is given in whole sectors, so the buffer must hold them in full: 3 sectors need
// 6144 bytes even if the member is shorter.
int arcLoadById(int slot, int category, u32 id, u32 sectors, void* buffer) {
    ArcLoaderSlot* l = loaderSlot(slot);
    int s = slotOfCategory(category);
    if (!l || fsLoadById(l->loader, s >= 0 ? gArc.slots[s].binder : 0, id, 0, sectors * kArcSector, buffer) != 0) {
        logf("arc: load of member %u of category %d refused", id, category);
        return -1;
    }
    return 0;
}

int arcLoadByPath(int slot, const char* path, u32 sectors, void* buffer) {
    ArcLoaderSlot* l = loaderSlot(slot);
    if (!l || fsLoad(l->loader, 0, path, 0, sectors * kArcSector, buffer) != 0) {
        logf("arc: load of %s refused", path ? path : "");
        return -1;
    }
    return 0;
}

// A slot that is not open reports an error, which ends a caller's wait for it.
int arcLoaderStatus(int slot) {
    ArcLoaderSlot* l = loaderSlot(slot);
    return l ? fsLoaderStatus(l->loader) : kFsStatusError;
}

bool arcLoaderMayRetry(int slot) {
    ArcLoaderSlot* l = loaderSlot(slot);
    return l && fsLoaderErrorCode(l->loader) == kFsErrRead;
}

// Index 130 gives 130 & 127 = 2, the same binder as index 2.
s32 arcBinderOf(int index) {
    int slot = index & 127;
    return validSlot(slot) ? gArc.slots[slot].binder : 0;
}

u8 arcAltFlag() { return 0; }

const ArcSlot& arcSlot(int slot) { return gArc.slots[validSlot(slot) ? slot : 0]; }
int arcInstalledMode() { return gArc.installed; }
int arcErrorLatch() { return gArc.errorLatch; }
const char* arcErrorText() { return gArc.errorText; }
const char* arcInstalledFolder() { return gArc.installFolder; }
