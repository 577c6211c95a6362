/*
 * Serves the console's file calls from host folders, one per device. A path goes through resolve,
 * which yields the device, the names below its root and the host path; calls that change something
 * also pass writable before they touch the host. Open files and directories share one table keyed
 * by console descriptor, kept with the current folder and the card's condition in a State behind
 * one mutex. Asynchronous calls do their work at once and park the result in the slot, where it
 * must be collected before the next asynchronous call. A device needs io::setRoot before its paths
 * resolve.
 */
#include "console/io.h"

#include "console/log.h"
#include "console/memory.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The values index State::roots and State::readOnly, so kDevCount has to stay last.
enum Dev : int { kDisc, kCard, kHost, kDevCount };

constexpr int kFirstFd = 3;  // 0..2 stay the console's standard streams
// Files and directories draw on the same 64 numbers, 3 to 66.
constexpr int kMaxFds = 64;
constexpr u64 kClusterBytes = 32768;
constexpr u32 kSectorBytes = 512;

struct DirEntry {
    std::string name;
    SceIoStat stat;
};

// One slot of the descriptor table. A file uses hostFd and flags; a directory leaves hostFd at -1
// and uses entries and next.
struct OpenFile {
    bool isDir = false;
    int dev = kDisc;
    int hostFd = -1;
    // The console's flags, not the host's: doRead and doWrite test the access bits here.
    int flags = 0;
    bool pending = false;  // an asynchronous result waits to be collected
    SceOff result = 0;
    bool closing = false;  // closed asynchronously; the slot goes with the result
    // The listing as it was at sceIoDopen; later changes in the folder do not show up.
    std::vector<DirEntry> entries;
    std::size_t next = 0;
};

// A path after resolve. Empty parts mean the device's own folder, which the calls that create,
// remove or rename test for.
struct Resolved {
    int dev = kDisc;
    std::vector<std::string> parts;
    std::string host;
};

// Everything here is guarded by m. The mutex is not recursive, so helpers that take a State&
// expect the caller to hold it and must not call a public function that locks again.
struct State {
    std::mutex m;
    std::string roots[kDevCount];
    bool readOnly[kDevCount] = {};
    int cwdDev = kDisc;
    // This and the card defaults below are repeated in io::reset and have to be changed in both
    // places.
    std::vector<std::string> cwdParts{"PSP_GAME", "USRDIR"};
    // Keyed by the console's number, which is unrelated to the host descriptor inside the slot.
    std::map<int, OpenFile> fds;
    bool cardIn = true;
    bool writeProtected = false;
    u64 cardTotal = 2ull << 30;
    u64 cardFree = 1ull << 30;
    std::vector<SceUID> callbacks;
    std::map<std::string, io::DevctlHandler> handlers;
};

State& st() {
    static State s;
    return s;
}

// "disc0:" / "disc0" -> the bare name.
std::string bareName(const std::string& device) {
    std::string n = device;
    if (!n.empty() && n.back() == ':') n.pop_back();
    return n;
}

// Expects the name without its colon. Both card names lead to the same index, hence to the same
// root and settings; an unknown name gives -1.
int devIndex(const std::string& bare) {
    if (bare == "disc0") return kDisc;
    if (bare == "ms0" || bare == "fatms0") return kCard;
    if (bare == "host0") return kHost;
    return -1;
}

// Several host codes fold into one console code, and whatever is not listed becomes EIO, so a
// failed host call still yields an error.
s32 fromErrno(int e) {
    switch (e) {
    case ENOENT: return SCE_ERROR_ERRNO_ENOENT;
    case EBADF: return SCE_ERROR_ERRNO_EBADF;
    case ENOMEM: return SCE_ERROR_ERRNO_ENOMEM;
    case EACCES:
    case EPERM: return SCE_ERROR_ERRNO_EACCES;
    case EEXIST: return SCE_ERROR_ERRNO_EEXIST;
    case EXDEV: return SCE_ERROR_ERRNO_EXDEV;
    case ENOTDIR: return SCE_ERROR_ERRNO_ENOTDIR;
    case EISDIR: return SCE_ERROR_ERRNO_EISDIR;
    case EINVAL: return SCE_ERROR_ERRNO_EINVAL;
    case EMFILE:
    case ENFILE: return SCE_ERROR_ERRNO_EMFILE;
    case ENOSPC:
    case EDQUOT: return SCE_ERROR_ERRNO_ENOSPC;
    case EROFS: return SCE_ERROR_ERRNO_EROFS;
    case ENOTEMPTY: return SCE_ERROR_ERRNO_ENOTEMPTY;
    case ENAMETOOLONG: return SCE_ERROR_ERRNO_ENAMETOOLONG;
    default: return SCE_ERROR_ERRNO_EIO;
    }
}

