/*
 * Runs the install dialog as a state machine that the caller drives. InitStart sets INIT, the
 * first GetStatus report moves it to VISIBLE, and only then does Update work: its first call plans
 * the copies, and each call moves at most one chunk. Success or failure both end in finish, which
 * stores the result in the caller's parameters and sets QUIT. ShutdownStart then sets FINISHED,
 * and one more GetStatus report returns it to NONE, ready for another install. All of it lives in
 * gS, without a lock.
 */
#include "console/utility_install.h"

#include "console/io.h"
#include "console/log.h"
#include "console/memory.h"
#include "console/utility.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kSourceFolder = "disc0:/PSP_GAME/USRDIR/";
constexpr u32 kChunk = 16384;
constexpr u64 kClusterBytes = 32768;

struct Job {
    std::string src, dst, tmp;
    u64 size = 0;
};

struct State {
    int status = PSP_UTILITY_DIALOG_NONE;
    // The caller's own record, not a copy: it must stay valid until ShutdownStart, because finish
    // writes the result into it.
    SceUtilityGameDataInstallParam* params = nullptr;
    std::vector<Job> jobs;
    size_t current = 0;
    int srcFd = -1, dstFd = -1;
    u64 done = 0, total = 0;
    bool started = false;
    bool customSources = false;
    std::vector<std::string> sources;
    std::function<void(u64, u64)> hook;
    std::vector<u8> buffer;
};
State gS;

// "data.cpk" becomes "data.DNS". Names shorter than three characters are kept as they are.
std::string installedName(const std::string& name) {
    return name.size() >= 3 ? name.substr(0, name.size() - 3) + "DNS" : name;
}

void closeFiles() {
    if (gS.srcFd >= 0) sceIoClose(gS.srcFd);
    if (gS.dstFd >= 0) sceIoClose(gS.dstFd);
    gS.srcFd = gS.dstFd = -1;
}

// The files are closed before the temporary one is removed. The index check matters when planning
// fails before any job exists; on success nothing is removed, as each temporary file has already
// been renamed.
void finish(s32 result) {
    closeFiles();
    if (result != 0 && gS.current < gS.jobs.size()) sceIoRemove(gS.jobs[gS.current].tmp.c_str());
    if (gS.params) gS.params->base.result = result;
    logf("install: %s (result 0x%x)", result == 0 ? "complete" : "stopped", unsigned(result));
    gS.status = PSP_UTILITY_DIALOG_QUIT;
}

std::vector<std::string> defaultSources() {
    std::vector<std::string> names;
    SceUID d = sceIoDopen(kSourceFolder);
    // An unreadable folder gives an empty list, which start() turns into
    // SCE_UTILITY_INSTALL_ERROR_NO_DATA.
    if (d < 0) return names;
    SceIoDirent e;
    std::memset(&e, 0, sizeof e);
    while (sceIoDread(d, &e) > 0) {
        std::string n = e.d_name;
        // The length test drops a file named just ".cpk", and the comparison is case-sensitive.
        if ((e.d_stat.st_mode & FIO_S_IFREG) && n.size() > 4 && n.compare(n.size() - 4, 4, ".cpk") == 0 && n != "OVER.cpk")
            names.push_back(n);
        std::memset(&e, 0, sizeof e);
    }
    sceIoDclose(d);
    return names;
}

