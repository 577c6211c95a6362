/*
 * Writes and reads whole files in one fixed memory stick folder. Both entry points turn the bare
 * name into a path first and give up before touching the card if that fails, then open, transfer
 * once and close, so no handle outlives the call.
 */
#include "football/save_job_least.h"

#include "console/io.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kFolder = "ms0:/PSP/SAVEDATA/QAL2010DATA";

// Plain names only: the name never leaves the save folder.
bool pathOf(const char* name, char* out, u32 cap) {
    if (!name || !*name || std::strpbrk(name, "/\\:") || std::strstr(name, "..")) return false;
    // snprintf returns the length it wanted, so a result of cap or more means the path was cut
    // short and is refused.
    return std::snprintf(out, cap, "%s/%s", kFolder, name) < s32(cap);
}

}  // namespace

int svjSaveFile(const char* name, const void* data, u32 size) {
    char path[128];
    if (!data || !pathOf(name, path, sizeof path)) return 0;
    // sceIoMkdir makes one level at a time, so parents come first; the results are ignored because
    // an existing folder also reports an error.
    sceIoMkdir("ms0:/PSP", 0777);
    sceIoMkdir("ms0:/PSP/SAVEDATA", 0777);
    sceIoMkdir(kFolder, 0777);
    const SceUID fd = sceIoOpen(path, PSP_O_WRONLY | PSP_O_CREAT | PSP_O_TRUNC, 0777);
    if (fd < 0) return 0;
    const int n = sceIoWrite(fd, data, size);
    sceIoClose(fd);
    return n == s32(size) ? 1 : 0;
}

s32 svjLoadFile(const char* name, void* buf, u32 capacity) {
    char path[128];
    if (!buf || !pathOf(name, path, sizeof path)) return -1;
    const SceUID fd = sceIoOpen(path, PSP_O_RDONLY, 0);
    if (fd < 0) return -1;
    const int n = sceIoRead(fd, buf, capacity);
    sceIoClose(fd);
    return n < 0 ? -1 : n;
}
