// The archive file-system kit: binds archives (and file lists) and loads their
// members by id or by path, over the console's file devices.
//
// Work is done synchronously: a bind is carried out by the next server step, a
// load by the next server step or status poll, whichever comes first. Until
// then they report busy, so a caller that polls once a frame sees at least one
// busy answer for a bind.
#pragma once

#include "console/kernel.h"
#include "console/types.h"

// Configuration words, in the kit's order.
enum : int {
    kFsCfgThreadModel = 0,
    kFsCfgBinds = 1,        // binds that may exist at once
    kFsCfgLoaders = 2,
    kFsCfgGroupLoaders = 3,
    kFsCfgStdioHandles = 4,
    kFsCfgReserved = 5,
    kFsCfgBinders = 6,
    kFsCfgRequests = 7,
    kFsCfgMaxPath = 8,
    kFsCfgWords = 9,
};

enum : int {
    kFsStatusStop = 0,       // idle: nothing asked, or stopped
    kFsStatusBusy = 1,
    kFsStatusComplete = 2,
    kFsStatusError = 3,
};

// Bind error codes (fsBindErrorCode).
enum : int {
    kFsErrNone = 0,
    kFsErrNotFound = 1,      // the archive cannot be opened
    kFsErrRead = 2,          // a read failed (media gone)
    kFsErrBadArchive = 3,    // not an archive, damaged tables, or tables too large for the buffer
};

inline constexpr u32 kFsReadUnitDefault = 0x10000;
inline constexpr u32 kFsErrorTextSize = 512;

using FsBinder = s32;    // 0: none
using FsBindId = s32;    // 0: none
using FsLoader = s32;    // 0: none
using FsAllocFn = void* (*)(void* obj, u32 size);
using FsFreeFn = void (*)(void* obj, void* p);
using FsErrorFn = void (*)(void* obj, const char* text);

s32 fsWorkSize(const u32* config);
// 0 on success, -1 for a missing or too small work area or a bad configuration.
int fsInit(const u32* config, void* work, u32 workSize);
void fsFinish();
bool fsIsInitialised();
void fsSetHeapCallbacks(FsAllocFn alloc, FsFreeFn release, void* obj);
void fsSetErrorCallback(FsErrorFn fn, void* obj);
// A kernel callback for power notifications on the calling thread; its id or < 0.
SceUID fsCreatePowerCallback();
void fsServer();
// Stop: no device I/O is started from now on (pending work stays busy); returns
// when the kit's I/O is idle. Resume lets it go on.
void fsStopIo();
void fsResumeIo();
bool fsIoStopped();
// The last error words: the code of the last failed bind and its text.
void fsClearLastError();
int fsLastError();
void fsSetLastError(int code);
const char* fsLastErrorText();
// Member checksums are verified only with this on (off by default).
void fsSetCheckCrc(bool on);

FsBinder fsBinderCreate();
void fsBinderDestroy(FsBinder binder);          // unbinds its bind
// Starts binding an archive into the binder. Its tables are kept in tableBuf
// (tableSize bytes); a buffer too small for them makes the bind fail. The bind
// id, or 0 when the bind cannot even start.
FsBindId fsBindCpk(FsBinder binder, const char* path, void* tableBuf, u32 tableSize);
// A file list: a text file of paths, one a line; member id = line number (0 first).
FsBindId fsBindFileList(FsBinder binder, const char* path, void* tableBuf, u32 tableSize);
int fsBindStatus(FsBindId bind);                 // busy, complete or error; 0 for no such bind
int fsBindIsOpen(FsBindId bind);                 // 1 while the bound file can be read
int fsBindErrorCode(FsBindId bind);              // at least 1 for a bind in the error state
void fsBindSetError(FsBindId bind, int code);    // puts the bind into the error state
void fsUnbind(FsBindId bind);
FsBindId fsBinderBind(FsBinder binder);

// Bytes of a member (the extract size for a compressed one); -1 when unknown.
s64 fsFileSizeById(FsBinder binder, u32 id);
// With binder 0: a file on the devices; otherwise a member named by path.
s64 fsFileSize(FsBinder binder, const char* path);
// 1 when the member is stored compressed (it loads only whole, from offset 0);
// 0 for a plain member, a file-list entry or no such member.
int fsIsCompressedById(FsBinder binder, u32 id);

FsLoader fsLoaderCreate();
void fsLoaderDestroy(FsLoader loader);
void fsLoaderSetReadUnit(FsLoader loader, u32 bytes);
// Start a load of size bytes at offset into buf (at least size bytes). A
// compressed member loads whole only (offset 0), expanded in place, so buf must
// hold its extract size. 0 when started, -1 when refused.
int fsLoadById(FsLoader loader, FsBinder binder, u32 id, u32 offset, u32 size, void* buf);
int fsLoad(FsLoader loader, FsBinder binder, const char* path, u32 offset, u32 size, void* buf);
int fsLoaderStatus(FsLoader loader);
// Why a load ended in the error state: kFsErrRead when a second try may pass (a
// failed read, a bind not finished), kFsErrNotFound (no such file, member or
// bind), kFsErrBadArchive (damaged data, a buffer too small); 0 otherwise.
int fsLoaderErrorCode(FsLoader loader);
s64 fsLoaderLoadedSize(FsLoader loader);
void fsLoaderStop(FsLoader loader);
