/*
 * Loads CPK archive members, files named in a text list and plain files, using handles for
 * binders, binds and loaders. Starting a bind or a load only fills in a record and marks it busy.
 * The work runs later in one blocking call, from fsServer or, for loads, also from the status
 * query. A bind reads the archive's tables into the caller's buffer, and loads then look up
 * members through its binder and read them into the caller's memory. All records live in one kit
 * state that fsInit sizes and fsFinish clears.
 */
#include "kits/fskit/fskit.h"

#include "console/io.h"
#include "console/log.h"
#include "runtime/archive_compression.h"
#include "runtime/archive_format.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The kit's error texts.
constexpr const char* kErrNonzeroOffset = "E2008082703:Can not load compressed data from nonzero offset.";
constexpr const char* kErrBufferSmall = "E2008082710:Buffer size is insufficient to decompress data.";
constexpr const char* kErrNoSize = "E2008090501:Failed to get compressed data size.";
constexpr const char* kErrDecodedSize = "E2008090502:Decoded size is incorrect.";
constexpr const char* kWarnCrc = "W2009040601:CRC check failure.";
constexpr const char* kErrOpen = "E2008072801:Can not open file.";
constexpr const char* kErrRead = "E2008072802:Can not read file.";
constexpr const char* kErrNotCpk = "E2008072803:Illegal CPK format.";
constexpr const char* kErrTables = "E2008072804:Illegal table data.";
constexpr const char* kErrTableBuffer = "E2008072805:Table buffer is insufficient.";
constexpr const char* kErrOutside = "E2008072806:Data lies outside the archive.";
constexpr const char* kErrNoFile = "E2008072807:File not found.";
constexpr const char* kErrBinder = "E2008072808:Binder is not ready.";
constexpr const char* kErrOffset = "E2008072809:Offset is beyond the end of file.";

// One bound archive or list. The descriptor stays open until the bind is closed, since each
// archive member is read through it. The table buffer belongs to the caller and is not freed here.
struct Bind {
    bool used = false;
    bool fileList = false;
    int status = kFsStatusStop;
    int error = kFsErrNone;
    std::string path;
    u8* table = nullptr;
    u32 tableSize = 0;
    SceUID fd = -1;
    s64 fileSize = 0;
    CpkArchive cpk;
    // The index is the file's id, counted from 0 by line; a blank line keeps its place as an empty
    // string, so later ids do not shift.
    std::vector<std::string> list;
    std::string listDir;
};

// A binder points to at most one bind; 0 means none.
struct Binder {
    bool used = false;
    FsBindId bind = 0;
};

struct Loader {
    bool used = false;
    int status = kFsStatusStop;
    // Largest number of bytes asked for in a single sceIoRead.
    u32 readUnit = kFsReadUnitDefault;
    bool byPath = false;
    FsBinder binder = 0;
    u32 id = 0;
    std::string path;
    u32 offset = 0, size = 0;
    u8* buf = nullptr;
    s64 loaded = 0;
    int error = kFsErrNone;
};

// The three vectors get their size in fsInit and do not grow afterwards, so pointers to their
// records hold until the kit is finished.
struct Kit {
    bool init = false;
    u32 maxPath = 256;
    std::vector<Bind> binds;
    std::vector<Binder> binders;
    std::vector<Loader> loaders;
    FsAllocFn alloc = nullptr;
    FsFreeFn release = nullptr;
    void* heapObj = nullptr;
    FsErrorFn errorFn = nullptr;
    void* errorObj = nullptr;
    bool stopped = false;
    bool checkCrc = false;
    // Set by failed binds and fsSetLastError. A failed load leaves its code in the loader but
    // still replaces lastText.
    int lastError = kFsErrNone;
    char lastText[kFsErrorTextSize] = "";
};

Kit gKit;

// The log line carries the file's name, while the stored text and the callback get the bare error
// text.
void report(const char* text, const char* what) {
    char line[kFsErrorTextSize];
    std::snprintf(line, sizeof line, "%s (%s)", text, what ? what : "");
    logf("fskit: %s", line);
    std::snprintf(gKit.lastText, sizeof gKit.lastText, "%s", text);
    if (gKit.errorFn) gKit.errorFn(gKit.errorObj, text);
}

