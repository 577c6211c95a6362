/*
 * Makes the character textures from one table in which a row stands for a run of ids with the same
 * format and kind of memory. chrCreateTextures allocates one block per row, cuts it into equal
 * records and registers a texture in each. chrRestoreTextureHeaders walks the same table and
 * rewrites headers at the registered addresses, so creation has to come first. The remaining calls
 * unregister and free textures or pass a release on to the caches.
 */
#include "players/character_textures.h"

#include "console/log.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/volatile_memory.h"
#include "players/kit_cache_calls.h"
#include "players/model_data_cache.h"
#include "runtime/heap.h"

#include <cstring>

namespace {

enum Memory : u8 { kVolatile, kVram, kHeap };

struct TextureRow {
    // An id of 0 marks the row of slot palettes, whose ids idOf takes from kSlotPalettes.
    u32 firstId;
    u8 count;
    u8 kind;      // kTexKindT4 / kTexKindT8
    // A size of 0 by 0 with a clut describes a texture that is just a palette, without pixels.
    u16 width, height;
    u8 clut;
    Memory memory;
};

// The order fixes the layout of the volatile block.
constexpr TextureRow kRows[] = {
    {9150, 27, kTexKindT8, 0, 0, 1, kVolatile},   {9200, 27, kTexKindT8, 0, 0, 1, kVolatile},
    {9350, 23, kTexKindT8, 0, 0, 1, kVolatile},   {9251, 22, kTexKindT4, 256, 64, 0, kVolatile},
    {9401, 22, kTexKindT4, 64, 64, 0, kVolatile}, {9489, 1, kTexKindT4, 256, 128, 0, kVolatile},
    {0, 16, kTexKindT4, 0, 0, 1, kVolatile},   // the slot palettes, slot by slot
    {4010, 4, kTexKindT4, 256, 128, 1, kVolatile}, {4015, 4, kTexKindT4, 0, 0, 1, kVolatile},
    {4035, 4, kTexKindT4, 0, 0, 1, kVolatile},    {4020, 4, kTexKindT4, 256, 64, 1, kVolatile},
    {4000, 4, kTexKindT8, 512, 256, 0, kHeap},    {4025, 4, kTexKindT8, 128, 64, 0, kVram},
    {4300, 4, kTexKindT8, 128, 64, 0, kHeap},     {4045, 4, kTexKindT8, 64, 32, 1, kVram},
    {4305, 4, kTexKindT8, 64, 32, 1, kHeap},      {4040, 4, kTexKindT8, 32, 32, 1, kVolatile},
    {4230, 4, kTexKindT8, 0, 0, 1, kVolatile},    {9100, 1, kTexKindT4, 8, 8, 1, kVolatile},
    {9101, 1, kTexKindT8, 8, 8, 1, kVolatile},    {9102, 1, kTexKindT4, 8, 8, 1, kVolatile},
    {117, 1, kTexKindT8, 8, 8, 0, kVram},
};

constexpr u32 kSlotPalettes[4] = {9490, 9500, 9600, 9340};
constexpr u8 kSkinIndex = 236;

// Palettes run across the four slots first: index 0 is 9490, 1 is 9500, 4 is 9491 and 5 is 9501.
u32 idOf(const TextureRow& r, int i) { return r.firstId ? r.firstId + u32(i) : kSlotPalettes[i % 4] + u32(i / 4); }

u32 recordBytes(const TextureRow& r) {
    // Rounded up to 16 so that later records in a row keep the block's alignment; 100 bytes become
    // 112.
    const u64 b = r.clut ? txmBytesWithClut(r.kind, r.width, r.height) : txmBytesNoClut(r.kind, r.width, r.height);
    return u32((b + 15) & ~u64(15));
}

TexImage* header(const TextureRow& r, void* at, u32 id) {
    return r.clut ? txmCreate(at, id, r.kind, r.width, r.height) : txmCreateNoClut(at, id, r.kind, r.width, r.height);
}

void fillBlack(TexImage* t) {
    if (t) txmClutFill(t, 0x80000000u, 0, 16);
}

void fillSkinIndex(void* at, const TextureRow& r) { std::memset(at, kSkinIndex, recordBytes(r)); }

}  // namespace

void chrCreateTextures() {
    mdiSetShadowTexture(129);
    for (const TextureRow& r : kRows) {
        const u32 size = recordBytes(r), total = size * r.count;
        void* block = r.memory == kVolatile ? gfxVolatileAllocBottom(total)
                      : r.memory == kVram   ? gfxVramAlloc(total)
                                            : memCallocAny(r.count, size);
        if (!block) {
            logf("chr: no room for textures %u (%u bytes)", idOf(r, 0), total);
            // A row without memory is skipped and the later ones are still made, so txmFind may
            // give null for its ids.
            continue;
        }
        u8* at = static_cast<u8*>(block);
        for (int i = 0; i < r.count; ++i, at += size) {
            // The fill covers the whole record, header included, so it must come before the header
            // is written.
            if (r.firstId == 117) fillSkinIndex(at, r);
            TexImage* t = header(r, at, idOf(r, i));
            if (t && txmRegister(t) != 0) logf("chr: texture %u is already there", idOf(r, i));
        }
    }
    fillBlack(txmFind(9102));
}

void chrRestoreTextureHeaders() {
    for (const TextureRow& r : kRows) {
        // Heap textures do not lie in the memory that was given up, so their headers are still
        // good.
        if (r.memory == kHeap) continue;
        for (int i = 0; i < r.count; ++i) {
            TexImage* t = txmFind(idOf(r, i));
            if (!t) continue;
            if (r.firstId == 117) fillSkinIndex(t, r);
            header(r, t, idOf(r, i));
        }
    }
    fillBlack(txmFind(9102));
}

void chrFreeTextures(int count, const u32* ids) {
    for (int i = 0; ids && i < count; ++i)
        if (TexImage* t = txmFind(ids[i])) {
            // Unregistered before the memory goes, or the texture manager would keep an address of
            // freed memory.
            txmUnregister(t);
            memFree(t);
        }
}

// Pass 0 for free when the texture's memory is not a heap block of its own; it is then just
// unregistered.
void chrDropTexture(u32 id, int free) {
    TexImage* t = txmFind(id);
    if (!t) return;
    txmUnregister(t);
    if (free) memFree(t);
}

void chrReleaseCharacterData() {
    chrKitTexReleaseAll();
    chrModelDataReleaseAll();
}

void chrAfterModelSetup() {}
