/*
 * Copies between checked ranges of console memory; a zero size succeeds before either pointer is
 * looked at, even a null one.
 */
#include "console/dmac.h"

#include "console/memory.h"

#include <cstring>

int sceDmacMemcpy(void* dst, const void* src, u32 size) {
    if (size == 0) return 0;
    if (!dst || !src || !mem::contains(dst, size) || !mem::contains(src, size)) return SCE_DMAC_ERROR_ILLEGAL_ADDR;
    std::memmove(dst, src, size);
    return 0;
}

int sceDmacTryMemcpy(void* dst, const void* src, u32 size) { return sceDmacMemcpy(dst, src, size); }