// Both paths must already be free of links. The character after the prefix has to be a slash: with
// root /a/disc, the path /a/disc2/x shares the first 7 characters but has '2' next and is refused.
// The root "/" needs its own case because no second slash follows it.
bool isInside(const std::string& realRoot, const std::string& real) {
    if (real == realRoot) return true;
    if (realRoot == "/") return true;
    return real.size() > realRoot.size() && real.compare(0, realRoot.size(), realRoot) == 0 &&
           real[realRoot.size()] == '/';
}

// With a null buffer realpath allocates the result, which has to be freed here. It fails when a
// part of the path does not exist, and checkLinks relies on that to catch dangling links.
bool realPath(const std::string& p, std::string& out) {
    char* r = ::realpath(p.c_str(), nullptr);
    if (!r) return false;
    out = r;
    std::free(r);
    return true;
}

// Every existing prefix of the path that is a link must lead to a place inside
// the root; a dangling link is refused too (creating through it would land
// wherever it points).
s32 checkLinks(const std::string& root, const std::vector<std::string>& parts) {
    std::string realRoot;
    // The root may itself be reached through a link, so the comparison uses its resolved form
    // while the walk below starts from the root as given.
    if (!realPath(root, realRoot)) return SCE_ERROR_ERRNO_ENOENT;
    std::string p = root;
    for (const std::string& c : parts) {
        p += '/';
        p += c;
        struct stat sb;
        if (::lstat(p.c_str(), &sb) != 0) return 0;  // nothing further exists to follow
        if (S_ISLNK(sb.st_mode)) {
            std::string real;
            if (!realPath(p, real) || !isInside(realRoot, real)) return SCE_ERROR_ERRNO_EACCES;
        }
    }
    return 0;
}

bool isSep(char c) { return c == '/' || c == '\\'; }

// Called with the lock held.
s32 resolve(State& s, const char* path, Resolved& out) {
    if (!path) return SCE_ERROR_ERRNO_EINVAL;
    std::string str = path;
    std::size_t colon = str.find(':');
    std::size_t sep = str.find_first_of("/\\");
    std::string rest;
    // A colon names a device when it comes before the first separator: "ms0:/a" does, while in
    // "a/b:c" it is part of a file name.
    if (colon != std::string::npos && (sep == std::string::npos || colon < sep)) {
        int d = devIndex(str.substr(0, colon));
        if (d < 0) return SCE_KERNEL_ERROR_NODEV;
        out.dev = d;
        out.parts.clear();
        // After a device name the path starts at the root even without a slash: "ms0:PSP/x" gives
        // the parts PSP and x.
        rest = str.substr(colon + 1);
    } else {
        if (str.empty()) return SCE_ERROR_ERRNO_ENOENT;
        out.dev = s.cwdDev;
        // A leading separator restarts at the root of the current device; otherwise the names are
        // added to the current folder. From PSP_GAME/USRDIR, "data\x.bin" becomes
        // PSP_GAME/USRDIR/data/x.bin.
        out.parts = isSep(str[0]) ? std::vector<std::string>{} : s.cwdParts;
        rest = str;
    }
    std::size_t i = 0;
    // Splits at either kind of slash. Doubled and trailing separators produce empty names, which
    // are dropped like ".", so "a//b/" gives a and b.
    while (i <= rest.size()) {
        std::size_t j = i;
        while (j < rest.size() && !isSep(rest[j])) ++j;
        std::string c = rest.substr(i, j - i);
        // Refused outright, even where it would stay below the root, so parts can be joined to the
        // root without any climbing.
        if (c == "..") return SCE_ERROR_ERRNO_EACCES;
        if (!c.empty() && c != ".") {
            if (c.size() > 255) return SCE_ERROR_ERRNO_ENAMETOOLONG;
            out.parts.push_back(std::move(c));
        }
        i = j + 1;
    }
    // Syntax errors are reported before this point. A device without a root counts as absent,
    // whereas an ejected card gets an error of its own.
    const std::string& root = s.roots[out.dev];
    if (root.empty()) return SCE_KERNEL_ERROR_NODEV;
    if (out.dev == kCard && !s.cardIn) return SCE_ERROR_ERRNO_ENODEV;
    if (s32 e = checkLinks(root, out.parts)) return e;
    out.host = root;
    for (const std::string& c : out.parts) out.host += "/" + c;
    return 0;
}

// Whether changes are allowed on the device at all.
s32 writable(const State& s, int dev) {
    // The disc refuses changes whatever setReadOnly says; the card can be blocked by either its
    // read-only setting or its write-protect switch.
    if (dev == kDisc || s.readOnly[dev]) return SCE_ERROR_ERRNO_EROFS;
    if (dev == kCard && s.writeProtected) return SCE_ERROR_ERRNO_EROFS;
    return 0;
}

