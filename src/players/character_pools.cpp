/*
 * Holds the steps that the character caches share: taking pool memory, checking and copying packed
 * files, expanding them, relocating the block and handing it to an install callback. A block
 * starts with a count and the place of its table; that place is an offset until chrRelocate runs
 * and an address afterwards, so entries may be read only from relocated blocks. Failures come back
 * as 0, false or a short reason, and the helpers that own a temporary block free it either way.
 */
#include "players/character_pools.h"

#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/volatile_memory.h"
#include "players/body_cache.h"
#include "players/character_palettes.h"
#include "players/kit_model_cache.h"
#include "players/kit_texture_buffers.h"
#include "players/model_data_cache.h"
#include "players/shared_data.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"
#include "runtime/reloc_block.h"

#include <cstring>
#include <utility>

u32 chrPoolAlloc(int memory, u32 size, const char* what) {
    void* p = memory == CHR_POOL_VRAM  ? gfxVramAlloc(size)
              : memory == CHR_POOL_TOP ? gfxVolatileAllocTop(size)
                                       : gfxVolatileAllocBottom(size);
    if (!p) logf("chr: no room for the %s (%u bytes)", what, size);
    return mem::addrOf(p);
}

void chrAllocCacheBuffers() {
    chrKitModelAllocBuffers();
    chrBodyAllocBuffers();
    chrModelDataAllocBuffers();
    chrKitTexAllocKeptBuffers();
    chrInitBootTable();
}

u32 chrCopyPacked(u32 dst, u32 capacity, const void* raw, u32 rawSize) {
    const auto* h = static_cast<const PackedHeader*>(raw);
    // storedSize may be used only after packCheck has accepted the header. The copy length comes
    // from the header, so bytes after the packed data are left behind.
    if (!raw || !dst || !packCheck(h, rawSize)) return 0;
    const u32 len = h->storedSize + kPackedHeaderSize;
    if (len > capacity) return 0;
    std::memcpy(mem::ptr(dst), raw, len);
    return len;
}

u32 chrPackedSize(u32 packed, u32 packedLength) {
    const auto* h = mem::ptr<const PackedHeader>(packed);
    if (!packed || !packCheck(h, packedLength)) return 0;
    return packOutputSize(h);
}

// A table laid over the block's own two header words would be rewritten by
// the relocation itself: such a block is refused.
int chrRelocate(u32 block, u32 size) {
    if (!block || size < 8) return 0;
    s32 count;
    u32 table;
    std::memcpy(&count, mem::ptr(block), 4);
    std::memcpy(&table, mem::ptr(block + 4), 4);
    if (count > 0 && table < 8) return 0;
    return fileRelocateBlock(mem::ptr(block), size) ? 1 : 0;
}

// The size named by the header is checked against capacity before anything is written, and the
// expansion must yield exactly that size. A failure after that point leaves dst already
// overwritten.
u32 chrExpandRelocate(u32 packed, u32 packedLength, u32 dst, u32 capacity) {
    const u32 out = chrPackedSize(packed, packedLength);
    if (!out || !dst || out > capacity) return 0;
    if (packExpandInto(mem::ptr<const PackedHeader>(packed), packedLength, mem::ptr(dst), out) != s64(out)) return 0;
    return chrRelocate(dst, out) ? out : 0;
}

// A file's table may sit at any offset: its words are read byte-wise.
s32 chrBlockCount(u32 block) {
    if (!block) return 0;
    s32 n;
    std::memcpy(&n, mem::ptr(block), 4);
    return n > 0 ? n : 0;
}

// Uses the table word as an address, so the block must have been through chrRelocate.
u32 chrBlockEntry(u32 block, int i) {
    if (i < 0 || i >= chrBlockCount(block)) return 0;
    u32 table, e;
    std::memcpy(&table, mem::ptr(block + 4), 4);
    std::memcpy(&e, mem::ptr(table + 4 * u32(i)), 4);
    return e;
}

u32 chrHeapBlock(u32 size) {
    void* p = memAlloc(chrCharHeap(), size);
    if (!p) logf("chr: character heap %d has no %u bytes", chrCharHeap(), size);
    return mem::addrOf(p);
}

// Reads back the four bytes that chrLoadEntryFile attached to the load.
u32 chrCallerWord(const FileLoadResult* r) {
    u32 w;
    std::memcpy(&w, r->callerData, 4);
    return w;
}

// The scratch block is freed whatever install returns, so install must copy what it wants to keep.
bool chrWithExpanded(u32 packed, u32 packedLength, bool (*install)(void* ctx, u32 block, u32 size), void* ctx) {
    const u32 size = chrPackedSize(packed, packedLength);
    if (!size) return false;
    void* tmp = memAllocAny(size);
    if (!tmp) return false;
    const u32 at = mem::addrOf(tmp);
    const bool ok = chrExpandRelocate(packed, packedLength, at, size) && install(ctx, at, size);
    memFree(tmp);
    return ok;
}

bool chrInstallRawFile(const void* raw, u32 size, bool freeRaw, bool (*install)(void* ctx, u32 block, u32 size), void* ctx) {
    const bool ok = chrWithExpanded(mem::addrOf(raw), size, install, ctx);
    if (freeRaw) memFree(const_cast<void*>(raw));
    return ok;
}

const char* chrInstallHeapFile(const FileLoadResult* r, bool (*install)(void* ctx, u32 block, u32 size), void* ctx) {
    if (!r->data) return "did not arrive";
    const bool ok = chrRelocate(r->data, r->size) && install(ctx, r->data, r->size);
    memFree(mem::ptr(r->data));
    return ok ? nullptr : "is damaged";
}

int chrLoadEntryFile(u32 fileId, u32 entry, bool poolSlot, void (*raw)(const FileLoadResult*),
                     void (*heap)(const FileLoadResult*)) {
    if (!poolSlot) return fileLoad(fileId, heap, &entry, 4);
    FileLoadOptions o{};
    o.flags = FILE_LOAD_UNCHANGED;
    return fileLoadEx(fileId, raw, &entry, 4, &o);
}

// Does no checking: the address must hold a valid header.
u32 chrPackedLength(u32 packed) { return mem::ptr<const PackedHeader>(packed)->storedSize + kPackedHeaderSize; }

void chrFreeTexture(TexImage* t) {
    if (!t) return;
    // Another texture may be registered under the same id by now; that one must stay registered.
    if (txmFind(t->id) == t) txmUnregister(t);
    memFree(t);
}

// Equal keys can change order: with keys 2, 2, 1 the first 2 trades places with the 1 and ends
// behind the second. A stable sort would give ties a different order.
void chrExchangeSort(CharacterRecord** list, s32* keys, int n) {
    for (int j = 0; j < n; ++j)
        for (int i = j + 1; i < n; ++i)
            if (keys[i] < keys[j]) {
                std::swap(keys[i], keys[j]);
                std::swap(list[i], list[j]);
            }
}
