// The 4 MB volatile memory: held during play for the frame's display lists,
// the renderer's scratch blocks and the large character buffers; given back to
// the system for a suspend, a standby or a system dialog and taken back after.
// Also the VRAM bump pool above the frame buffers.
#pragma once

#include "console/types.h"

enum : s8 { GFX_VOLATILE_RELEASED = 0, GFX_VOLATILE_FALLBACK = 1, GFX_VOLATILE_HELD = 2 };

// 0 released, 1 running on the fallback block, 2 volatile memory held.
s8 gfxGetVolatileState();
// 1 while the volatile memory is lent to a system utility.
int gfxIsVolatileLent();
void gfxVolatileAcquire();
void gfxVolatileRelease(int lentFlag);
void gfxVolatileHold(void* saveArea);
void gfxVolatileResume();
// Cleared blocks in 64-byte granules; null while released or past the block.
void* gfxVolatileAllocBottom(u32 size);
void* gfxVolatileAllocTop(u32 size);
u32 gfxVolatileTopUsed();
void gfxSetFallbackBuffer(void* base, u32 size);
void gfxClearFallbackBuffer();
void gfxSetFallbackArea(int area);
int gfxGetFallbackArea();

void gfxVramSetPool(void* base, u32 size);
void gfxVramGetPool(void** base, u32* size);
// A cleared block in 64-byte granules, never freed; null past the pool.
void* gfxVramAlloc(u32 size);

// 1 once the volatile memory has been held since the last reset.
int gfxVolatileEverHeld();
// A fresh record for gfxInit: the block is given back when it is held.
void gfxVolatileReset();