// Times are in UTC. If the conversion fails all fields stay zero. Nanoseconds are cut to
// microseconds: 1999 becomes 1.
SceIoDateTime toDateTime(const struct timespec& ts) {
    SceIoDateTime d{};
    std::time_t t = ts.tv_sec;
    struct tm tm;
    if (::gmtime_r(&t, &tm)) {
        d.year = u16(tm.tm_year + 1900);
        d.month = u16(tm.tm_mon + 1);
        d.day = u16(tm.tm_mday);
        d.hour = u16(tm.tm_hour);
        d.minute = u16(tm.tm_min);
        d.second = u16(tm.tm_sec);
        d.microsecond = u32(ts.tv_nsec / 1000);
    }
    return d;
}

SceIoStat toStat(const struct stat& sb) {
    SceIoStat r{};
    bool dir = S_ISDIR(sb.st_mode);
    // The console's type bit is joined with the nine permission bits; the mask drops the host's
    // setuid, setgid and sticky bits.
    r.st_mode = (dir ? FIO_S_IFDIR : S_ISREG(sb.st_mode) ? FIO_S_IFREG : 0) | int(sb.st_mode & 0777);
    r.st_attr = dir ? FIO_SO_IFDIR : FIO_SO_IFREG;
    r.st_size = dir ? 0 : SceOff(sb.st_size);
    r.st_ctime_ = toDateTime(sb.st_ctim);
    r.st_atime_ = toDateTime(sb.st_atim);
    r.st_mtime_ = toDateTime(sb.st_mtim);
    return r;
}

// Called with the lock held.
int allocFd(State& s) {
    // Hands out the lowest free number but does not reserve it: the caller fills the slot under
    // the same lock.
    for (int fd = kFirstFd; fd < kFirstFd + kMaxFds; ++fd)
        if (!s.fds.count(fd)) return fd;
    return -1;
}

// An open file descriptor usable for I/O, or null with the error in `err`.
OpenFile* fileOf(State& s, SceUID fd, s32& err) {
    auto it = s.fds.find(fd);
    // A slot closed asynchronously is still in the table until its result is collected, but it
    // must no longer accept I/O.
    if (it == s.fds.end() || it->second.closing) {
        err = SCE_KERNEL_ERROR_BADF;
        return nullptr;
    }
    if (it->second.isDir) {
        err = SCE_ERROR_ERRNO_EBADF;
        return nullptr;
    }
    if (it->second.dev == kCard && !s.cardIn) {
        err = SCE_ERROR_ERRNO_ENODEV;
        return nullptr;
    }
    return &it->second;
}

s32 regularOnly(const struct stat& sb) {
    if (S_ISREG(sb.st_mode)) return 0;
    return S_ISDIR(sb.st_mode) ? SCE_ERROR_ERRNO_EISDIR : SCE_ERROR_ERRNO_EACCES;
}

s32 doOpen(State& s, const char* path, int flags) {
    Resolved r;
    if (s32 e = resolve(s, path, r)) return e;
    // PSP_O_RDWR holds both access bits, so it serves as the mask. Unlike the host's O_RDONLY,
    // read access is a bit of its own, and flags with neither bit are an error.
    int acc = flags & PSP_O_RDWR;
    if (acc == 0) return SCE_ERROR_ERRNO_EINVAL;
    // Truncating alters the file even when the access is read-only, so it needs a writable device
    // as well.
    bool changes = (acc & PSP_O_WRONLY) || (flags & PSP_O_TRUNC);
    if (changes)
        if (s32 e = writable(s, r.dev)) return e;
    // Only regular files are opened: a pipe or a device would block the caller
    // or never end. The type is checked before the open and again on what was
    // opened, which is opened without waiting for a peer.
    struct stat sb;
    // A failing stat is not an error yet: the file may be about to be created, and the open below
    // reports the real cause.
    if (::stat(r.host.c_str(), &sb) == 0)
        if (s32 e = regularOnly(sb)) return e;
    int hf = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    hf |= acc == PSP_O_RDWR ? O_RDWR : acc == PSP_O_WRONLY ? O_WRONLY : O_RDONLY;
    if (flags & PSP_O_APPEND) hf |= O_APPEND;
    // On a device that cannot be changed the create flag is dropped, not refused. Reading an
    // existing file with it still works, and a missing one is reported as not found.
    if ((flags & PSP_O_CREAT) && writable(s, r.dev) == 0) hf |= O_CREAT;
    if (flags & PSP_O_TRUNC) hf |= O_TRUNC;
    if (flags & PSP_O_EXCL) hf |= O_EXCL;
    // The slot is looked for before the host open, so that a full table fails before any file has
    // been created or truncated.
    int fd = allocFd(s);
    if (fd < 0) return SCE_ERROR_ERRNO_EMFILE;
    int h = ::open(r.host.c_str(), hf, 0666);
    if (h < 0) return fromErrno(errno);
    s32 e = ::fstat(h, &sb) != 0 ? fromErrno(errno) : regularOnly(sb);
    // Non-blocking mode was needed just for the open itself; it is taken off again so that later
    // reads and writes wait for their data.
    if (!e && ::fcntl(h, F_SETFL, ::fcntl(h, F_GETFL) & ~O_NONBLOCK) != 0) e = fromErrno(errno);
    if (e) {
        ::close(h);
        return e;
    }
    OpenFile f;
    f.dev = r.dev;
    f.hostFd = h;
    f.flags = flags;
    s.fds[fd] = std::move(f);
    return fd;
}