// Handles are the slot's index plus one, so handle 3 is slot 2 and 0 is no handle. A freed slot
// gives null until it is used again.
Bind* bindOf(FsBindId id) {
    if (id <= 0 || u32(id) > gKit.binds.size() || !gKit.binds[id - 1].used) return nullptr;
    return &gKit.binds[id - 1];
}
Binder* binderOf(FsBinder h) {
    if (h <= 0 || u32(h) > gKit.binders.size() || !gKit.binders[h - 1].used) return nullptr;
    return &gKit.binders[h - 1];
}
Loader* loaderOf(FsLoader h) {
    if (h <= 0 || u32(h) > gKit.loaders.size() || !gKit.loaders[h - 1].used) return nullptr;
    return &gKit.loaders[h - 1];
}
// Null for an unknown binder and also for one without a bind, because bindOf(0) finds nothing.
Bind* bindOfBinder(FsBinder h) {
    Binder* b = binderOf(h);
    return b ? bindOf(b->bind) : nullptr;
}

// Reads all n bytes or fails. Short reads are continued, but reaching the end of the file early is
// a failure, so callers clip n to the file first. With a unit of 2048, 5000 bytes are asked for as
// 2048, 2048 and 904.
bool readAt(SceUID fd, s64 pos, u8* dst, u32 n, u32 unit) {
    if (sceIoLseek(fd, pos, PSP_SEEK_SET) != pos) return false;
    if (unit == 0) unit = kFsReadUnitDefault;
    while (n) {
        u32 chunk = n < unit ? n : unit;
        int got = sceIoRead(fd, dst, chunk);
        if (got <= 0) return false;
        dst += got;
        n -= u32(got);
    }
    return true;
}

void closeBind(Bind& b) {
    if (b.fd >= 0) sceIoClose(b.fd);
    b = Bind{};
}

// Leaves the descriptor open and the slot in use, so the error can still be asked for until
// fsUnbind.
void failBind(Bind& b, int code, const char* text) {
    b.status = kFsStatusError;
    b.error = code;
    gKit.lastError = code;
    report(text, b.path.c_str());
}

// Reads a section into the table buffer at *used; false when it is not there.
bool loadSection(Bind& b, u64 at, u64 size, u32* used, u8** out, bool optional, bool* skipped) {
    *skipped = false;
    // An absent section counts as success and leaves *out alone, so callers must test the size
    // before they use the pointer.
    if (size == 0) return true;
    if (at + size > u64(b.fileSize) || size < kCpkChunkSize) {
        failBind(b, kFsErrBadArchive, kErrOutside);
        return false;
    }
    // The subtraction cannot wrap, as *used grows only by sizes that passed this test. With 10000
    // bytes of table and 6000 used, a section of 5000 does not fit the remaining 4000.
    if (size > b.tableSize - *used) {
        if (optional) {
            *skipped = true;
            logf("fskit: %s: a table of %llu bytes does not fit the table buffer; left out", b.path.c_str(),
                 static_cast<unsigned long long>(size));
            return true;
        }
        failBind(b, kFsErrBadArchive, kErrTableBuffer);
        return false;
    }
    u8* dst = b.table + *used;
    if (!readAt(b.fd, s64(at), dst, u32(size), kFsReadUnitDefault)) {
        failBind(b, kFsErrRead, kErrRead);
        return false;
    }
    *used += u32(size);
    *out = dst;
    return true;
}

