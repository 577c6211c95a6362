// The loader's devices: the bound archives (read by member id), the host files
// named by the file list (through the archive kit or direct file I/O), and the
// file list image itself.
#include "runtime/file_internal.h"

#include "console/io.h"
#include "console/log.h"
#include "console/memory.h"
#include "kits/fskit/fskit.h"
#include "runtime/archive.h"
#include "runtime/settings.h"

#include <cstdio>
#include <cstring>

namespace {

// While this is 0, listWord and listString refuse every address, so no path can be built from the
// list.
u32 gListSize;  // bytes of the file list image at kFileListBase

// Rounds a byte count up to whole sectors, in 64 bits so that the addition cannot wrap. With
// 2048-byte sectors, 2049 gives 4096, 2048 stays 2048 and 0 stays 0.
constexpr u32 roundSectors(u64 n) {
    return static_cast<u32>((n + kFileSectorSize - 1) / kFileSectorSize * kFileSectorSize);
}

// ---- the file list image: every pointer and string must lie inside it

bool listWord(u32 addr, u32* out) {
    // The offset is compared with the size before it is subtracted, so the unsigned difference
    // cannot wrap. In a 100-byte image offset 96 passes, with exactly 4 bytes left, and offset 97
    // is refused.
    if (addr < kFileListBase || addr - kFileListBase > gListSize || gListSize - (addr - kFileListBase) < 4) return false;
    *out = rdU32(mem::ptr(addr));
    return true;
}

const char* listString(u32 addr) {
    if (addr < kFileListBase || addr - kFileListBase >= gListSize) return nullptr;
    const char* s = mem::ptr<const char>(addr);
    u32 room = gListSize - (addr - kFileListBase);
    // A string counts only if its terminator also lies inside the image; otherwise formatting it
    // with %s would read on past the end.
    return std::memchr(s, 0, room) ? s : nullptr;
}

// record + at -> the u32 there, read as a pointer to {unread word, array}; the
// array's element i of `stride` bytes, then the word at `field` in it.
bool listArrayWord(u32 record, u32 at, u32 i, u32 stride, u32 field, u32* out) {
    u32 holder, array;
    if (!listWord(record + at, &holder) || !listWord(holder + 4, &array)) return false;
    // Summed in 64 bits, so a large array address or index cannot wrap round into the image and
    // pass the range check. For array 0x09D29900, i 3, stride 8 and field 4 the word is at
    // 0x09D2991C.
    u64 elem = u64(array) + u64(i) * stride + field;
    return elem <= 0xFFFFFFFFu && listWord(static_cast<u32>(elem), out);
}

// ---- archive reads (devices 1 to 6)

void readArchiveCommon(FileRequest* r, const char* path) {
    int slot = arcLoaderOpen();
    if (slot < 0) {
        // AGAIN makes the reader thread call the read function anew. It is set before the yield so
        // that a cancel arriving during the yield overwrites it; set afterwards, it would erase
        // the cancel.
        r->control = FILE_CTL_AGAIN;
        fileYield();
        return;
    }
    u32 cat = fileCategory(r->fileId), idx = fileIndex(r->fileId);
    u32 sectors = path ? arcSizeByPath(path) : arcSizeById(static_cast<int>(cat), idx);
    // The product is taken in 64 bits, since a large sector count would wrap in 32. kFileMaxBlock
    // is 0x01800000 bytes, so 12288 sectors are the most that can pass.
    if (sectors == 0 || u64(sectors) * kFileSectorSize > kFileMaxBlock) {
        if (sectors) logf("file: load of 0x%08x failed: %u sectors", r->fileId, sectors);
        else logf("file: load of 0x%08x failed: no such member (or an empty one)", r->fileId);
        arcLoaderClose(slot);
        r->failed = 1;
        return;
    }
    // A null buffer means cancelled or already marked failed. The loop is then skipped, and the
    // common exit below closes the slot.
    void* buf = fileObtainReadBuffer(r, sectors * kFileSectorSize);
    int errors = 0;
    while (buf && r->control != FILE_CTL_CANCEL) {
        int started = path ? arcLoadByPath(slot, path, sectors, buf) : arcLoadById(slot, static_cast<int>(cat), idx, sectors, buf);
        // A refused load has no status to poll, so it is given the error status and the polling
        // loop is passed over.
        int st = started == 0 ? kFsStatusBusy : kFsStatusError;
        while (started == 0 && (st = arcLoaderStatus(slot)) == kFsStatusBusy && r->control != FILE_CTL_CANCEL) fileYield();
        if (r->control == FILE_CTL_CANCEL) break;
        if (st == kFsStatusComplete) {
            // There is no yield between the cancel check above and this store, so no cancel can be
            // lost here.
            r->control = FILE_CTL_NONE;
            break;
        }
        // A refused load, a missing member or damaged data stays so: given up at once.
        if (started != 0 || !arcLoaderMayRetry(slot)) {
            logf("file: load of 0x%08x failed: %s", r->fileId, started != 0 ? "refused" : arcErrorText());
            r->failed = 1;
            break;
        }
        // A read error: start again with a fresh loader, a bounded number of times.
        arcLoaderClose(slot);
        // Counts the read errors of this call; the sixteenth gives the request up. The slot is
        // already closed at this point, hence the direct return instead of the common exit, which
        // would close it a second time.
        if (++errors >= kFileReadTries) {
            logf("file: load of 0x%08x failed: %d read errors", r->fileId, errors);
            r->failed = 1;
            fileBufFree(r, 0);
            return;
        }
        // The read buffer is kept across retries and only the loader is replaced. A cancel here
        // also returns directly, because no slot is open.
        while ((slot = arcLoaderOpen()) < 0) {
            fileYield();
            if (r->control == FILE_CTL_CANCEL) {
                fileBufFree(r, 0);
                return;
            }
        }
    }
    // The loader is closed before the buffer it was given can be freed. fileBufFree leaves a
    // buffer that belongs to the caller alone.
    arcLoaderClose(slot);
    if (r->control == FILE_CTL_CANCEL || r->control == FILE_CTL_AGAIN || r->failed) fileBufFree(r, 0);
}

void readArchiveById(FileRequest* r) { readArchiveCommon(r, nullptr); }

void readHostKit(FileRequest* r) {
    // Starts empty because fileBuildPath writes nothing for a file it cannot find; an empty first
    // character afterwards means just that.
    char path[256] = "";
    fileBuildPath(r->fileId, path, "host0:");
    logf("[0x%08x]:[%s]", r->fileId, path);
    if (!path[0]) {
        logf("file: load of 0x%08x failed: not in the file list", r->fileId);
        r->failed = 1;
        return;
    }
    readArchiveCommon(r, path);
}

u32 sectorBytes(u32 sectors) {
    u64 n = u64(sectors) * kFileSectorSize;
    // 0xFFFFF800 is the largest whole number of sectors that fits in 32 bits. A count of 0x200000
    // sectors would be 2 to the power 32 bytes and wrap to 0, so it is held at this limit.
    return n > 0xFFFFF800u ? 0xFFFFF800u : static_cast<u32>(n);
}

u32 sizeArchiveById(FileId id) { return sectorBytes(arcSizeById(static_cast<int>(fileCategory(id)), fileIndex(id))); }

u32 sizeHostKit(FileId id) {
    char path[256] = "";
    fileBuildPath(id, path, "host0:");
    return path[0] ? sectorBytes(arcSizeByPath(path)) : 0;
}

// ---- host direct I/O (device 7). On this host the file calls do not give up
// the processor, so the lists need no lock here either.

SceUID openHost(FileId id, s64* length) {
    // On success the caller owns the descriptor, which stands at the start of the file, and must
    // close it. On failure the result is negative and nothing is left open; length is meaningful
    // only on success.
    char path[256] = "";
    fileBuildPath(id, path, "host0:");
    if (!path[0]) return -1;
    sceIoChdir("host0:/");
    SceUID fd = sceIoOpen(path, PSP_O_RDONLY, 0);
    if (fd < 0) return fd;
    *length = sceIoLseek(fd, 0, PSP_SEEK_END);
    sceIoLseek(fd, 0, PSP_SEEK_SET);
    // A negative length is a failed seek. The upper limit also ensures that the later conversions
    // to 32 bits lose nothing.
    if (*length < 0 || *length > kFileMaxBlock) {
        sceIoClose(fd);
        return -1;
    }
    return fd;
}

void readHostDirect(FileRequest* r) {
    s64 length = 0;
    SceUID fd = openHost(r->fileId, &length);
    if (fd < 0) {
        logf("file: load of 0x%08x failed: host file cannot be opened", r->fileId);
        r->failed = 1;
        return;
    }
    // The buffer and the recorded size cover whole sectors, while the read asks for the exact
    // length. A file of 5000 bytes gets a 6144-byte buffer, the same figure sizeHostDirect
    // reports.
    void* buf = fileObtainReadBuffer(r, roundSectors(u64(length)));
    if (buf && r->control != FILE_CTL_CANCEL) {
        SceOff res = 0;
        if (sceIoReadAsync(fd, buf, static_cast<SceSize>(length)) < 0) {
            res = -1;
        } else {
            // A poll result of 1 means the read is still under way; each such round gives up one
            // frame.
            while (sceIoPollAsync(fd, &res) == 1) {
                if (r->control == FILE_CTL_CANCEL) {
                    // A cancelled read is still waited out, because the buffer is freed below and
                    // a pending read could go on writing into it.
                    sceIoWaitAsync(fd, &res);
                    break;
                }
                fileYield();
            }
        }
        // res holds the byte count or a negative error, so a short read fails as well. A cancelled
        // request is not marked failed: it ends without a callback.
        if (r->control != FILE_CTL_CANCEL && res != length) {
            logf("file: load of 0x%08x failed: host read error", r->fileId);
            r->failed = 1;
        }
    }
    sceIoClose(fd);
    if (r->control == FILE_CTL_CANCEL || r->failed) fileBufFree(r, 0);
}

u32 sizeHostDirect(FileId id) {
    s64 length = 0;
    SceUID fd = openHost(id, &length);
    if (fd < 0) return 0;
    sceIoClose(fd);
    return roundSectors(u64(length));
}

int initHostList() { return fileReadFileList(); }

// Indexed by device number. Device 6 does without the file list, while 2 to 5 read the same way
// but load the list at init. A null entry is legal: fileInit, the reader thread and fileGetSize
// each test theirs before calling.
const FileDevice kDevices[8] = {
    {nullptr, nullptr, nullptr},
    {initHostList, readHostKit, sizeHostKit},
    {initHostList, readArchiveById, sizeArchiveById},
    {initHostList, readArchiveById, sizeArchiveById},
    {initHostList, readArchiveById, sizeArchiveById},
    {initHostList, readArchiveById, sizeArchiveById},
    {nullptr, readArchiveById, sizeArchiveById},
    {initHostList, readHostDirect, sizeHostDirect},
};

}  // namespace