s32 doRead(OpenFile& f, void* buf, SceSize size) {
    if (!(f.flags & PSP_O_RDONLY)) return SCE_ERROR_ERRNO_EBADF;
    if (size == 0) return 0;
    if (!buf) return SCE_ERROR_ERRNO_EINVAL;
    // The count is returned as a signed 32-bit number in which negative values are errors, so one
    // call moves at most 2147483647 bytes.
    if (size > u32(INT_MAX)) size = u32(INT_MAX);
    u8* p = static_cast<u8*>(buf);
    SceSize done = 0;
    while (done < size) {
        ssize_t n = ::read(f.hostFd, p + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Bytes already read win over a later error: if 100 bytes arrive and the next read
            // fails, the result is 100. An error code is returned when nothing was read.
            return done ? s32(done) : fromErrno(errno);
        }
        // The end of the file gives a short count, or 0 if the position was already there.
        if (n == 0) break;
        done += SceSize(n);
    }
    return s32(done);
}

s32 doWrite(OpenFile& f, const void* buf, SceSize size) {
    if (!(f.flags & PSP_O_WRONLY)) return SCE_ERROR_ERRNO_EBADF;
    if (size == 0) return 0;
    if (!buf) return SCE_ERROR_ERRNO_EINVAL;
    if (size > u32(INT_MAX)) size = u32(INT_MAX);
    const u8* p = static_cast<const u8*>(buf);
    SceSize done = 0;
    while (done < size) {
        // The host may accept fewer bytes than asked, so the loop carries on from p + done until
        // all are written or an error stops it.
        ssize_t n = ::write(f.hostFd, p + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done ? s32(done) : fromErrno(errno);
        }
        done += SceSize(n);
    }
    return s32(done);
}

SceOff doSeek(OpenFile& f, SceOff offset, int whence) {
    // Translates the origin by name so that nothing depends on the two sets of constants being
    // equal; an unknown origin becomes -1 and is refused.
    int w = whence == PSP_SEEK_SET ? SEEK_SET : whence == PSP_SEEK_CUR ? SEEK_CUR : whence == PSP_SEEK_END ? SEEK_END : -1;
    if (w < 0) return SCE_ERROR_ERRNO_EINVAL;
    off_t r = ::lseek(f.hostFd, off_t(offset), w);
    if (r < 0) return fromErrno(errno);
    return SceOff(r);
}

// Starts an asynchronous operation whose result is already known.
int finishAsync(OpenFile& f, SceOff result) {
    // The slot holds a single result, so callers rule out a pending one first. The 0 returned
    // means the operation was accepted; its own outcome, errors included, waits in result.
    f.pending = true;
    f.result = result;
    return 0;
}

// Hands a result over once; asking again gives NOASYNC. The return value concerns the collecting,
// while the operation's outcome goes to res, which may be null to discard it.
int collect(State& s, SceUID fd, SceOff* res) {
    auto it = s.fds.find(fd);
    if (it == s.fds.end()) return SCE_KERNEL_ERROR_BADF;
    OpenFile& f = it->second;
    if (!f.pending) return SCE_KERNEL_ERROR_NOASYNC;
    if (res) *res = f.result;
    f.pending = false;
    // Erasing destroys what f refers to, so this has to be the last use of it.
    if (f.closing) s.fds.erase(it);
    return 0;
}

// Resetting hostFd keeps a second call from closing a number the host may have given out again.
void closeHost(OpenFile& f) {
    if (f.hostFd >= 0) ::close(f.hostFd);
    f.hostFd = -1;
}

}  // namespace

SceUID sceIoOpen(const char* path, int flags, SceMode) {
    State& s = st();
    std::lock_guard lock(s.m);
    s32 r = doOpen(s, path, flags);
    logf("io: open %s 0x%x -> %d", path ? path : "(null)", unsigned(flags), r);
    return r;
}

// Does not go through fileOf, so a file on an ejected card can still be closed. A result not yet
// collected is lost with the slot.
int sceIoClose(SceUID fd) {
    State& s = st();
    std::lock_guard lock(s.m);
    auto it = s.fds.find(fd);
    if (it == s.fds.end() || it->second.closing) return SCE_KERNEL_ERROR_BADF;
    if (it->second.isDir) return SCE_ERROR_ERRNO_EBADF;
    closeHost(it->second);
    s.fds.erase(it);
    return 0;
}

