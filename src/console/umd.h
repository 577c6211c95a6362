// The disc drive: a disc that is present and, once activated, readable.
#pragma once

#include "console/kernel.h"
#include "console/types.h"

enum : int {
    PSP_UMD_NOT_PRESENT = 0x01,
    PSP_UMD_PRESENT = 0x02,
    PSP_UMD_CHANGED = 0x04,
    PSP_UMD_INITING = 0x08,
    PSP_UMD_INITED = 0x10,
    PSP_UMD_READABLE = 0x20,
};

enum : s32 {
    SCE_UMD_ERROR_INVALID_ARGUMENT = s32(0x80010016),
    SCE_UMD_ERROR_NO_CALLBACK = s32(0x80010002),
};

int sceUmdCheckMedium();  // 1: a disc is in the drive
int sceUmdActivate(int mode, const char* drive);
int sceUmdDeactivate(int mode, const char* drive);
int sceUmdGetDriveStat();
// Wait until the drive state has one of the bits of `stat`. Time-outs are in
// microseconds (0: no time-out); a time-out gives SCE_KERNEL_ERROR_WAIT_TIMEOUT.
int sceUmdWaitDriveStat(int stat);
int sceUmdWaitDriveStatWithTimer(int stat, u32 timeout);
int sceUmdWaitDriveStatCB(int stat, u32 timeout);
// Ends every wait for the drive state under way with SCE_KERNEL_ERROR_WAIT_CANCEL.
int sceUmdCancelWaitDriveStat();
// The callback is notified with the drive state whenever it changes.
int sceUmdRegisterUMDCallBack(SceUID cbid);
int sceUmdUnRegisterUMDCallBack(SceUID cbid);