// Plans the copies and checks the card; 0 or the result to stop with.
s32 start() {
    const auto* p = gS.params;
    // One byte longer than the 13- and 20-byte fields, so a name that fills its field without a
    // terminator still ends in a zero here.
    char game[14] = {}, data[21] = {};
    std::memcpy(game, p->gameName, sizeof p->gameName);
    std::memcpy(data, p->dataName, sizeof p->dataName);
    // Slashes and ".." are refused so that the two joined names form a single folder directly
    // under SAVEDATA. The data name may be empty, the game name may not.
    if (!game[0] || std::strchr(game, '/') || std::strchr(data, '/') || std::strstr(game, "..") || std::strstr(data, ".."))
        return SCE_UTILITY_ERROR_INVALID_ARG;
    const std::string folder = std::string("ms0:/PSP/SAVEDATA/") + game + data;
    for (const std::string& n : gS.customSources ? gS.sources : defaultSources()) {
        Job j;
        j.src = kSourceFolder + n;
        j.dst = folder + "/" + installedName(n);
        j.tmp = folder + "/" + installedName(n).substr(0, installedName(n).size() - 3) + "TMP";
        SceIoStat st;
        if (sceIoGetstat(j.src.c_str(), &st) < 0) {
            logf("install: %s cannot be read", j.src.c_str());
            return SCE_UTILITY_INSTALL_ERROR_READ;
        }
        j.size = u64(st.st_size);
        gS.total += j.size;
        gS.jobs.push_back(j);
    }
    if (gS.jobs.empty()) return SCE_UTILITY_INSTALL_ERROR_NO_DATA;
    // Room for every copy, counted in whole clusters.
    auto* space = static_cast<SceIoFreeSpace*>(mem::staticAlloc(sizeof(SceIoFreeSpace), 16));
    // The control receives the 32-bit console address of the record to fill, which is why the
    // record is allocated in console memory and not on the host stack.
    u32 addr = mem::addrOf(space);
    if (sceIoDevctl("ms0:", IO_DEVCTL_MS_FREE_SPACE, &addr, 4, nullptr, 0) < 0) return SCE_UTILITY_INSTALL_ERROR_WRITE;
    u64 need = 0;
    // Rounded up for each file, since files do not share clusters: 40000 bytes need (40000 +
    // 32767) / 32768 = 2. Rounding the total instead would ask for too little room when there are
    // many small files.
    for (const Job& j : gS.jobs) need += (j.size + kClusterBytes - 1) / kClusterBytes;
    if (u64(space->freeClusters) < need) {
        logf("install: %llu clusters needed, %u free", static_cast<unsigned long long>(need), space->freeClusters);
        return SCE_UTILITY_INSTALL_ERROR_NO_SPACE;
    }
    sceIoMkdir("ms0:/PSP", 0777);
    sceIoMkdir("ms0:/PSP/SAVEDATA", 0777);
    // Only this result is checked, because a missing parent folder would make it fail too. A
    // folder that already exists is accepted, so installing again works.
    int r = sceIoMkdir(folder.c_str(), 0777);
    if (r < 0 && r != SCE_ERROR_ERRNO_EEXIST) return SCE_UTILITY_INSTALL_ERROR_WRITE;
    logf("install: %zu files, %llu bytes into %s", gS.jobs.size(), static_cast<unsigned long long>(gS.total), folder.c_str());
    return 0;
}

