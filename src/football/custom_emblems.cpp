#include "football/custom_emblems.h"

#include "football/database.h"

namespace {

constexpr u32 kCountLarge = 4, kCountSmall = 5, kIndex = 6, kBlocks = 104;
constexpr u32 kBlockSize = 5184, kSmallSize = 2176, kHeaderSize = 64;
constexpr u8 kNoSlot = 93;

// Header, palette or pixels of a storage slot; null where the store holds none.
const u8* part(u8 slot, int which) {
    const u8* store = dbCustomEmblems();
    if (!store || which < 0 || which > 2) return nullptr;
    if (slot < 30) {
        if (slot >= store[kCountLarge] || store[kCountLarge] > 30) return nullptr;
        const u8* b = store + kBlocks + u32(slot) * kBlockSize;
        return which == 0 ? b : which == 1 ? b + kHeaderSize : b + kHeaderSize + 1024;
    }
    if (slot < 90) {
        const u32 j = slot - 30u;
        if (j >= store[kCountSmall] || store[kCountSmall] > 60) return nullptr;
        const u8* b = store + kBlocks + (29 - j / 2) * kBlockSize + (j % 2) * kSmallSize;
        return which == 0 ? b : which == 1 ? b + kHeaderSize : b + kHeaderSize + 64;
    }
    return nullptr;   // the user teams' emblems live in their team blocks
}

const u8* emblemPart(s32 id, int which) {
    if (id < 354 || id > 443) return nullptr;
    const u8* store = dbCustomEmblems();
    return store ? part(store[kIndex + u32(id - 354)], which) : nullptr;
}

}  // namespace

int dbCustomEmblemExists(s32 id) {
    if (id == 444 || id == 445) return 1;
    const u8* store = dbCustomEmblems();
    return store && id >= 354 && id <= 443 && store[kIndex + u32(id - 354)] != kNoSlot ? 1 : 0;
}

int dbCustomEmblemKind(s32 id) {
    if ((id >= 354 && id <= 383) || id == 444 || id == 445) return 2;
    return id >= 384 && id <= 443 ? 1 : 0;
}

const u8* dbCustomEmblemPixels(s32 id) { return emblemPart(id, 2); }
const u8* dbCustomEmblemPalette(s32 id) { return emblemPart(id, 1); }
