/*
 * Expands packed kit texture files into memory blocks and hands out checked images from the
 * result. A scrambled file is toggled in place, expanded and toggled back; the output goes into
 * one reusable scratch block when that is free and large enough, otherwise into a heap. Blocks
 * must be returned through chrKitTexFreeExpansion, which tells the two apart. A set has to pass
 * chrKitSetRelocate before chrKitSetMember can read it, because the member checks compare absolute
 * addresses.
 */
#include "players/kit_file.h"

#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "players/character_pools.h"
#include "players/shared_data.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"

#include <cstring>

namespace {

// Copying the bytes avoids any alignment demand on the file pointer.
u32 word(const u8* f, int i) {
    u32 v;
    std::memcpy(&v, f + 4 * i, 4);
    return v;
}
void xorWord(u8* f, int i, u32 key) {
    const u32 v = word(f, i) ^ key;
    std::memcpy(f + 4 * i, &v, 4);
}

}  // namespace

int chrKitFileToggle(u8* file, u32 size) {
    if (!file || size < kKitFileScrambledEnd) return 0;
    // The key words are read but never written, so a second call computes the same masks and
    // undoes the first.
    const u32 w4 = word(file, 4), w5 = word(file, 5), w6 = word(file, 6), w7 = word(file, 7);
    xorWord(file, 8, (w6 + w7) & kKitFileMasks[0]);
    xorWord(file, 9, (w7 - w5) & kKitFileMasks[1]);
    xorWord(file, 11, (w5 & kKitFileMasks[2]) + w4);
    xorWord(file, 13, w4 - (w6 & kKitFileMasks[3]));
    return 1;
}

u32 chrKitFileExpandedSize(const void* file) {
    return file ? packOutputSize(static_cast<const PackedHeader*>(file)) : 0;
}

// A block the kits' expansions reuse while a match's kits are composed in
// play, when the heaps no longer hold an expansion free; one user at a time
// (the loader's expander thread and, for preloaded parts, the main thread).
namespace {

struct KitScratch {
    u32 block;
    u32 size;
    u32 busy;
    s32 heap;
    u32 generation;   // of the heap the block came from
};
KitScratch* scratch() {
    static KitScratch* k = mem::staticRecord<KitScratch>();
    return k;
}
// A heap made anew over the block's region (a match's layout change) took the
// block with it: the address may now be another owner's.
bool scratchGone(const KitScratch* k) {
    const HeapHeader* h = memHeapHeader(k->heap);
    return !h || h->state.generation != k->generation;
}
void forgetScratch(KitScratch* k) { k->block = k->size = 0; }
bool takeScratch(KitScratch* k) { return !__atomic_exchange_n(&k->busy, 1u, __ATOMIC_ACQUIRE); }
void giveScratch(KitScratch* k) { __atomic_store_n(&k->busy, 0u, __ATOMIC_RELEASE); }

void* expansionBlock(u32 out) {
    KitScratch* k = scratch();
    if (k->block && out <= k->size && takeScratch(k)) {
        // The block is tested again once the busy flag is held, since a release may have cleared
        // it between the first test and the take.
        if (k->block && !scratchGone(k)) return mem::ptr(k->block);
        giveScratch(k);
    }
    void* block = memAlloc(memGetCurrentHeap(), out);
    return block ? block : memAllocAny(out);
}

}  // namespace

void* chrKitTexExpandPart(const void* file, u32 size, int scrambled, int* noRoom) {
    if (noRoom) *noRoom = 0;
    const auto* h = static_cast<const PackedHeader*>(file);
    if (!file || !packCheck(h, size)) return nullptr;
    const u32 out = packOutputSize(h);
    // The set starts with a count and a table address, 8 bytes that chrKitSetMember reads.
    if (out < 8) return nullptr;
    // The file is changed in place despite the const parameter, so it must be writable and not
    // read by others meanwhile.
    u8* f = static_cast<u8*>(const_cast<void*>(file));
    if (scrambled && !chrKitFileToggle(f, size)) return nullptr;
    void* block = expansionBlock(out);
    if (!block && noRoom) *noRoom = 1;
    if (block && packExpandInto(h, size, block, out) != s64(out)) {
        chrKitTexFreeExpansion(block);
        block = nullptr;
    }
    // Runs after a failed expansion as well, so the caller gets its file back unchanged.
    if (scrambled) chrKitFileToggle(f, size);
    return block;
}

void chrKitTexFreeExpansion(void* set) {
    KitScratch* k = scratch();
    // The scratch block is only marked free for the next expansion; its memory stays reserved.
    if (set && k->block && set == mem::ptr(k->block)) giveScratch(k);
    else if (set) memFree(set);
}

int chrKitTexReserveScratch(u32 bytes) {
    KitScratch* k = scratch();
    if (k->block && scratchGone(k) && takeScratch(k)) {
        // The stale block is forgotten without memFree, because its old heap no longer exists in
        // that form.
        forgetScratch(k);
        giveScratch(k);
    }
    // An existing block counts as success whatever its size; expansionBlock compares sizes itself.
    if (k->block) return 1;
    void* p = memAlloc(memGetCurrentHeap(), bytes);
    if (!p) p = memAllocAny(bytes);
    if (!p) return 0;
    k->heap = memHeapOfPointer(p);
    k->generation = memHeapHeader(k->heap)->state.generation;
    k->size = bytes;
    // Set last, as a nonzero address is what marks the other fields as filled.
    k->block = mem::addrOf(p);
    return 1;
}

void chrKitTexReleaseScratch() {
    KitScratch* k = scratch();
    // While an expansion is using the block nothing is released, so the call has to be repeated
    // later.
    if (!k->block || !takeScratch(k)) return;
    if (!scratchGone(k)) memFree(mem::ptr(k->block));
    forgetScratch(k);
    giveScratch(k);
}

int chrKitSetRelocate(void* block, u32 size) { return block ? chrRelocate(mem::addrOf(block), size) : 0; }

TexImage* chrKitSetMember(void* block, u32 size, int i, int kind, int width, int height) {
    if (!block) return nullptr;
    const u32 base = mem::addrOf(block);
    // the table itself must lie inside the block
    s32 count;
    u32 table;
    std::memcpy(&count, block, 4);
    std::memcpy(&table, static_cast<u8*>(block) + 4, 4);
    // With size 1000 and the table at offset 8, at most (1000 - 8) / 4 = 248 entries fit. Testing
    // i against count first also rules out a negative count before the cast.
    if (i < 0 || i >= count || table < base || table - base > size || (size - (table - base)) / 4 < u32(count)) return nullptr;
    const u32 at = chrBlockEntry(base, i);
    if (!at || at < base || at - base >= size) return nullptr;
    auto* tex = mem::ptr<TexImage>(at);
    if (!txmCheckImage(tex, size - (at - base))) return nullptr;
    if (txmKindOf(tex) != kind) return nullptr;
    // A negative width skips the size test, but the member must then have a palette.
    if (width < 0) return txmGetClut(tex) ? tex : nullptr;
    if (tex->width != width || tex->height != height) return nullptr;
    return tex;
}
