#include "console/utility_savedata.h"

#include "console/io.h"
#include "console/log.h"
#include "console/memory.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char kMagic[4] = {'Q', 'S', 'V', '1'};
s64 gFailAfter = -1;
s64 gWritten = 0;

bool plainName(const char* name) {
    return name && *name && !std::strpbrk(name, "/\\:") && !std::strstr(name, "..") && std::strlen(name) < 48;
}

std::string pathOf(const char* folder, const char* name, const char* suffix = "") {
    return std::string(folder) + "/" + name + suffix;
}

void put32(u8* p, u32 v) { std::memcpy(p, &v, 4); }
u32 get32(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

u32 crcOf(const void* data, u32 size) {
    return u32(crc32(crc32(0, nullptr, 0), static_cast<const Bytef*>(data), size));
}

// 0 when the folder is there, else the last refusal of the card.
int makeFolder(const char* folder) {
    std::string path;
    int last = 0;
    for (const char* p = folder;; ++p) {
        if ((*p == '/' || !*p) && !path.empty() && path.back() != ':') {
            const int r = sceIoMkdir(path.c_str(), 0777);
            if (r < 0) last = r;
        }
        if (!*p) break;
        path += *p;
    }
    const SceUID d = sceIoDopen(path.c_str());
    if (d < 0) return last < 0 ? last : d;
    sceIoDclose(d);
    return 0;
}

s32 errorOf(int r) {
    if (r == s32(SCE_ERROR_ERRNO_EROFS)) return SAVEDLG_ERR_PROTECTED;
    if (r == s32(SCE_ERROR_ERRNO_ENODEV)) return SAVEDLG_ERR_NO_CARD;
    return SAVEDLG_ERR_WRITE;
}

// Free bytes of the card, or -1 when it does not say.
s64 freeBytes() {
    static SceIoFreeSpace* rec = mem::staticRecord<SceIoFreeSpace>();
    u8 in[4];
    put32(in, mem::addrOf(rec));
    if (sceIoDevctl("ms0:", IO_DEVCTL_MS_FREE_SPACE, in, 4, nullptr, 0) < 0) return -1;
    return s64(rec->freeClusters) * rec->sectorsPerCluster * rec->bytesPerSector;
}

s32 writeWhole(const std::string& path, const void* data, u32 size) {
    const SceUID fd = sceIoOpen(path.c_str(), PSP_O_WRONLY | PSP_O_CREAT | PSP_O_TRUNC, 0777);
    if (fd < 0) return errorOf(fd);
    u8 trailer[kSaveTrailerSize];
    saveDlgTrailer(data, size, trailer);
    const u8* parts[2] = {static_cast<const u8*>(data), trailer};
    const u32 sizes[2] = {size, kSaveTrailerSize};
    s32 result = SAVEDLG_OK;
    for (int i = 0; i < 2 && result == SAVEDLG_OK; ++i) {
        u32 n = sizes[i];
        if (gFailAfter >= 0 && gWritten + n > gFailAfter) n = u32(gFailAfter > gWritten ? gFailAfter - gWritten : 0);
        const int w = n ? sceIoWrite(fd, parts[i], n) : 0;
        gWritten += w > 0 ? w : 0;
        if (w < 0) result = errorOf(w);
        else if (u32(w) != sizes[i]) result = SAVEDLG_ERR_WRITE;
    }
    sceIoClose(fd);
    return result;
}

}  // namespace

void saveDlgTrailer(const void* payload, u32 size, u8* out) {
    const u32 crc = crcOf(payload, size);
    std::memcpy(out, kMagic, 4);
    put32(out + 4, size);
    put32(out + 8, crc);
    put32(out + 12, ~crc);
}

const char* saveDlgErrorText(s32 e) {
    switch (e) {
    case SAVEDLG_OK: return "saved";
    case SAVEDLG_ERR_ARG: return "nothing to save";
    case SAVEDLG_ERR_NO_CARD: return "no memory card";
    case SAVEDLG_ERR_PROTECTED: return "the memory card is write-protected";
    case SAVEDLG_ERR_FULL: return "the memory card is full";
    case SAVEDLG_ERR_WRITE: return "the memory card could not be written";
    case SAVEDLG_ERR_NOT_FOUND: return "no save on the memory card";
    case SAVEDLG_ERR_DAMAGED: return "the save is damaged";
    default: return "the save failed";
    }
}

