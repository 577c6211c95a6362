// The character caches' fixed pools and the steps their loads share: packed
// copies checked against the part of a pool they go into, expansion and
// relocation into a buffer of known size, blocks of the character heap.
#pragma once
#include "console/types.h"

#include <cstdint>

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

// ---- what the three caches do alike

struct CharacterRecord;
struct TexImage;

// Expands the packed file into a scratch block, hands the relocated block to
// install(block, size) and frees the scratch; false when any step fails.
bool chrWithExpanded(u32 packed, u32 packedLength, bool (*install)(void* ctx, u32 block, u32 size), void* ctx);
// The same from a packed file that arrived raw, freed afterwards when asked.
bool chrInstallRawFile(const void* raw, u32 size, bool freeRaw, bool (*install)(void* ctx, u32 block, u32 size), void* ctx);
// A heap slot's completion: relocates the expanded file, hands it to
// install(block, size) and frees the loader's block; why it failed, or null.
const char* chrInstallHeapFile(const FileLoadResult* r, bool (*install)(void* ctx, u32 block, u32 size), void* ctx);
// Starts the load of an entry's file: raw for a pool slot (its copy is kept),
// expanded by the loader for a heap slot; 0 when refused.
int chrLoadEntryFile(u32 fileId, u32 entry, bool poolSlot, void (*raw)(const FileLoadResult*),
                     void (*heap)(const FileLoadResult*));
// The packed length of a prefetched packed file.
u32 chrPackedLength(u32 packed);
// Unregisters (when it is the registered one) and frees a heap texture.
void chrFreeTexture(TexImage* t);
// Orders the characters by key with the exchange sort the slots depend on.
void chrExchangeSort(CharacterRecord** list, s32* keys, int n);

// A reference table of 27 entry addresses by character index, with the
// users byte of each entry counting the references to it.
template <typename E>
E* chrDropRef(u32* refs, const CharacterRecord* c, u32 index) {
    (void)c;
    if (index >= 27 || !refs[index]) return nullptr;
    E* e = reinterpret_cast<E*>(static_cast<std::uintptr_t>(refs[index]));
    refs[index] = 0;
    if (e->users) --e->users;
    return e;
}
template <typename E>
void chrTakeRef(u32* refs, u32 index, E* e) {
    if (!e || index >= 27) return;
    ++e->users;
    refs[index] = u32(reinterpret_cast<std::uintptr_t>(e));
}
// The replacement rule: the counter steps through first .. end-1 until an
// entry nobody uses that is ready (state at least `ready`); the last one tried
// when none is. Null when that one is still used: a worn entry is never taken.
template <typename E>
E* chrReplacement(E* entries, int first, int end, u8* counter, u8 ready) {
    const int n = end - first;
    E* take = nullptr;
    for (int t = 0; t < n; ++t) {
        *counter = u8(*counter + 1);
        take = &entries[first + ((int(*counter) - first) % n + n) % n];
        if (take->users == 0 && take->state >= ready) break;
    }
    return take && take->users == 0 ? take : nullptr;
}
