// Pad input in the earlier console's model: eight pads over two ports of four
// slots, a 32-byte block per read, derived pressed/released/held/repeat masks.
#pragma once

#include "console/types.h"

// PadButtons bits (active high in the derived masks).
enum : u32 {
    PAD_SELECT = 1u << 0, PAD_L3 = 1u << 1, PAD_R3 = 1u << 2, PAD_START = 1u << 3,
    PAD_UP = 1u << 4, PAD_RIGHT = 1u << 5, PAD_DOWN = 1u << 6, PAD_LEFT = 1u << 7,
    PAD_L2 = 1u << 8, PAD_R2 = 1u << 9, PAD_L1 = 1u << 10, PAD_R1 = 1u << 11,
    PAD_TRIANGLE = 1u << 12, PAD_CIRCLE = 1u << 13, PAD_CROSS = 1u << 14, PAD_SQUARE = 1u << 15,
};
using PadButtons = u16;

// Extended mask bits 16..23: stick directions.
enum : u32 {
    PAD_LS_LEFT = 1u << 16, PAD_LS_RIGHT = 1u << 17, PAD_LS_UP = 1u << 18, PAD_LS_DOWN = 1u << 19,
    PAD_RS_LEFT = 1u << 20, PAD_RS_RIGHT = 1u << 21, PAD_RS_UP = 1u << 22, PAD_RS_DOWN = 1u << 23,
};

struct PadState {
    // converted block
    u16 buttons;        // active low
    u8 rightX, rightY, leftX, leftY;
    u8 pressure[12];    // RIGHT LEFT UP DOWN TRIANGLE CIRCLE CROSS SQUARE L1 R1 L2 R2
    u8 status;          // 0 valid, 255 none
    u8 spare;
    u32 pressed, released, held, repeat;
    u32 prevHeld;
    u32 extPressed, extReleased, extHeld, extRepeat;
    u32 prevExtHeld;
    u32 repeatCounter;
    u8 analog[24];
};

void padInit();
void padShutdown();
void padFrame();
void padReadAll();
void padReadSlot(int pad, PadState* state);
void padDerive(int pad);
int padEnableDefault();

u32 padGetPressed(int pad);
u32 padGetReleased(int pad);
u32 padGetHeld(int pad);
u32 padGetRepeat(int pad);
u32 padGetExtPressed(int pad);
u32 padGetExtReleased(int pad);
u32 padGetExtHeld(int pad);
u32 padGetExtRepeat(int pad);
int padGetAnalog(int pad, int index);

int padAllPressed(int pad, u32 mask);
int padAllHeld(int pad, u32 mask);
int padAllRepeat(int pad, u32 mask);
int padTestExtPressed(int pad, int bit);
int padTestExtReleased(int pad, int bit);
int padTestExtHeld(int pad, int bit);
int padTestExtRepeat(int pad, int bit);

void padSetRepeatPreset(int preset);
int padGetConnectedMask();

using PadHook = void (*)();
void padSetHook(PadHook hook);

const PadState* padGetState(int pad);