// Carries a busy bind through to complete or error in one call. Each early return has gone through
// failBind, so no bind is left busy.
void doBind(Bind& b) {
    b.fd = sceIoOpen(b.path.c_str(), PSP_O_RDONLY, 0);
    if (b.fd < 0) {
        b.fd = -1;
        failBind(b, kFsErrNotFound, kErrOpen);
        return;
    }
    b.fileSize = sceIoLseek(b.fd, 0, PSP_SEEK_END);
    if (b.fileSize < 0) {
        failBind(b, kFsErrRead, kErrRead);
        return;
    }
    if (b.fileList) {
        // The whole list text has to fit the table buffer; unlike some archive tables, no part of
        // it can be left out.
        if (u64(b.fileSize) > b.tableSize) {
            failBind(b, kFsErrBadArchive, kErrTableBuffer);
            return;
        }
        if (b.fileSize && !readAt(b.fd, 0, b.table, u32(b.fileSize), kFsReadUnitDefault)) {
            failBind(b, kFsErrRead, kErrRead);
            return;
        }
        std::string text(reinterpret_cast<const char*>(b.table), std::size_t(b.fileSize));
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t e = text.find('\n', pos);
            // A last line without a newline still counts, and a newline at the very end adds no
            // entry. "a\r\n\nb" gives "a", "" and "b" as ids 0, 1 and 2.
            if (e == std::string::npos) e = text.size();
            std::string line = text.substr(pos, e - pos);
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            b.list.push_back(line);
            pos = e + 1;
        }
        // Keeps the separator, so a relative entry can simply be appended: "ms0:/data/list.txt"
        // gives "ms0:/data/".
        std::size_t slash = b.path.find_last_of("/:");
        b.listDir = slash == std::string::npos ? "" : b.path.substr(0, slash + 1);
        b.status = kFsStatusComplete;
        return;
    }
    u8 sector[kCpkSector] = {};
    // A file shorter than a sector is read at its own length, since readAt would fail on the
    // missing bytes.
    const u32 first = b.fileSize < s64(kCpkSector) ? u32(b.fileSize) : kCpkSector;
    if (first < kCpkChunkSize || !readAt(b.fd, 0, sector, first, kFsReadUnitDefault)) {
        failBind(b, first < kCpkChunkSize ? kFsErrBadArchive : kFsErrRead, first < kCpkChunkSize ? kErrNotCpk : kErrRead);
        return;
    }
    CpkHeader h;
    int r = cpkOpenHeader(h, sector, first);
    if (r != kCpkHeaderOk) {
        failBind(b, kFsErrBadArchive, r == kCpkHeaderNotCpk ? kErrNotCpk : kErrTables);
        return;
    }
    cpkInit(b.cpk, h);
    // The sections are packed one behind the other in the table buffer, and this is the offset of
    // the next one.
    u32 used = 0;
    u8* sec = nullptr;
    bool skipped = false;
    // The id table comes first: loads by id need it; names are a bonus when they fit.
    if (!loadSection(b, h.itocOffset, h.itocSize, &used, &sec, false, &skipped)) return;
    if (h.itocSize && !cpkOpenItoc(b.cpk, sec, u32(h.itocSize), false)) {
        failBind(b, kFsErrBadArchive, kErrTables);
        return;
    }
    // The name table may be left out only when there is an id table and eid is 0; otherwise a
    // table that does not fit fails the bind.
    const bool tocOptional = h.itocSize != 0 && h.eid == 0;
    if (!loadSection(b, h.tocOffset, h.tocSize, &used, &sec, tocOptional, &skipped)) return;
    // When the table was skipped, `sec` still points at the id table and must not be parsed as
    // names.
    if (h.tocSize && !skipped && !cpkOpenToc(b.cpk, sec, u32(h.tocSize), false)) {
        failBind(b, kFsErrBadArchive, kErrTables);
        return;
    }
    if (!loadSection(b, h.gtocOffset, h.gtocSize, &used, &sec, true, &skipped)) return;
    // The result is not looked at, so a table that does not parse leaves the bind usable. A
    // section outside the file or a failed read still fails it above.
    if (h.gtocSize && !skipped) cpkOpenGtoc(b.cpk, sec, u32(h.gtocSize), false);
    b.status = kFsStatusComplete;
}

// Only a failed read (or a bind not finished yet) may pass on a second try; a
// missing file or member and damaged data stay as they are.
int loadErrorCode(Loader& l, const char* text) {
    // Texts are compared by address, not by content, so loadFail must be given the constants
    // themselves.
    if (text == kErrRead) return kFsErrRead;
    if (text == kErrBinder) {
        const Bind* b = bindOfBinder(l.binder);
        return b && b->status == kFsStatusBusy ? kFsErrRead : kFsErrNotFound;
    }
    if (text == kErrOpen || text == kErrNoFile) return kFsErrNotFound;
    return kFsErrBadArchive;
}

void loadFail(Loader& l, const char* text, const char* what) {
    l.status = kFsStatusError;
    l.error = loadErrorCode(l, text);
    report(text, what);
}

