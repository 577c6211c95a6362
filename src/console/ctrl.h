// The pad: one sample per read of the buttons, the stick and the HOLD switch.
#pragma once

#include "console/types.h"

struct SceCtrlData {
    u32 TimeStamp;  // system time (microseconds, low word) of the sample
    u32 Buttons;    // positive logic
    u8 Lx;          // stick 0..255, 128 centre
    u8 Ly;
    u8 Rsrv[6];
};
static_assert(sizeof(SceCtrlData) == 16);

enum : u32 {
    PSP_CTRL_SELECT = 0x000001,
    PSP_CTRL_START = 0x000008,
    PSP_CTRL_UP = 0x000010,
    PSP_CTRL_RIGHT = 0x000020,
    PSP_CTRL_DOWN = 0x000040,
    PSP_CTRL_LEFT = 0x000080,
    PSP_CTRL_LTRIGGER = 0x000100,
    PSP_CTRL_RTRIGGER = 0x000200,
    PSP_CTRL_TRIANGLE = 0x001000,
    PSP_CTRL_CIRCLE = 0x002000,
    PSP_CTRL_CROSS = 0x004000,
    PSP_CTRL_SQUARE = 0x008000,
    PSP_CTRL_HOME = 0x010000,
    PSP_CTRL_HOLD = 0x020000,
    PSP_CTRL_NOTE = 0x800000,
    PSP_CTRL_SCREEN = 0x400000,
    PSP_CTRL_VOLUP = 0x100000,
    PSP_CTRL_VOLDOWN = 0x200000,
};

enum : int {
    PSP_CTRL_MODE_DIGITAL = 0,
    PSP_CTRL_MODE_ANALOG = 1,
};

enum : s32 { SCE_CTRL_ERROR_INVALID_ARG = s32(0x80000107) };

// Both return the previous setting.
int sceCtrlSetSamplingCycle(int cycle);
int sceCtrlSetSamplingMode(int mode);
int sceCtrlGetSamplingCycle(int* cycle);
int sceCtrlGetSamplingMode(int* mode);
// Fill `count` (1..64) entries with the current sample; return how many.
int sceCtrlReadBufferPositive(SceCtrlData* data, int count);
int sceCtrlPeekBufferPositive(SceCtrlData* data, int count);

// Host side: the front end or a pad script feeds the pad (any host thread).
namespace ctrl {

void setInput(u32 buttons, u8 x, u8 y);
// Back to no buttons, stick centred, digital mode, cycle 0.
void reset();

}  // namespace ctrl
