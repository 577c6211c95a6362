// The file loader: every data file is loaded by its FileId through two loader
// threads, expanded when packed, and handed to a completion callback on the
// expanding thread. Callers poll fileIsDone / fileAllDone from their steps.
#pragma once

#include "console/types.h"

#include <cstddef>

// Bits 16-18 the category, bits 0-15 the index inside it.
using FileId = u32;

enum : u32 {
    FILE_CAT_COMMON_SOUND = 0,
    FILE_CAT_COMMON_TEXT = 1,
    FILE_CAT_LANG_SOUND = 2,   // sound archive of the sound language (settings word 0)
    FILE_CAT_LANG_TEXT = 3,    // text archive of the text language (settings word 1)
    FILE_CAT_OVERLAY = 4,      // the overlay archive: overlay images, the file list
};

constexpr u32 fileCategory(FileId id) { return (id >> 16) & 7; }
constexpr u32 fileIndex(FileId id) { return id & 0xFFFF; }
constexpr FileId fileMakeId(u32 category, u32 index) { return (category & 7) << 16 | (index & 0xFFFF); }

// Option flags.
enum : u32 {
    FILE_LOAD_UNCHANGED = 1u << 0,   // no expansion: the target buffer and heap apply to the read buffer
    FILE_LOAD_URGENT = 1u << 1,      // ahead of every non-urgent waiting request
    FILE_OWN_READ_BUFFER = 1u << 24, // the read buffer is the caller's
    FILE_OWN_TARGET_BUFFER = 1u << 25,
};

struct FileLoadOptions {
    u32 flags;
    u32 readBuffer;    // console address; 0 = allocate one
    u32 targetBuffer;  // console address; 0 = allocate one
    s32 readHeap;      // 0 = the current heap at submission
    s32 targetHeap;
};
static_assert(sizeof(FileLoadOptions) == 20);

struct FileLoadResult {
    u8 callerData[64];  // copied from the request; word 0 is an address for the standard callbacks
    u32 fileId;
    u32 data;           // the loaded block (0 when the load failed)
    u32 size;           // bytes of data
};
static_assert(sizeof(FileLoadResult) == 76);
static_assert(offsetof(FileLoadResult, fileId) == 64);
static_assert(offsetof(FileLoadResult, data) == 68);
static_assert(offsetof(FileLoadResult, size) == 72);

// Runs on the expander thread when a load completes. A load that cannot be
// completed (damaged packed data, a file that cannot be read) completes with
// data 0 and size 0.
using FileLoadCallback = void (*)(const FileLoadResult* result);

inline constexpr int kFileRequestCount = 192;
inline constexpr u32 kFileSectorSize = 2048;

// Devices of fileInit.
enum : int {
    FILE_DEV_NONE = 0,
    FILE_DEV_HOST_KIT = 1,      // host files by path through the archive kit
    FILE_DEV_HOST_ARCHIVE = 2,  // 2..5: archive members, with the host file list
    FILE_DEV_ARCHIVE = 6,       // the finished game
    FILE_DEV_HOST_DIRECT = 7,   // host files by path, direct file I/O
};

// Lifecycle. fileInit sets the device, builds the pool, runs the device's init
// (the host devices read the file list into overlay area 18), starts the threads
// and clears the preloaded table.
void fileInit(int device);
void fileShutdown();
void fileStartThreads();
void fileStopThreads();
void fileKillThreads();
int fileDevice();

// Submission: 1 when queued; 0 when refused (no free request, caller data
// longer than the 76-byte result area).
int fileLoad(FileId id, FileLoadCallback callback, const void* data, u32 length);
int fileLoadEx(FileId id, FileLoadCallback callback, const void* data, u32 length, const FileLoadOptions* options);
int fileLoadFlags(FileId id, FileLoadCallback callback, const void* data, u32 length, u32 flags);

int fileCancel(FileId id);
void fileCancelAll();
int fileIsDone(FileId id);
int fileAllDone();
// Bytes, in whole 2048-byte sectors (what an unchanged load delivers); 0 when
// the device has no size function or the file is unknown.
u32 fileGetSize(FileId id);

// Once per frame at frame end (from the archive layer's frame service): wakes a
// loader thread while the display holds the volatile memory, then runs the
// archive layer's per-frame step.
void fileFrameService();

// Paths from the file list (host devices). out holds at least 256 characters;
// nothing is written when the list has no record for the file.
void fileBuildPath(FileId id, char* out, const char* root);
void fileBuildHostPath(FileId id, char* out);
// What a file id names on the current device, for the log and messages:
// "member 3 of disc0:/PSP_GAME/USRDIR/OVER.cpk", or the host path.
void fileDescribe(FileId id, char* out, u32 size);

// The file list image lives at the base of overlay area 18; the host devices
// read it from this host file at start.
inline constexpr u32 kFileListBase = 0x09D29800;
inline constexpr u32 kFileListCapacity = 0x0A000000 - kFileListBase;
inline constexpr const char* kFileListHostPath = "host0:filelist.bin";
inline constexpr u32 kFileListCat4Record = 0x80;
inline constexpr u32 kFileListArchiveTable = 0x180;
// Reads the file list image into overlay area 18; 1 when read. The host
// devices' init calls it.
int fileReadFileList();
// The image's length as read (0: none).
u32 fileListSize();

// Preloaded blocks: while enabled, a request for a listed file takes the block
// as its read buffer instead of reading. The loader never fills the table.
inline constexpr int kFilePreloadCount = 16;
struct FilePreloadEntry {
    u32 fileId;
    u32 block;  // console address
};
void filePreloadSet(int slot, FileId id, u32 block);
void filePreloadEnable(int on);
void filePreloadClear();

// Standard completion callbacks. Caller-data word 0 is an address.
void fileOnTextureSet(const FileLoadResult* result);
void fileOnTexture(const FileLoadResult* result);
void fileOnRelocBlock(const FileLoadResult* result);
void fileOnStorePointer(const FileLoadResult* result);
// block + the u32 at byte 8 of the block.
void* fileOffsetPointer(void* block);

struct TexImage;
// Removes each non-null instance of the array of instance addresses (count
// read from countAt) from its layer and destroys it.
void mdiDestroyArray(u32* instances, const u32* countAt);
// A copy of the registered texture srcId under newId, in a 16-byte-aligned
// block on the current heap, not registered; null when the ids are equal, the
// source is not registered, newId is taken or the allocation fails.
TexImage* txmCloneAs(u32 srcId, u32 newId);
