/*
 * Keeps the memory stick's change flags and busy words, and wraps the sceIo calls with checks on
 * path, handle and buffer. msMonCallback raises three change flags together, and each can be
 * polled and cleared without disturbing the other two. The file functions hold no handle
 * themselves: the caller keeps what an open returns, passes it on and closes it.
 */
#include "runtime/ms_monitor.h"

#include "console/io.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "runtime/heap.h"
#include "runtime/platform.h"

#include <cstdio>
#include <cstring>

namespace {

s32 gChanged[3] = {};
s32 gBusy = 0;
s16 gBusyPair[2] = {};
s32 gExternalBusy = 0;
s32 gLastDirRead = 0;

bool onCard(const char* path) { return path && std::strncmp(path, "ms0:", 4) == 0; }

}  // namespace

void msMonStartup() {
    msMonInit();
    // Spins until port 2 and then port 3 answers 1; start-up does not go on before both have.
    while (pltMcPortCheck(2) != 1) {}
    while (pltMcPortCheck(3) != 1) {}
}
void msMonInit() {
    // Results are not looked at: without a card service the flags just stay clear.
    SceUID cb = sceKernelCreateCallback("memory stick", msMonCallback, nullptr);
    sceIoDevctl("fatms0:", IO_DEVCTL_MS_REGISTER_CALLBACK, &cb, 4, nullptr, 0);
    // Cleared after registering, so the flags start at 0 whatever they held before.
    gChanged[0] = gChanged[1] = gChanged[2] = 0;
}
// The system runs this only while the thread that registered it waits in a call that handles
// callbacks.
int msMonCallback(int, int notification, void*) {
    if (notification & 2) gChanged[0] = gChanged[1] = gChanged[2] = 1;
    return 0;
}
void msMonFrame() {}
// The cast turns a negative index into a huge one, so one comparison covers both ends.
int msMonGetChanged(int i) { return u32(i) < 3 ? gChanged[i] : 0; }
void msMonClearChanged(int i) {
    if (u32(i) < 3) gChanged[i] = 0;
}
void msMonSetBusy(s32 value) { gBusy = value; }
// 0x00020001 is kept as low half 1 and high half 2.
void msMonSetBusyPair(u32 value) {
    gBusyPair[0] = s16(value & 0xffff);
    gBusyPair[1] = s16(value >> 16);
}
// The first word counts as busy only at exactly 1, the external one at any non-zero value.
int msMonIsBusy() { return gBusy == 1 || gExternalBusy != 0 ? 1 : 0; }
void msMonSetExternalBusy(s32 value) { gExternalBusy = value; }
s16 msMonBusyPair(int half) { return gBusyPair[half ? 1 : 0]; }

int msCheckFreeSpace() {
    // The device writes the record at a console address.
    auto* space = static_cast<SceIoFreeSpace*>(memCallocAny(1, sizeof(SceIoFreeSpace)));
    if (!space) return SCE_ERROR_ERRNO_ENOMEM;
    u32 addr = mem::addrOf(space);
    // The argument is a 4-byte variable holding the record's address, not the record itself.
    int r = sceIoDevctl("ms0:", IO_DEVCTL_MS_FREE_SPACE, &addr, 4, nullptr, 0);
    // Read before memFree, since the record is gone afterwards.
    const u32 freeClusters = space->freeClusters;
    memFree(space);
    if (r < 0) return r;
    return freeClusters < 3 ? 32 : 0;
}

int msOpenDir(const char* path) {
    if (!onCard(path)) return -1;
    SceUID d = sceIoDopen(path);
    return d < 0 ? -1 : d;
}

int msReadDir(int dir, char* nameOut, int size) {
    if (dir < 0) return -1;
    SceIoDirent entry;
    std::memset(&entry, 0, sizeof entry);
    int r = sceIoDread(dir, &entry);
    gLastDirRead = r;
    if (r < 0) return -1;
    if (r == 0) return 0;
    entry.d_name[sizeof entry.d_name - 1] = 0;
    const bool file = (entry.d_stat.st_mode & FIO_S_IFREG) != 0;
    // The name must leave room for its terminator: a size of 13 takes at most 12 characters.
    // Directories and longer names give 2 with nameOut untouched, so a caller's loop must go on
    // until 0 or -1.
    if (file && nameOut && size > 0 && std::strlen(entry.d_name) < u32(size)) {
        std::snprintf(nameOut, u32(size), "%s", entry.d_name);
        return 1;
    }
    return 2;
}

int msCloseDir(int dir) {
    if (dir < 0) return -1;
    sceIoDclose(dir);
    return 0;
}

int msMkdir(const char* path) {
    if (!onCard(path)) return -1;
    int r = sceIoMkdir(path, 0);
    return r < 0 ? r : 1;
}

int msOpen(const char* path, int flags, int mode) {
    if (!onCard(path)) return -1;
    SceUID fd = sceIoOpen(path, flags, mode);
    return fd < 0 ? -1 : fd;
}

int msOpenAsync(const char* path, int flags, int mode) {
    if (!onCard(path)) return -1;
    SceUID fd = sceIoOpenAsync(path, flags, mode);
    return fd < 0 ? -1 : fd;
}

int msWaitAsync(int fd, s64* resultOut) {
    if (fd < 0) return -1;
    SceOff res = 0;
    int r = sceIoWaitAsync(fd, &res);
    // Stored even when the wait fails, so the return value has to be checked first.
    if (resultOut) *resultOut = res;
    return r;
}

int msGetFileSize(int fd) {
    if (fd < 0) return -1;
    SceOff a = sceIoLseek(fd, 0, PSP_SEEK_SET);
    SceOff b = a < 0 ? -1 : sceIoLseek(fd, 0, PSP_SEEK_END);
    if (a < 0 || b < 0) return -1;
    // Measuring moves the file position, and it is left at the start, not where the caller had it.
    sceIoLseek(fd, 0, PSP_SEEK_SET);
    return s32(u32(u64(b - a)));
}

s64 msSeek(int fd, s64 offset, int whence) { return fd < 0 ? -1 : sceIoLseek(fd, offset, whence); }

int msRead(int fd, void* buffer, u32 size) { return fd < 0 || !buffer ? -1 : sceIoRead(fd, buffer, size); }

int msReadAsync(int fd, void* buffer, u32 size) { return fd < 0 || !buffer ? -1 : sceIoReadAsync(fd, buffer, size); }

int msClose(int fd) { return fd < 0 ? -1 : sceIoClose(fd); }
