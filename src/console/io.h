// The console's file devices over host folders.
//
// "disc0:" (read-only), "ms0:" and "fatms0:" (the memory card: one folder under
// two names) and "host0:" each map to a host folder set with io::setRoot.
// Paths are "dev:/a/b", "dev:a/b", or relative to the folder of sceIoChdir
// (at start "disc0:/PSP_GAME/USRDIR", where a disc program starts); '/' and
// '\' both separate. A path with a ".." component, or one that reaches outside
// its device's folder through a symbolic link, is refused with
// SCE_ERROR_ERRNO_EACCES and touches nothing. Only regular files open: a pipe,
// a device or a socket is answered with SCE_ERROR_ERRNO_EACCES, without waiting.
//
// The asynchronous forms do their work at once: a poll right after the start
// answers done. Directory listings are sorted by name (bytewise); every folder
// but a device's root lists "." and ".." first, as the card's file system does.
#pragma once

#include "console/kernel.h"
#include "console/types.h"

#include <functional>
#include <string>

using SceMode = int;
using SceOff = s64;

// Errors: the console's negative codes.
enum : s32 {
    SCE_ERROR_ERRNO_ENOENT = s32(0x80010002),        // no such file or folder
    SCE_ERROR_ERRNO_EIO = s32(0x80010005),           // host read or write failed
    SCE_ERROR_ERRNO_EBADF = s32(0x80010009),         // descriptor not open for this operation
    SCE_ERROR_ERRNO_ENOMEM = s32(0x8001000C),
    SCE_ERROR_ERRNO_EACCES = s32(0x8001000D),        // path refused (leaves its device's folder, or names no regular file)
    SCE_ERROR_ERRNO_EEXIST = s32(0x80010011),
    SCE_ERROR_ERRNO_EXDEV = s32(0x80010012),         // rename across devices
    SCE_ERROR_ERRNO_ENODEV = s32(0x80010013),        // memory card not inserted
    SCE_ERROR_ERRNO_ENOTDIR = s32(0x80010014),
    SCE_ERROR_ERRNO_EISDIR = s32(0x80010015),
    SCE_ERROR_ERRNO_EINVAL = s32(0x80010016),
    SCE_ERROR_ERRNO_EMFILE = s32(0x80010018),        // descriptor table full
    SCE_ERROR_ERRNO_ENOSPC = s32(0x8001001C),
    SCE_ERROR_ERRNO_EROFS = s32(0x8001001E),         // disc, or write-protected card
    SCE_ERROR_ERRNO_ENOTEMPTY = s32(0x8001005A),
    SCE_ERROR_ERRNO_ENAMETOOLONG = s32(0x8001005B),
    SCE_KERNEL_ERROR_NODEV = s32(0x80020321),        // unknown device name
    SCE_KERNEL_ERROR_BADF = s32(0x80020323),         // not an open descriptor
    SCE_KERNEL_ERROR_UNSUP = s32(0x80020325),        // device control not supported
    SCE_KERNEL_ERROR_NOASYNC = s32(0x80020328),      // no asynchronous operation to wait for
    SCE_KERNEL_ERROR_ASYNC_BUSY = s32(0x80020329),   // previous asynchronous result not collected
};

// Open flags.
enum : int {
    PSP_O_RDONLY = 0x0001,
    PSP_O_WRONLY = 0x0002,
    PSP_O_RDWR = 0x0003,
    PSP_O_APPEND = 0x0100,
    PSP_O_CREAT = 0x0200,
    PSP_O_TRUNC = 0x0400,
    PSP_O_EXCL = 0x0800,
};

enum : int { PSP_SEEK_SET = 0, PSP_SEEK_CUR = 1, PSP_SEEK_END = 2 };

// Mode bits of a status record.
enum : int {
    FIO_S_IFMT = 0xF000,
    FIO_S_IFLNK = 0x4000,
    FIO_S_IFDIR = 0x1000,
    FIO_S_IFREG = 0x2000,
};
// Attribute bits of a status record.
enum : unsigned { FIO_SO_IFDIR = 0x0010, FIO_SO_IFREG = 0x0020 };

// Device controls.
enum : unsigned {
    IO_DEVCTL_MS_REGISTER_CALLBACK = 0x02415821,    // "fatms0:", in: 4-byte callback id
    IO_DEVCTL_MS_UNREGISTER_CALLBACK = 0x02415822,  // "fatms0:", in: 4-byte callback id
    IO_DEVCTL_MS_FREE_SPACE = 0x02425818,           // "ms0:", in: 4-byte address of an SceIoFreeSpace
    IO_DEVCTL_MS_WRITE_PROTECTED = 0x02425824,      // "ms0:", out: 4 bytes, 1 when write-protected
};