// Opens and closes the file within the call, so a plain load needs no bind and holds no descriptor
// afterwards.
void loadPlainFile(Loader& l, const std::string& path) {
    SceUID fd = sceIoOpen(path.c_str(), PSP_O_RDONLY, 0);
    if (fd < 0) return loadFail(l, kErrOpen, path.c_str());
    s64 len = sceIoLseek(fd, 0, PSP_SEEK_END);
    // An offset exactly at the end is accepted and completes with 0 bytes.
    if (len < 0 || l.offset > len) {
        sceIoClose(fd);
        return loadFail(l, len < 0 ? kErrRead : kErrOffset, path.c_str());
    }
    u64 n = u64(len) - l.offset;
    // Clips the request to what the file has left: offset 900 and size 200 in a file of 1000 bytes
    // load 100.
    if (n > l.size) n = l.size;
    bool ok = n == 0 || readAt(fd, l.offset, l.buf, u32(n), l.readUnit);
    sceIoClose(fd);
    if (!ok) return loadFail(l, kErrRead, path.c_str());
    l.loaded = s64(n);
    l.status = kFsStatusComplete;
}

void loadMember(Loader& l, Bind& b, const CpkMember& m) {
    const char* what = b.path.c_str();
    // The offset is tested first, so the subtraction behind it cannot go below zero.
    if (m.offset > u64(b.fileSize) || m.fileSize > u64(b.fileSize) - m.offset) return loadFail(l, kErrOutside, what);
    // A compressed member is read into the caller's buffer and expanded in place there. The buffer
    // must therefore hold both the packed and the expanded size, and only a load of the whole
    // member is possible.
    if (m.compressed()) {
        if (l.offset != 0) return loadFail(l, kErrNonzeroOffset, what);
        if (m.fileSize < kLaylaHeaderSize) return loadFail(l, kErrNoSize, what);
        if (m.fileSize > l.size) return loadFail(l, kErrBufferSmall, what);
        if (!readAt(b.fd, s64(m.offset), l.buf, m.fileSize, l.readUnit)) return loadFail(l, kErrRead, what);
        s64 ex = laylaExpandedSize(l.buf, m.fileSize);
        if (ex < 0) return loadFail(l, kErrNoSize, what);
        if (ex > s64(l.size)) return loadFail(l, kErrBufferSmall, what);
        // The size found in the data must agree with the archive's table before anything is
        // expanded.
        if (ex != s64(m.extractSize)) return loadFail(l, kErrDecodedSize, what);
        // The checksum covers the packed bytes, so it has to be taken before the expansion
        // overwrites them. A stored value of 0 skips the check.
        if (gKit.checkCrc && m.crc && cpkChecksum(l.buf, m.fileSize, m.fileSize) != m.crc) return loadFail(l, kWarnCrc, what);
        u8 work[kLaylaWorkSize];
        if (laylaExpand(work, l.buf, m.fileSize, l.buf, u32(ex)) != u32(ex)) return loadFail(l, kErrDecodedSize, what);
        l.loaded = ex;
        l.status = kFsStatusComplete;
        return;
    }
    if (l.offset > m.fileSize) return loadFail(l, kErrOffset, what);
    u32 n = m.fileSize - l.offset;
    if (n > l.size) n = l.size;
    if (n && !readAt(b.fd, s64(m.offset + l.offset), l.buf, n, l.readUnit)) return loadFail(l, kErrRead, what);
    // The stored checksum covers the whole member, so a load of only a part cannot be compared and
    // goes unchecked.
    if (gKit.checkCrc && m.crc && l.offset == 0 && n == m.fileSize && cpkChecksum(l.buf, n, n) != m.crc)
        return loadFail(l, kWarnCrc, what);
    l.loaded = n;
    l.status = kFsStatusComplete;
}