// The lock is held during the host read, so the slot cannot be closed by another thread meanwhile;
// other I/O calls wait for that long.
int sceIoRead(SceUID fd, void* buf, SceSize size) {
    State& s = st();
    std::lock_guard lock(s.m);
    s32 err = 0;
    OpenFile* f = fileOf(s, fd, err);
    return f ? doRead(*f, buf, size) : err;
}

int sceIoWrite(SceUID fd, const void* buf, SceSize size) {
    State& s = st();
    std::lock_guard lock(s.m);
    s32 err = 0;
    OpenFile* f = fileOf(s, fd, err);
    return f ? doWrite(*f, buf, size) : err;
}

SceOff sceIoLseek(SceUID fd, SceOff offset, int whence) {
    State& s = st();
    std::lock_guard lock(s.m);
    s32 err = 0;
    OpenFile* f = fileOf(s, fd, err);
    return f ? doSeek(*f, offset, whence) : err;
}

namespace io {

int flush(SceUID fd) {
    State& s = st();
    std::lock_guard lock(s.m);
    s32 err = 0;
    OpenFile* f = fileOf(s, fd, err);
    if (!f) return err;
    // fsync waits until the host has passed the file's data on to its storage device.
    if (f->hostFd < 0 || ::fsync(f->hostFd) != 0) return f->hostFd < 0 ? SCE_ERROR_ERRNO_EBADF : fromErrno(errno);
    return 0;
}

}  // namespace io

int sceIoLseek32(SceUID fd, int offset, int whence) { return int(sceIoLseek(fd, offset, whence)); }

SceUID sceIoOpenAsync(const char* path, int flags, SceMode) {
    State& s = st();
    std::lock_guard lock(s.m);
    s32 r = doOpen(s, path, flags);
    logf("io: open async %s 0x%x -> %d", path ? path : "(null)", unsigned(flags), r);
    if (r < 0) return r;
    // The descriptor itself is the result to collect, and until then further asynchronous calls on
    // it report busy. A failed open returned above and leaves no slot behind.
    finishAsync(s.fds[r], r);
    return r;
}

int sceIoCloseAsync(SceUID fd) {
    State& s = st();
    std::lock_guard lock(s.m);
    s32 err = 0;
    OpenFile* f = fileOf(s, fd, err);
    if (!f) return err;
    if (f->pending) return SCE_KERNEL_ERROR_ASYNC_BUSY;
    // The host file is closed now, but the slot stays so that the result can be fetched. Its
    // number is not handed out again until collect erases it.
    closeHost(*f);
    f->closing = true;
    return finishAsync(*f, 0);
}

int sceIoReadAsync(SceUID fd, void* buf, SceSize size) {
    State& s = st();
    std::lock_guard lock(s.m);
    s32 err = 0;
    OpenFile* f = fileOf(s, fd, err);
    if (!f) return err;
    if (f->pending) return SCE_KERNEL_ERROR_ASYNC_BUSY;
    // The buffer is already filled when this returns. An error from doRead is stored as the result
    // and does not become the return value.
    return finishAsync(*f, doRead(*f, buf, size));
}

int sceIoWriteAsync(SceUID fd, const void* buf, SceSize size) {
    State& s = st();
    std::lock_guard lock(s.m);
    s32 err = 0;
    OpenFile* f = fileOf(s, fd, err);
    if (!f) return err;
    if (f->pending) return SCE_KERNEL_ERROR_ASYNC_BUSY;
    return finishAsync(*f, doWrite(*f, buf, size));
}

int sceIoLseekAsync(SceUID fd, SceOff offset, int whence) {
    State& s = st();
    std::lock_guard lock(s.m);
    s32 err = 0;
    OpenFile* f = fileOf(s, fd, err);
    if (!f) return err;
    if (f->pending) return SCE_KERNEL_ERROR_ASYNC_BUSY;
    return finishAsync(*f, doSeek(*f, offset, whence));
}

int sceIoWaitAsync(SceUID fd, SceOff* res) {
    State& s = st();
    std::lock_guard lock(s.m);
    return collect(s, fd, res);
}

int sceIoWaitAsyncCB(SceUID fd, SceOff* res) {
    int r;
    {
        // This scope releases the lock before callbacks run: one that used an I/O function would
        // otherwise block on the mutex its own thread holds.
        State& s = st();
        std::lock_guard lock(s.m);
        r = collect(s, fd, res);
    }
    // The wait is a callback point even though it never has to block.
    if (kernel::running()) sceKernelCheckCallback();
    return r;
}

// No operation is ever still under way, so polling and waiting come to the same.
int sceIoPollAsync(SceUID fd, SceOff* res) { return sceIoWaitAsync(fd, res); }

int sceIoGetAsyncStat(SceUID fd, int poll, SceOff* res) {
    return poll ? sceIoPollAsync(fd, res) : sceIoWaitAsync(fd, res);
}

