// Fuzz target: kit, part and glyph files (and small pictures) as the kit
// composition cache's completions take them. Byte 0 picks the completion
// (whole kit, part, number glyphs, name glyphs, small picture) and byte 1 the
// part and the block's kind; the rest is the file as the loader delivers it,
// packed and as stored. Every completion checks the file and its members
// before it draws; the rebuild from the kept copies follows.
#include "console/kernel.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/volatile_memory.h"
#include "players/character_pools.h"
#include "players/character_record.h"
#include "players/kit_cache.h"
#include "support/fuzz_console.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr u32 kHeapBase = 0x09000000, kHeapEnd = 0x09C00000, kMax = 1u << 20;

int noLoad(FileId, FileLoadCallback, const void*, u32, const FileLoadOptions*) { return 1; }

KitCompositionEntry* gEntry;
u8* gBlock;

void boot() {
    fuzz::bootHeap(kHeapBase, kHeapEnd);
    kernel::boot();
    txmInit();
    gfxVolatileAcquire();
    gfxVramSetPool(mem::ptr<void>(mem::kEdramBase + 0x80000), 0x180000);
    chrAllocCacheBuffers();
    chrKitTexSetLoader(noLoad);
    gBlock = static_cast<u8*>(memCallocAny(128, 1));
    gBlock[KAB_MODEL_TYPE] = 1;
    CharacterRecord* c = chrCreate(2);
    c->kitBlock = mem::addrOf(gBlock);
    gEntry = chrKitTexAcquire(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > kMax) return 0;
    static bool booted = (boot(), true);
    (void)booted;
    if (!gEntry) return 0;
    const u8 kind = data[0] % 5, which = data[1];
    data += 2;
    size -= 2;
    void* raw = memAlloc(1, u32(size));
    if (!raw) return 0;
    std::memcpy(raw, data, size);
    gEntry->block[KAB_KIND] = u8(which >> 6);
    gEntry->block[KAB_MARK_A] = which;
    gEntry->block[KAB_MARK_B] = u8(which * 7);
    FileLoadResult r{};
    const u32 e = mem::addrOf(gEntry), k = which & 7;
    if (kind == 1) {
        std::memcpy(r.callerData, &k, 4);
        std::memcpy(r.callerData + 4, &e, 4);
    } else {
        std::memcpy(r.callerData, &e, 4);
    }
    r.data = mem::addrOf(raw);
    r.size = u32(size);
    static const FileLoadCallback kCallbacks[5] = {chrKitTexOnComposeFile, chrKitTexOnPart, chrKitTexOnNumberGlyphs,
                                                   chrKitTexOnNameGlyphs, chrKitTexOnSmallPicture};
    FileLoadCallback cb = kCallbacks[kind];
    if (which & 8) cb = chrKitTexCompleting(cb);
    cb(&r);
    chrRestoreCompositeTextures();
    return 0;
}
