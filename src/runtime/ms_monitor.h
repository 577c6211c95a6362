// Memory-card monitor (change flags, busy words) and the guarded file access
// for paths on "ms0:".
#pragma once

#include "console/types.h"

void msMonStartup();
void msMonInit();
void msMonFrame();
int msMonGetChanged(int i);
void msMonClearChanged(int i);
int msMonCallback(int count, int notification, void* arg);
void msMonSetBusy(s32 value);
void msMonSetBusyPair(u32 value);
int msMonIsBusy();
// The second busy word, kept for the mode overlays to write.
void msMonSetExternalBusy(s32 value);
s16 msMonBusyPair(int half);  // 0 low, 1 high

// File access: -1 for a path off "ms0:", an invalid handle, a missing buffer
// or a failed open; other results come back unchanged.
int msCheckFreeSpace();  // 32: fewer than 3 clusters free
int msOpenDir(const char* path);
int msReadDir(int dir, char* nameOut, int size);  // 0 end, 1 a file that fits, 2 anything else
int msCloseDir(int dir);
int msMkdir(const char* path);  // 1 on success
int msOpen(const char* path, int flags, int mode);
int msOpenAsync(const char* path, int flags, int mode);
int msWaitAsync(int fd, s64* resultOut);
int msGetFileSize(int fd);
s64 msSeek(int fd, s64 offset, int whence);
int msRead(int fd, void* buffer, u32 size);
int msReadAsync(int fd, void* buffer, u32 size);
int msClose(int fd);