SceUID sceIoDopen(const char* path) {
    State& s = st();
    std::lock_guard lock(s.m);
    Resolved r;
    if (s32 e = resolve(s, path, r)) return e;
    struct stat sb;
    if (::stat(r.host.c_str(), &sb) != 0) return fromErrno(errno);
    if (!S_ISDIR(sb.st_mode)) return SCE_ERROR_ERRNO_ENOTDIR;
    // Found before opendir, so the failure path has no directory handle to release.
    int fd = allocFd(s);
    if (fd < 0) return SCE_ERROR_ERRNO_EMFILE;
    DIR* d = ::opendir(r.host.c_str());
    if (!d) return fromErrno(errno);
    OpenFile f;
    f.isDir = true;
    f.dev = r.dev;
    std::vector<DirEntry> found;
    while (struct dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::vector<std::string> parts = r.parts;
        parts.push_back(name);
        // Links that lead out of the device's folder are not shown.
        if (checkLinks(s.roots[r.dev], parts) != 0) continue;
        struct stat eb;
        // An entry that cannot be examined, for instance because it has just disappeared, is left
        // out and does not fail the whole listing.
        if (::stat((r.host + "/" + name).c_str(), &eb) != 0) continue;
        found.push_back({name, toStat(eb)});
    }
    ::closedir(d);
    // readdir promises no order; sorting by name makes the listing the same on each host.
    std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    // A device's top folder has no "." and ".." entries. Elsewhere they are added after the sort
    // so that they come first.
    if (!r.parts.empty()) {
        struct stat pb;
        std::string parent = r.host.substr(0, r.host.rfind('/'));
        // If the parent cannot be examined, ".." carries the folder's own data.
        if (::stat(parent.c_str(), &pb) != 0) pb = sb;
        f.entries.push_back({".", toStat(sb)});
        f.entries.push_back({"..", toStat(pb)});
    }
    for (auto& e : found) f.entries.push_back(std::move(e));
    s.fds[fd] = std::move(f);
    return fd;
}

// Returns 1 for each entry and 0 once the listing is used up, so callers loop while the result is
// positive.
int sceIoDread(SceUID fd, SceIoDirent* dir) {
    State& s = st();
    std::lock_guard lock(s.m);
    auto it = s.fds.find(fd);
    if (it == s.fds.end()) return SCE_KERNEL_ERROR_BADF;
    OpenFile& f = it->second;
    if (!f.isDir) return SCE_ERROR_ERRNO_EBADF;
    if (!dir) return SCE_ERROR_ERRNO_EINVAL;
    if (f.dev == kCard && !s.cardIn) return SCE_ERROR_ERRNO_ENODEV;
    if (f.next >= f.entries.size()) return 0;
    const DirEntry& e = f.entries[f.next++];
    dir->d_stat = e.stat;
    std::memset(dir->d_name, 0, sizeof dir->d_name);
    // Copies at most one byte less than the field holds; with the clearing before it the name
    // always ends in a zero, and a longer one is cut.
    std::memcpy(dir->d_name, e.name.data(), std::min(e.name.size(), sizeof dir->d_name - 1));
    return 1;
}

int sceIoDclose(SceUID fd) {
    State& s = st();
    std::lock_guard lock(s.m);
    auto it = s.fds.find(fd);
    if (it == s.fds.end()) return SCE_KERNEL_ERROR_BADF;
    if (!it->second.isDir) return SCE_ERROR_ERRNO_EBADF;
    s.fds.erase(it);
    return 0;
}

int sceIoMkdir(const char* path, SceMode) {
    State& s = st();
    std::lock_guard lock(s.m);
    Resolved r;
    if (s32 e = resolve(s, path, r)) return e;
    if (s32 e = writable(s, r.dev)) return e;
    if (r.parts.empty()) return SCE_ERROR_ERRNO_EEXIST;
    // The console's mode (often 0) would make the host folder unusable.
    if (::mkdir(r.host.c_str(), 0777) != 0) return fromErrno(errno);
    return 0;
}

int sceIoRmdir(const char* path) {
    State& s = st();
    std::lock_guard lock(s.m);
    Resolved r;
    if (s32 e = resolve(s, path, r)) return e;
    if (s32 e = writable(s, r.dev)) return e;
    if (r.parts.empty()) return SCE_ERROR_ERRNO_EACCES;  // the device's own folder stays
    if (::rmdir(r.host.c_str()) != 0) return fromErrno(errno);
    return 0;
}

int sceIoChdir(const char* path) {
    State& s = st();
    std::lock_guard lock(s.m);
    Resolved r;
    if (s32 e = resolve(s, path, r)) return e;
    struct stat sb;
    if (::stat(r.host.c_str(), &sb) != 0) return fromErrno(errno);
    if (!S_ISDIR(sb.st_mode)) return SCE_ERROR_ERRNO_ENOTDIR;
    // Changed after every check has passed, so a failed call leaves the current folder as it was.
    s.cwdDev = r.dev;
    s.cwdParts = r.parts;
    return 0;
}