s32 saveDlgWrite(const char* folder, const SaveDlgFile* files, u32 count) {
    if (!folder || !files || count == 0 || count > kSaveMaxFiles) return SAVEDLG_ERR_ARG;
    u64 total = 0;
    for (u32 i = 0; i < count; ++i) {
        if (!plainName(files[i].name) || (!files[i].data && files[i].size)) return SAVEDLG_ERR_ARG;
        total += files[i].size + kSaveTrailerSize;
    }
    if (!io::cardInserted()) return SAVEDLG_ERR_NO_CARD;
    if (const int r = makeFolder(folder)) return errorOf(r);
    const s64 room = freeBytes();
    if (room >= 0 && u64(room) < total) return SAVEDLG_ERR_FULL;

    gWritten = 0;
    s32 result = SAVEDLG_OK;
    u32 done = 0;
    for (; done < count && result == SAVEDLG_OK; ++done)
        result = writeWhole(pathOf(folder, files[done].name, ".NEW"), files[done].data, files[done].size);
    if (result != SAVEDLG_OK) {
        for (u32 i = 0; i < done; ++i) sceIoRemove(pathOf(folder, files[i].name, ".NEW").c_str());
        return result;
    }
    // Every new file is whole: put each in place, keeping the old one as .OLD
    // until its successor has its name.
    for (u32 i = 0; i < count; ++i) {
        const std::string name = pathOf(folder, files[i].name), old = pathOf(folder, files[i].name, ".OLD");
        sceIoRemove(old.c_str());
        sceIoRename(name.c_str(), old.c_str());
        const int r = sceIoRename(pathOf(folder, files[i].name, ".NEW").c_str(), name.c_str());
        if (r < 0) {
            sceIoRename(old.c_str(), name.c_str());
            return errorOf(r);
        }
        sceIoRemove(old.c_str());
    }
    return SAVEDLG_OK;
}

s32 saveDlgCheck(const u8* bytes, u32 size, u32 plainSize) {
    if (!bytes) return SAVEDLG_ERR_ARG;
    if (plainSize && size == plainSize) return s32(size);
    if (size < kSaveTrailerSize) return SAVEDLG_ERR_DAMAGED;
    const u8* t = bytes + size - kSaveTrailerSize;
    const u32 payload = size - kSaveTrailerSize;
    if (std::memcmp(t, kMagic, 4) != 0 || get32(t + 4) != payload || get32(t + 12) != ~get32(t + 8))
        return SAVEDLG_ERR_DAMAGED;
    if (crcOf(bytes, payload) != get32(t + 8)) return SAVEDLG_ERR_DAMAGED;
    return s32(payload);
}

s32 saveDlgRead(const char* folder, const char* name, void* buf, u32 capacity, u32 plainSize) {
    if (!folder || !plainName(name) || !buf) return SAVEDLG_ERR_ARG;
    std::string path = pathOf(folder, name);
    SceUID fd = sceIoOpen(path.c_str(), PSP_O_RDONLY, 0);
    if (fd < 0) {
        // a save cut short between its two renames
        path = pathOf(folder, name, ".OLD");
        fd = sceIoOpen(path.c_str(), PSP_O_RDONLY, 0);
    }
    if (fd < 0) return SAVEDLG_ERR_NOT_FOUND;
    const SceOff size = sceIoLseek(fd, 0, PSP_SEEK_END);
    sceIoLseek(fd, 0, PSP_SEEK_SET);
    const u64 want = u64(capacity) + kSaveTrailerSize;
    if (size < 0 || u64(size) > want) {
        sceIoClose(fd);
        logf("save: %s refused: %lld bytes, at most %llu", path.c_str(), static_cast<long long>(size),
             static_cast<unsigned long long>(want));
        return SAVEDLG_ERR_DAMAGED;
    }
    std::string bytes(size_t(size), '\0');
    const int n = size ? sceIoRead(fd, bytes.data(), SceSize(size)) : 0;
    sceIoClose(fd);
    if (n != int(size)) {
        logf("save: %s could not be read", path.c_str());
        return SAVEDLG_ERR_DAMAGED;
    }
    const s32 payload = saveDlgCheck(reinterpret_cast<const u8*>(bytes.data()), u32(size), plainSize);
    if (payload < 0 || u32(payload) > capacity) {
        logf("save: %s refused: damaged, short or not a save (%lld bytes)", path.c_str(), static_cast<long long>(size));
        return SAVEDLG_ERR_DAMAGED;
    }
    std::memcpy(buf, bytes.data(), u32(payload));
    return payload;
}

int saveDlgExists(const char* folder, const char* name) {
    if (!folder || !plainName(name)) return 0;
    SceIoStat st{};
    return sceIoGetstat(pathOf(folder, name).c_str(), &st) >= 0 ||
                   sceIoGetstat(pathOf(folder, name, ".OLD").c_str(), &st) >= 0
               ? 1
               : 0;
}

namespace savedlg {

void setFailAfterBytes(s64 bytes) { gFailAfter = bytes; }

}  // namespace savedlg