// Card insert/eject notification arguments.
enum : int { IO_MS_INSERTED = 1, IO_MS_EJECTED = 2 };

// The layout of the clock's date-time record, kept here so the file devices
// do not depend on the clock.
struct SceIoDateTime {
    u16 year;
    u16 month;
    u16 day;
    u16 hour;
    u16 minute;
    u16 second;
    u32 microsecond;
};
static_assert(sizeof(SceIoDateTime) == 16);

struct SceIoStat {
    SceMode st_mode;
    unsigned st_attr;
    SceOff st_size;
    // Trailing underscores: the host's <sys/stat.h> defines the plain names as macros.
    SceIoDateTime st_ctime_;
    SceIoDateTime st_atime_;
    SceIoDateTime st_mtime_;
    unsigned st_private[6];
};
static_assert(sizeof(SceIoStat) == 88);

struct SceIoDirent {
    SceIoStat d_stat;
    char d_name[256];
    u32 d_private;  // console address; left as the caller set it
    u32 dummy;
};
static_assert(sizeof(SceIoDirent) == 352);
static_assert(offsetof(SceIoDirent, d_name) == 88);

// The memory card's free-space record (five words).
struct SceIoFreeSpace {
    u32 totalClusters;
    u32 freeClusters;
    u32 totalSectors;
    u32 bytesPerSector;
    u32 sectorsPerCluster;
};
static_assert(sizeof(SceIoFreeSpace) == 20);

// Files. Descriptors are small positive numbers.
SceUID sceIoOpen(const char* path, int flags, SceMode mode);
int sceIoClose(SceUID fd);
int sceIoRead(SceUID fd, void* buf, SceSize size);
int sceIoWrite(SceUID fd, const void* buf, SceSize size);
SceOff sceIoLseek(SceUID fd, SceOff offset, int whence);
int sceIoLseek32(SceUID fd, int offset, int whence);

// Asynchronous forms: the start returns 0 (the open: the descriptor); the
// operation's result is collected once by a wait or poll.
SceUID sceIoOpenAsync(const char* path, int flags, SceMode mode);
int sceIoCloseAsync(SceUID fd);
int sceIoReadAsync(SceUID fd, void* buf, SceSize size);
int sceIoWriteAsync(SceUID fd, const void* buf, SceSize size);
int sceIoLseekAsync(SceUID fd, SceOff offset, int whence);
int sceIoWaitAsync(SceUID fd, SceOff* res);
int sceIoWaitAsyncCB(SceUID fd, SceOff* res);  // a callback point
int sceIoPollAsync(SceUID fd, SceOff* res);    // 0 done, 1 still busy
int sceIoGetAsyncStat(SceUID fd, int poll, SceOff* res);

// Folders.
SceUID sceIoDopen(const char* path);
int sceIoDread(SceUID fd, SceIoDirent* dir);  // 1 an entry, 0 the end
int sceIoDclose(SceUID fd);
int sceIoMkdir(const char* path, SceMode mode);
int sceIoRmdir(const char* path);
int sceIoChdir(const char* path);

int sceIoRemove(const char* path);
int sceIoRename(const char* oldPath, const char* newPath);
int sceIoGetstat(const char* path, SceIoStat* stat);

int sceIoDevctl(const char* dev, unsigned int cmd, void* indata, int inlen, void* outdata, int outlen);

// Host side.
namespace io {

// Maps a device ("disc0:", "ms0:", "host0:"; the colon may be left out) to a
// host folder. "ms0:" and "fatms0:" share one folder. An empty hostDir unmaps.
void setRoot(const std::string& device, const std::string& hostDir);
std::string root(const std::string& device);
// Refuses every change on the device, as on the disc ("host0:" laid over the disc folder).
void setReadOnly(const std::string& device, bool on);

// Closes every descriptor, forgets registered callbacks and device-control
// handlers, sets the current folder back and puts a fresh card in: inserted,
// writable, 1 GB free of 2 GB. Roots and their read-only marks stay.
void reset();

// Memory card. Insert and eject notify every registered callback (1 inserted,
// 2 ejected); call them on a console thread or from kernel::post.
void setCardInserted(bool inserted);
bool cardInserted();
void setCardWriteProtected(bool on);
void setCardSpace(u64 totalBytes, u64 freeBytes);
// Flushes what was written through an open file to the card (and its folder
// entry), so that it survives a power cut; 0 or the card's error.
int flush(SceUID fd);

// Device controls of other devices (the USB device) are handed to a handler.
using DevctlHandler = std::function<int(unsigned cmd, void* indata, int inlen, void* outdata, int outlen)>;
void setDevctlHandler(const std::string& device, DevctlHandler handler);

// The host path a console path names, after the same checks as the calls;
// empty when refused or unknown.
std::string hostPath(const std::string& consolePath);

}  // namespace io