int sceIoRemove(const char* path) {
    State& s = st();
    std::lock_guard lock(s.m);
    Resolved r;
    if (s32 e = resolve(s, path, r)) return e;
    if (s32 e = writable(s, r.dev)) return e;
    if (r.parts.empty()) return SCE_ERROR_ERRNO_EACCES;
    struct stat sb;
    // lstat looks at the name itself, so a link to a folder counts as a link and is removed, not
    // what it points to.
    if (::lstat(r.host.c_str(), &sb) != 0) return fromErrno(errno);
    if (S_ISDIR(sb.st_mode)) return SCE_ERROR_ERRNO_EISDIR;
    if (::unlink(r.host.c_str()) != 0) return fromErrno(errno);
    return 0;
}

int sceIoRename(const char* oldPath, const char* newPath) {
    State& s = st();
    std::lock_guard lock(s.m);
    Resolved a, b;
    if (s32 e = resolve(s, oldPath, a)) return e;
    if (s32 e = resolve(s, newPath, b)) return e;
    if (a.dev != b.dev) return SCE_ERROR_ERRNO_EXDEV;
    if (s32 e = writable(s, a.dev)) return e;
    if (a.parts.empty() || b.parts.empty()) return SCE_ERROR_ERRNO_EACCES;
    struct stat sb;
    // The source is checked first, so a missing one is reported as such even if the new name
    // exists. The target needs its own check because the host's rename would replace an existing
    // file without a word.
    if (::lstat(a.host.c_str(), &sb) != 0) return fromErrno(errno);
    // The card's file system does not replace an existing name.
    if (::lstat(b.host.c_str(), &sb) == 0) return SCE_ERROR_ERRNO_EEXIST;
    if (::rename(a.host.c_str(), b.host.c_str()) != 0) return fromErrno(errno);
    return 0;
}

int sceIoGetstat(const char* path, SceIoStat* stat) {
    State& s = st();
    std::lock_guard lock(s.m);
    Resolved r;
    if (s32 e = resolve(s, path, r)) return e;
    if (!stat) return SCE_ERROR_ERRNO_EINVAL;
    struct stat sb;
    if (::stat(r.host.c_str(), &sb) != 0) return fromErrno(errno);
    *stat = toStat(sb);
    return 0;
}

int sceIoDevctl(const char* dev, unsigned int cmd, void* indata, int inlen, void* outdata, int outlen) {
    if (!dev) return SCE_ERROR_ERRNO_EINVAL;
    std::string name = dev;
    // Accepts "ms0:" and "ms0" alike; without a colon find gives npos and the whole name is kept.
    name = name.substr(0, name.find(':'));
    io::DevctlHandler handler;
    {
        State& s = st();
        std::lock_guard lock(s.m);
        auto h = s.handlers.find(name);
        if (h != s.handlers.end()) {
            // An installed handler comes before the built-in commands and may serve names devIndex
            // does not know. It is copied here and called after the lock is gone, so it can use
            // the I/O functions itself.
            handler = h->second;
        } else {
            int d = devIndex(name);
            if (d < 0) return SCE_KERNEL_ERROR_NODEV;
            if (d != kCard) return SCE_KERNEL_ERROR_UNSUP;
            switch (cmd) {
            case IO_DEVCTL_MS_REGISTER_CALLBACK: {
                if (!indata || inlen < 4) return SCE_ERROR_ERRNO_EINVAL;
                SceUID id = SceUID(rdU32(indata));
                // An id is kept once however often it is registered, so a card change notifies it
                // once.
                if (std::find(s.callbacks.begin(), s.callbacks.end(), id) == s.callbacks.end())
                    s.callbacks.push_back(id);
                return 0;
            }
            case IO_DEVCTL_MS_UNREGISTER_CALLBACK: {
                if (!indata || inlen < 4) return SCE_ERROR_ERRNO_EINVAL;
                SceUID id = SceUID(rdU32(indata));
                auto it = std::find(s.callbacks.begin(), s.callbacks.end(), id);
                if (it == s.callbacks.end()) return SCE_ERROR_ERRNO_EINVAL;
                s.callbacks.erase(it);
                return 0;
            }
            case IO_DEVCTL_MS_FREE_SPACE: {
                if (!indata || inlen < 4) return SCE_ERROR_ERRNO_EINVAL;
                // The input holds the console address of the record, not the record itself. The
                // whole record must lie in console memory before it is written there.
                u32 addr = rdU32(indata);
                if (!mem::contains(addr, sizeof(SceIoFreeSpace))) return SCE_ERROR_ERRNO_EINVAL;
                if (!s.cardIn) return SCE_ERROR_ERRNO_ENODEV;
                // Counts are 32-bit fields, so larger ones stick at the maximum. With the default
                // card, 2 GiB / 32768 gives 65536 clusters of 64 sectors, or 4194304 sectors, and
                // 1 GiB free gives 32768 clusters.
                auto clamp = [](u64 v) { return u32(std::min<u64>(v, 0xFFFFFFFFu)); };
                SceIoFreeSpace rec;
                rec.sectorsPerCluster = u32(kClusterBytes / kSectorBytes);
                rec.bytesPerSector = kSectorBytes;
                rec.totalClusters = clamp(s.cardTotal / kClusterBytes);
                rec.freeClusters = clamp(s.cardFree / kClusterBytes);
                // Multiplied in 64 bits, since a large cluster count times 64 would wrap in 32
                // before the clamp could act.
                rec.totalSectors = clamp(u64(rec.totalClusters) * rec.sectorsPerCluster);
                std::memcpy(mem::ptr(addr), &rec, sizeof rec);
                return 0;
            }
            case IO_DEVCTL_MS_WRITE_PROTECTED:
                if (!outdata || outlen < 4) return SCE_ERROR_ERRNO_EINVAL;
                if (!s.cardIn) return SCE_ERROR_ERRNO_ENODEV;
                wrU32(outdata, s.writeProtected ? 1 : 0);
                return 0;
            default:
                return SCE_KERNEL_ERROR_UNSUP;
            }
        }
    }
    return handler(cmd, indata, inlen, outdata, outlen);
}

