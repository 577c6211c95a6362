// The frame's display-list buffer: every drawing module builds its commands in
// a list opened here, and the list goes to the GE when it is closed.
#pragma once

#include "console/types.h"
#include "gfx3d/volatile_memory.h"

struct DisplayListBuffer {
    u32 base;        // 0 while no buffer exists
    u32 frameStart;
    u32 size;
    u32 used;        // bytes of the lists closed since the rewind, each with 256 free after it
    u32 openList;    // 0 when none
    u8 openState;    // 0 none, 1 general list, 2 layer list
};

inline constexpr u32 kGfxListGap = 256;

// 1 when the buffer exists.
int gfxListIsReady();
// Opens a general list; nothing while a list is open, without a buffer, or when
// the buffer has no room left for another list.
void gfxListBegin(int expectedSize);
void gfxListEnd();
void gfxListBeginLayer();
void gfxListEndLayer();
void gfxListResetFrame();   // task, priority 0
void gfxListFinishCallback(int id);

// Placement of the buffer in the volatile memory or a caller's buffer.
void gfxListAllocBuffer();
void gfxListSetBuffer(void* buffer, u32 size);
void gfxListRelease();

const DisplayListBuffer& gfxListBuffer();
// Lists refused for want of room since start-up.
u32 gfxListRefusedCount();
void gfxListResetForInit();
