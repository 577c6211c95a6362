// The character caches' fixed pools and the steps their loads share: packed
// copies checked against the part of a pool they go into, expansion and
// relocation into a buffer of known size, blocks of the character heap.
#pragma once
#include "console/types.h"

struct PackedHeader;
struct FileLoadResult;

// Pools: VRAM, or the top or the bottom of the volatile block.
enum ChrPoolMemory : int { CHR_POOL_VRAM = 0, CHR_POOL_TOP = 1, CHR_POOL_BOTTOM = 2 };
// A cleared block of the pool memory; 0 when it is not there or full (logged).
u32 chrPoolAlloc(int memory, u32 size, const char* what);

// Runs the allocators of every cache in their fixed order.
void chrAllocCacheBuffers();

// Copies the raw packed file into dst (capacity bytes); its length (stored
// size + 32), or 0 when the header is bad or the file does not fit.
u32 chrCopyPacked(u32 dst, u32 capacity, const void* raw, u32 rawSize);
// The unpacked size of a packed file; 0 for a bad header.
u32 chrPackedSize(u32 packed, u32 packedLength);
// Expands the packed file into dst and relocates the block there; its size,
// or 0 when it does not fit capacity or is damaged.
u32 chrExpandRelocate(u32 packed, u32 packedLength, u32 dst, u32 capacity);
// Relocates a block already expanded in place; 1 when its table is sound.
int chrRelocate(u32 block, u32 size);
// Entry i of a relocated block (0 past its count).
u32 chrBlockEntry(u32 block, int i);
s32 chrBlockCount(u32 block);
// A block of the character heap; 0 when it is full.
u32 chrHeapBlock(u32 size);
// Word 0 of a completion's caller data: the entry's address.
u32 chrCallerWord(const FileLoadResult* r);