// A number outside 0 to 7 gets entry 0, whose functions are all null.
const FileDevice& fileDeviceEntry(int device) { return kDevices[device >= 0 && device < 8 ? device : 0]; }

void fileShutdownArchives() { arcShutdown(); }
void fileArchiveFrameStep() { arcFrameStep(); }

int fileReadFileList() {
    // Cleared first, so that a failed open or read leaves no list instead of the length of an
    // earlier one.
    gListSize = 0;
    SceUID fd = sceIoOpen(kFileListHostPath, PSP_O_RDONLY, 0);
    if (fd < 0) {
        logf("file: no file list at %s", kFileListHostPath);
        return 0;
    }
    int n = sceIoRead(fd, mem::ptr<void>(kFileListBase), kFileListCapacity);
    sceIoClose(fd);
    if (n < 0) return 0;
    gListSize = static_cast<u32>(n);
    return 1;
}

u32 fileListSize() { return gListSize; }

void fileBuildPath(FileId id, char* out, const char* root) {
    // On every early return out is left untouched, so callers set it to an empty string first and
    // test that.
    if (!out || !gListSize) return;
    if (!root) root = "";
    u32 cat = fileCategory(id), idx = fileIndex(id);
    if (cat == FILE_CAT_OVERLAY) {
        // The overlay record holds the folder string at word 0 and, through the holder at byte 8,
        // an array of 8-byte elements with the name in the second word.
        u32 rec = kFileListBase + kFileListCat4Record, folderAt, nameAt;
        const char *folder, *name;
        if (!listWord(rec, &folderAt) || !(folder = listString(folderAt))) return;
        if (!listArrayWord(rec, 8, idx, 8, 4, &nameAt) || !(name = listString(nameAt))) return;
        std::snprintf(out, 256, "%s%s/%s", root, folder, name);
        return;
    }
    if (cat > FILE_CAT_LANG_TEXT) return;
    u32 kind = cat & 1;
    // Row 0 serves the common archives; a language archive takes its setting plus one. Category 3
    // with setting 2 gives kind 1 and row 3, so table entry 7, at byte 0x19C of the image.
    u32 row = cat < FILE_CAT_LANG_SOUND ? 0 : cfgGet(static_cast<int>(kind)) + 1;
    if (row > 20) return;
    u32 rec, archAt, subIndex, subAt, nameAt;
    const char *arch, *sub, *name;
    if (!listWord(kFileListBase + kFileListArchiveTable + (row * 2 + kind) * 4, &rec) || !rec) return;
    if (!listWord(rec, &archAt) || !(arch = listString(archAt))) return;
    // Each file element is a pair: the index of its subfolder, then its name. The subfolder index
    // selects a string pointer in a second array, reached through the holder at byte 4 of the
    // record.
    if (!listArrayWord(rec, 8, idx, 8, 0, &subIndex) || !listArrayWord(rec, 8, idx, 8, 4, &nameAt)) return;
    if (!(name = listString(nameAt))) return;
    if (!listArrayWord(rec, 4, subIndex, 4, 0, &subAt) || !(sub = listString(subAt))) return;
    std::snprintf(out, 256, "%s%s/%s/%s", root, arch, sub, name);
}

void fileBuildHostPath(FileId id, char* out) { fileBuildPath(id, out, "host0:"); }

void fileDescribe(FileId id, char* out, u32 size) {
    if (!out || !size) return;
    const int dev = fileDevice();
    const u32 cat = fileCategory(id), idx = fileIndex(id);
    if (dev >= FILE_DEV_HOST_ARCHIVE && dev <= FILE_DEV_ARCHIVE) {
        // A category beyond the overlay slot borrows slot 0 only to have something to refer to;
        // the test below keeps that slot's name out of the text.
        const ArcSlot& a = arcSlot(cat <= u32(kArcOverlaySlot) ? int(cat) : 0);
        if (cat > u32(kArcOverlaySlot) || !a.binder)
            std::snprintf(out, size, "member %u of category %u (no archive bound)", idx, cat);
        else
            std::snprintf(out, size, "member %u of %s%s", idx, a.root, a.name);
        return;
    }
    if (dev == FILE_DEV_HOST_KIT || dev == FILE_DEV_HOST_DIRECT) {
        char path[256] = "";
        fileBuildPath(id, path, "host0:");
        std::snprintf(out, size, "%s", path[0] ? path : "a file the file list does not name");
        return;
    }
    std::snprintf(out, size, "no file device");
}
