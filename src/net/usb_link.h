// USB link: one block at a time to or from a host, as a step machine on a
// transfer thread that the frame end wakes once a frame.
#pragma once

#include "console/types.h"

struct UsbHeader {
    char magic[5];  // "TQPSP"
    u8 zero[3];
    u32 size;
    u32 zero2;
};
static_assert(sizeof(UsbHeader) == 16);
inline constexpr int kUsbBlock = 4096;
inline constexpr u32 kUsbLargestBuffer = 0xFFFFF000;  // the largest whole-block size

void usblStartDefault(const char* id);
void usblStart(const char* id);
void usblStop();
void usblSetBuffer(void* buffer, u32 size);  // spans the size in whole 4,096-byte blocks; above
                                             // kUsbLargestBuffer it sets no buffer
void usblSetMode(int mode);                  // 1 receive, 2 send
int usblBeginTransfer();
void usblCancel();
int usblIsIdle();
u32 usblBytesDone();
int usblIsConnected();
int usblIsTransferring();
int usblHasError();
s32 usblGetResult();
void usblSetResult(s32 result);
void usblClearResult();
s32 usblConnectionWord();
u32 usblTransferSize();  // a receive: what the host announced
void usblFrame();
void usblNop1();
void usblNop2();
int usblNotify(u32 argSize, void* arg);
void usblTransferStep();
