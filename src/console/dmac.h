// DMA copies between ranges of console memory.
#pragma once

#include "console/types.h"

enum : s32 { SCE_DMAC_ERROR_ILLEGAL_ADDR = s32(0x800200D3) };

// Synchronous. Both ranges must lie in console memory; overlapping ranges copy
// as memmove does.
int sceDmacMemcpy(void* dst, const void* src, u32 size);
int sceDmacTryMemcpy(void* dst, const void* src, u32 size);