// One chunk of the current file; 0 to go on, 1 when everything is copied, or a
// negative result.
s32 step() {
    if (gS.current >= gS.jobs.size()) return 1;
    Job& j = gS.jobs[gS.current];
    // A closed source marks the start of a job. Both files then stay open from one Update to the
    // next until the job ends or finish closes them.
    if (gS.srcFd < 0) {
        gS.srcFd = sceIoOpen(j.src.c_str(), PSP_O_RDONLY, 0);
        if (gS.srcFd < 0) return SCE_UTILITY_INSTALL_ERROR_READ;
        gS.dstFd = sceIoOpen(j.tmp.c_str(), PSP_O_WRONLY | PSP_O_CREAT | PSP_O_TRUNC, 0777);
        if (gS.dstFd < 0) return SCE_UTILITY_INSTALL_ERROR_WRITE;
    }
    gS.buffer.resize(kChunk);
    int n = sceIoRead(gS.srcFd, gS.buffer.data(), kChunk);
    if (n < 0) return SCE_UTILITY_INSTALL_ERROR_READ;
    if (n > 0) {
        // A short write counts as a failure, so a card that fills up midway stops the install.
        if (sceIoWrite(gS.dstFd, gS.buffer.data(), SceSize(n)) != n) return SCE_UTILITY_INSTALL_ERROR_WRITE;
        gS.done += u64(n);
        if (gS.hook) gS.hook(gS.done, gS.total);
        // The end of a file is seen only by a read of 0 bytes. A 16384-byte file therefore takes
        // two steps, one to copy and one to rename.
        return 0;
    }
    // The whole file is there: only now does it take its installed name.
    closeFiles();
    SceIoStat st;
    if (sceIoGetstat(j.tmp.c_str(), &st) < 0) return SCE_UTILITY_INSTALL_ERROR_WRITE;
    if (u64(st.st_size) != j.size) return SCE_UTILITY_INSTALL_ERROR_READ;  // the disc file ended early
    // Clears the way for the rename when an earlier install left a file under this name.
    sceIoRemove(j.dst.c_str());
    if (sceIoRename(j.tmp.c_str(), j.dst.c_str()) < 0) return SCE_UTILITY_INSTALL_ERROR_WRITE;
    logf("install: %s (%d%%)", j.dst.c_str(), utility::installProgress());
    ++gS.current;
    return gS.current >= gS.jobs.size() ? 1 : 0;
}

}  // namespace

int sceUtilityGameDataInstallInitStart(SceUtilityGameDataInstallParam* params) {
    if (gS.status != PSP_UTILITY_DIALOG_NONE) return SCE_UTILITY_ERROR_BUSY;
    if (!params || params->base.size != sizeof(SceUtilityGameDataInstallParam)) return SCE_UTILITY_ERROR_INVALID_ARG;
    // The hook and the source list are set before the dialog starts, so they must outlive the
    // reset that clears the last run's jobs and counters.
    auto hook = gS.hook;
    auto sources = gS.sources;
    bool custom = gS.customSources;
    gS = State{};
    gS.hook = hook;
    gS.sources = sources;
    gS.customSources = custom;
    gS.params = params;
    gS.status = PSP_UTILITY_DIALOG_INIT;
    return 0;
}

int sceUtilityGameDataInstallGetStatus() { return utilityDialogReportStatus(gS.status); }

int sceUtilityGameDataInstallUpdate(int) {
    if (gS.status != PSP_UTILITY_DIALOG_VISIBLE) return SCE_UTILITY_ERROR_WRONG_STATE;
    if (!gS.started) {
        gS.started = true;
        // A failed plan or copy does not show in Update's return value, which stays 0; the caller
        // finds it in base.result once the status is QUIT.
        if (s32 r = start()) {
            finish(r);
            return 0;
        }
    }
    s32 r = step();
    if (r != 0) finish(r > 0 ? 0 : r);
    return 0;
}

int sceUtilityGameDataInstallShutdownStart() {
    if (gS.status != PSP_UTILITY_DIALOG_QUIT) return SCE_UTILITY_ERROR_WRONG_STATE;
    gS.status = PSP_UTILITY_DIALOG_FINISHED;
    gS.params = nullptr;
    return 0;
}

namespace utility {

void setInstallSources(const std::vector<std::string>& names) {
    gS.sources = names;
    // Set even for an empty list, which then means "nothing to install" and not the default
    // sources.
    gS.customSources = true;
}
void clearInstallSources() {
    gS.sources.clear();
    gS.customSources = false;
}
void setInstallChunkHook(std::function<void(u64, u64)> hook) { gS.hook = std::move(hook); }
// Multiplies before dividing to keep the fraction: 16384 of 49152 bytes gives 33. The total is 0
// until planning has run, and the test avoids dividing by it.
int installProgress() { return gS.total ? int(gS.done * 100 / gS.total) : 0; }
void resetInstall() {
    // Must come before the reset, which would overwrite the descriptors and leave the files open.
    closeFiles();
    gS = State{};
}

}  // namespace utility