// Chooses the source: a path without a binder is a plain file, a list entry becomes a path, and
// anything else is looked up in the archive.
void doLoad(Loader& l) {
    if (!l.byPath && l.binder == 0) return loadFail(l, kErrBinder, nullptr);
    if (l.byPath && l.binder == 0) return loadPlainFile(l, l.path);
    Bind* b = bindOfBinder(l.binder);
    // A bind that is still busy fails the load here instead of making it wait.
    if (!b || b->status != kFsStatusComplete) return loadFail(l, kErrBinder, l.byPath ? l.path.c_str() : nullptr);
    if (b->fileList) {
        // With a list bound, a path is opened as given; neither the list nor its directory plays a
        // part.
        if (l.byPath) return loadPlainFile(l, l.path);
        if (l.id >= b->list.size() || b->list[l.id].empty()) return loadFail(l, kErrNoFile, b->path.c_str());
        const std::string& p = b->list[l.id];
        // An entry with a colon names its own device and is used whole; others are taken relative
        // to the list's directory.
        return loadPlainFile(l, p.find(':') != std::string::npos ? p : b->listDir + p);
    }
    CpkMember m;
    bool found = l.byPath ? cpkMemberByPath(b->cpk, l.path.c_str(), m) : cpkMemberById(b->cpk, l.id, m);
    if (!found) return loadFail(l, kErrNoFile, l.byPath ? l.path.c_str() : b->path.c_str());
    loadMember(l, *b, m);
}

// While I/O is stopped a busy loader simply stays busy and runs after fsResumeIo.
void runLoad(Loader& l) {
    if (l.status != kFsStatusBusy || gKit.stopped) return;
    doLoad(l);
}

int powerCallback(int, int, void*) { return 0; }

// Reserves a slot and marks it busy; the file itself is not opened until fsServer runs, so a
// missing file shows up in the status and not in this result.
FsBindId startBind(FsBinder binder, const char* path, void* tableBuf, u32 tableSize, bool fileList) {
    Binder* br = binderOf(binder);
    if (!br || !path || !*path || std::strlen(path) >= gKit.maxPath || !tableBuf) return 0;
    // Unbinding before the search frees a slot, so a binder can be bound anew even when all slots
    // were taken.
    if (br->bind) fsUnbind(br->bind);
    for (u32 i = 0; i < gKit.binds.size(); ++i) {
        Bind& b = gKit.binds[i];
        if (b.used) continue;
        b = Bind{};
        b.used = true;
        b.fileList = fileList;
        b.status = kFsStatusBusy;
        b.path = path;
        b.table = static_cast<u8*>(tableBuf);
        b.tableSize = tableSize;
        br->bind = FsBindId(i + 1);
        return br->bind;
    }
    return 0;
}

}  // namespace

// Adds up in 64 bits and answers -1 past the s32 range. With 2 binds, 2 binders, 4 loaders, 8
// requests and paths of 256: 1024 + 768 + 128 + 1408 + 256 = 3584.
s32 fsWorkSize(const u32* config) {
    if (!config) return -1;
    const u64 size = 1024 + u64(config[kFsCfgBinds]) * (128 + config[kFsCfgMaxPath]) + u64(config[kFsCfgBinders]) * 64 +
                     u64(config[kFsCfgLoaders]) * (96 + config[kFsCfgMaxPath]) + u64(config[kFsCfgRequests]) * 32;
    return size > 0x7FFFFFFF ? -1 : s32(size);
}

// The work memory is checked for size and cleared, but the records live in the kit's own vectors.
int fsInit(const u32* config, void* work, u32 workSize) {
    s32 need = fsWorkSize(config);
    // A null config has already made `need` negative, so this test stops before it reads the
    // fields.
    if (need < 0 || !work || workSize < u32(need) || config[kFsCfgBinds] == 0 || config[kFsCfgBinds] > 64 ||
        config[kFsCfgLoaders] > 64 || config[kFsCfgBinders] > 64 || config[kFsCfgMaxPath] < 16)
        return -1;
    fsFinish();
    gKit.init = true;
    gKit.maxPath = config[kFsCfgMaxPath];
    gKit.binds.assign(config[kFsCfgBinds], Bind{});
    // A binder count of 0 means as many binders as binds.
    gKit.binders.assign(config[kFsCfgBinders] ? config[kFsCfgBinders] : config[kFsCfgBinds], Binder{});
    gKit.loaders.assign(config[kFsCfgLoaders], Loader{});
    std::memset(work, 0, workSize);
    return 0;
}

// Closes open binds and resets everything except the error callback. fsInit runs this too, so heap
// callbacks and the CRC switch must be set after it.
void fsFinish() {
    for (Bind& b : gKit.binds)
        if (b.used) closeBind(b);
    FsErrorFn fn = gKit.errorFn;
    void* obj = gKit.errorObj;
    gKit = Kit{};
    gKit.errorFn = fn;
    gKit.errorObj = obj;
}

bool fsIsInitialised() { return gKit.init; }

