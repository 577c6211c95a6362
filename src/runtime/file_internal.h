// The loader's request pool, lists and devices, shared by its own files.
#pragma once

#include "runtime/file_loader.h"

enum : u8 { FILE_LIST_FREE = 0, FILE_LIST_WAITING = 1, FILE_LIST_READING = 2, FILE_LIST_EXPANDING = 3 };
enum : u8 { FILE_CTL_NONE = 0, FILE_CTL_CANCEL = 1, FILE_CTL_AGAIN = 2 };

struct FileRequest;
using FileReadFn = void (*)(FileRequest* r);
using FileExpandFn = void (*)(FileRequest* r);

struct FileRequest {
    FileRequest* prev;
    FileRequest* next;
    FileLoadResult result;   // caller data; the last three words are written before the callback
    FileId fileId;
    u32 flags;
    u32 urgent;
    u32 readBuffer;
    u32 targetBuffer;
    u32 readSize;
    u32 targetSize;
    s32 readHeap;
    s32 targetHeap;
    FileReadFn read;
    FileExpandFn expand;
    FileLoadCallback callback;
    u8 list;
    u8 control;
    u8 preloaded;
    u8 failed;               // the load cannot complete: delivered with data 0
};

struct FileDevice {
    int (*init)();
    FileReadFn read;
    u32 (*size)(FileId id);  // bytes, whole sectors
};

// Reader-side helpers for the device read functions.
void fileYield();                                     // one frame
void* fileBufAlloc(FileRequest* r, int which, u32 n); // which: 0 read, 1 target
void fileBufFree(FileRequest* r, int which);
// Obtains the read buffer, asking again each frame; null when cancelled or
// when the size can never be met (the request is then marked failed).
void* fileObtainReadBuffer(FileRequest* r, u32 n);

const FileDevice& fileDeviceEntry(int device);

// The archive layer's side: shut it down (unbinding its slots), and its
// per-frame step.
void fileShutdownArchives();
void fileArchiveFrameStep();

// The largest block a heap could ever hold: user memory.
inline constexpr u32 kFileMaxBlock = 0x0A000000 - 0x08800000;
// Read errors in a row before a request is given up.
inline constexpr int kFileReadTries = 16;