namespace io {

void setRoot(const std::string& device, const std::string& hostDir) {
    int d = devIndex(bareName(device));
    if (d < 0) {
        logf("io: no device %s", device.c_str());
        return;
    }
    State& s = st();
    std::lock_guard lock(s.m);
    // Trailing slashes go because resolve and checkLinks add their own; "/" alone is kept. Files
    // that are already open stay with the old folder.
    std::string dir = hostDir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    s.roots[d] = dir;
}

void setReadOnly(const std::string& device, bool on) {
    int d = devIndex(bareName(device));
    if (d < 0) return;
    State& s = st();
    std::lock_guard lock(s.m);
    s.readOnly[d] = on;
}

std::string root(const std::string& device) {
    int d = devIndex(bareName(device));
    if (d < 0) return {};
    State& s = st();
    std::lock_guard lock(s.m);
    return s.roots[d];
}

void reset() {
    State& s = st();
    std::lock_guard lock(s.m);
    // Slots do not close their host file when destroyed, so this must come before the clear. Roots
    // and read-only settings survive a reset.
    for (auto& [fd, f] : s.fds) closeHost(f);
    s.fds.clear();
    s.cwdDev = kDisc;
    s.cwdParts = {"PSP_GAME", "USRDIR"};
    s.cardIn = true;
    s.writeProtected = false;
    s.cardTotal = 2ull << 30;
    s.cardFree = 1ull << 30;
    s.callbacks.clear();
    s.handlers.clear();
}

void setCardInserted(bool inserted) {
    std::vector<SceUID> notify;
    {
        State& s = st();
        std::lock_guard lock(s.m);
        // Setting the state it already has notifies nobody.
        if (s.cardIn == inserted) return;
        s.cardIn = inserted;
        // Works on a copy so that the lock is free while callbacks are notified. Without a running
        // kernel the state changes but no one is told.
        notify = s.callbacks;
    }
    logf("io: memory card %s", inserted ? "inserted" : "ejected");
    if (!kernel::running()) return;
    for (SceUID id : notify) sceKernelNotifyCallback(id, inserted ? IO_MS_INSERTED : IO_MS_EJECTED);
}

bool cardInserted() {
    State& s = st();
    std::lock_guard lock(s.m);
    return s.cardIn;
}

void setCardWriteProtected(bool on) {
    State& s = st();
    std::lock_guard lock(s.m);
    s.writeProtected = on;
}

void setCardSpace(u64 totalBytes, u64 freeBytes) {
    State& s = st();
    std::lock_guard lock(s.m);
    s.cardTotal = totalBytes;
    // Keeps the free space from exceeding the total that devctl reports beside it.
    s.cardFree = std::min(freeBytes, totalBytes);
}

void setDevctlHandler(const std::string& device, DevctlHandler handler) {
    State& s = st();
    std::lock_guard lock(s.m);
    std::string name = bareName(device);
    // An empty handler uninstalls the current one, which brings back the built-in commands for
    // that name.
    if (handler)
        s.handlers[name] = std::move(handler);
    else
        s.handlers.erase(name);
}

// Follows the same rules as the file calls and gives an empty string when the path is refused. The
// file need not exist, since checkLinks stops at the first missing name.
std::string hostPath(const std::string& consolePath) {
    State& s = st();
    std::lock_guard lock(s.m);
    Resolved r;
    if (resolve(s, consolePath.c_str(), r) != 0) return {};
    return r.host;
}

}  // namespace io