void fsSetHeapCallbacks(FsAllocFn alloc, FsFreeFn release, void* obj) {
    gKit.alloc = alloc;
    gKit.release = release;
    gKit.heapObj = obj;
}

void fsSetErrorCallback(FsErrorFn fn, void* obj) {
    gKit.errorFn = fn;
    gKit.errorObj = obj;
}

SceUID fsCreatePowerCallback() { return sceKernelCreateCallback("CriFsPowerCallback", powerCallback, nullptr); }

void fsServer() {
    if (!gKit.init || gKit.stopped) return;
    // Binds go before loads, so a load queued right after its bind can complete in the same call.
    for (Bind& b : gKit.binds)
        if (b.used && b.status == kFsStatusBusy) doBind(b);
    for (Loader& l : gKit.loaders)
        if (l.used) runLoad(l);
}

void fsStopIo() { gKit.stopped = true; }   // work is done inside calls, so the I/O is idle already
void fsResumeIo() { gKit.stopped = false; }
bool fsIoStopped() { return gKit.stopped; }

void fsClearLastError() {
    gKit.lastError = kFsErrNone;
    gKit.lastText[0] = 0;
}
int fsLastError() { return gKit.lastError; }
void fsSetLastError(int code) { gKit.lastError = code; }
const char* fsLastErrorText() { return gKit.lastText; }
void fsSetCheckCrc(bool on) { gKit.checkCrc = on; }

FsBinder fsBinderCreate() {
    for (u32 i = 0; i < gKit.binders.size(); ++i)
        if (!gKit.binders[i].used) {
            // Marks the slot used with no bind attached.
            gKit.binders[i] = Binder{true, 0};
            return FsBinder(i + 1);
        }
    return 0;
}

void fsBinderDestroy(FsBinder binder) {
    Binder* b = binderOf(binder);
    if (!b) return;
    if (b->bind) fsUnbind(b->bind);
    *b = Binder{};
}

FsBindId fsBindCpk(FsBinder binder, const char* path, void* tableBuf, u32 tableSize) {
    return startBind(binder, path, tableBuf, tableSize, false);
}

FsBindId fsBindFileList(FsBinder binder, const char* path, void* tableBuf, u32 tableSize) {
    return startBind(binder, path, tableBuf, tableSize, true);
}

int fsBindStatus(FsBindId bind) {
    Bind* b = bindOf(bind);
    return b ? b->status : kFsStatusStop;
}

// Beyond the finished bind, this asks the file system for the path again, so it turns 0 once the
// file can no longer be reached.
int fsBindIsOpen(FsBindId bind) {
    Bind* b = bindOf(bind);
    if (!b || b->status != kFsStatusComplete || b->fd < 0) return 0;
    SceIoStat st;
    return sceIoGetstat(b->path.c_str(), &st) >= 0 ? 1 : 0;
}

int fsBindErrorCode(FsBindId bind) {
    Bind* b = bindOf(bind);
    if (!b || b->status != kFsStatusError) return kFsErrNone;
    return b->error > 0 ? b->error : kFsErrRead;
}

// Lets a caller put a bind into the error state. Loads through it then fail, because they require
// a complete bind.
void fsBindSetError(FsBindId bind, int code) {
    Bind* b = bindOf(bind);
    if (!b) return;
    b->status = kFsStatusError;
    b->error = code > 0 ? code : kFsErrRead;
}

void fsUnbind(FsBindId bind) {
    Bind* b = bindOf(bind);
    if (!b) return;
    // Clears the number from binders that hold it, so none of them reaches a later bind placed in
    // the same slot.
    for (Binder& br : gKit.binders)
        if (br.used && br.bind == bind) br.bind = 0;
    closeBind(*b);
}

FsBindId fsBinderBind(FsBinder binder) {
    Binder* b = binderOf(binder);
    return b ? b->bind : 0;
}

// For an archive this is the expanded size, the one the caller's buffer needs. For a list the
// named file is opened and measured.
s64 fsFileSizeById(FsBinder binder, u32 id) {
    Bind* b = bindOfBinder(binder);
    if (!b || b->status != kFsStatusComplete) return -1;
    if (b->fileList) {
        if (id >= b->list.size() || b->list[id].empty()) return -1;
        const std::string& p = b->list[id];
        return fsFileSize(0, (p.find(':') != std::string::npos ? p : b->listDir + p).c_str());
    }
    CpkMember m;
    return cpkMemberById(b->cpk, id, m) ? s64(m.extractSize) : -1;
}

int fsIsCompressedById(FsBinder binder, u32 id) {
    Bind* b = bindOfBinder(binder);
    if (!b || b->status != kFsStatusComplete || b->fileList) return 0;
    CpkMember m;
    return cpkMemberById(b->cpk, id, m) && m.compressed() ? 1 : 0;
}

// Binder 0 measures a plain file. A binder with a list gives -1, since paths are looked up only in
// archives here.
s64 fsFileSize(FsBinder binder, const char* path) {
    if (!path) return -1;
    if (binder) {
        Bind* b = bindOfBinder(binder);
        if (!b || b->status != kFsStatusComplete || b->fileList) return -1;
        CpkMember m;
        return cpkMemberByPath(b->cpk, path, m) ? s64(m.extractSize) : -1;
    }
    SceUID fd = sceIoOpen(path, PSP_O_RDONLY, 0);
    if (fd < 0) return -1;
    s64 len = sceIoLseek(fd, 0, PSP_SEEK_END);
    sceIoClose(fd);
    return len < 0 ? -1 : len;
}

FsLoader fsLoaderCreate() {
    for (u32 i = 0; i < gKit.loaders.size(); ++i)
        if (!gKit.loaders[i].used) {
            gKit.loaders[i] = Loader{};
            gKit.loaders[i].used = true;
            return FsLoader(i + 1);
        }
    return 0;
}

void fsLoaderDestroy(FsLoader loader) {
    if (Loader* l = loaderOf(loader)) *l = Loader{};
}

void fsLoaderSetReadUnit(FsLoader loader, u32 bytes) {
    if (Loader* l = loaderOf(loader)) l->readUnit = bytes ? bytes : kFsReadUnitDefault;
}

namespace {

// Checks and records the request without any I/O. The path is copied but the buffer is not, so the
// buffer must stay valid until the loader is no longer busy. A refused request leaves the loader
// as it was.
int startLoad(FsLoader loader, FsBinder binder, bool byPath, u32 id, const char* path, u32 offset, u32 size, void* buf) {
    Loader* l = loaderOf(loader);
    if (!l || l->status == kFsStatusBusy || !buf || (byPath && (!path || std::strlen(path) >= gKit.maxPath))) return -1;
    l->status = kFsStatusBusy;
    l->byPath = byPath;
    l->binder = binder;
    l->id = id;
    l->path = byPath ? path : "";
    l->offset = offset;
    l->size = size;
    l->buf = static_cast<u8*>(buf);
    l->loaded = 0;
    l->error = kFsErrNone;
    return 0;
}

}  // namespace

int fsLoadById(FsLoader loader, FsBinder binder, u32 id, u32 offset, u32 size, void* buf) {
    return startLoad(loader, binder, false, id, nullptr, offset, size, buf);
}

int fsLoad(FsLoader loader, FsBinder binder, const char* path, u32 offset, u32 size, void* buf) {
    return startLoad(loader, binder, true, 0, path, offset, size, buf);
}

// Runs a waiting load itself, so polling is enough to finish it without fsServer. The bind is not
// advanced here: polling before fsServer has completed it ends the load with an error.
int fsLoaderStatus(FsLoader loader) {
    Loader* l = loaderOf(loader);
    if (!l) return kFsStatusError;
    runLoad(*l);
    return l->status;
}

int fsLoaderErrorCode(FsLoader loader) {
    Loader* l = loaderOf(loader);
    if (!l) return kFsErrNotFound;
    return l->status == kFsStatusError ? l->error : kFsErrNone;
}

// Gives 0 both before completion and after an error, so the status is needed to tell these from an
// empty load.
s64 fsLoaderLoadedSize(FsLoader loader) {
    Loader* l = loaderOf(loader);
    return l && l->status == kFsStatusComplete ? l->loaded : 0;
}

// Only a load that has not run yet can be withdrawn; a finished or failed one keeps its state. The
// loader can take a new request at once.
void fsLoaderStop(FsLoader loader) {
    if (Loader* l = loaderOf(loader))
        if (l->status == kFsStatusBusy) l->status = kFsStatusStop;
}
