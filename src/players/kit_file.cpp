#include "players/kit_file.h"

#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "players/character_pools.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"

#include <cstring>

namespace {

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

void* chrKitTexExpandPart(const void* file, u32 size, int scrambled) {
    const auto* h = static_cast<const PackedHeader*>(file);
    if (!file || !packCheck(h, size)) return nullptr;
    const u32 out = packOutputSize(h);
    if (out < 8) return nullptr;
    u8* f = static_cast<u8*>(const_cast<void*>(file));
    if (scrambled && !chrKitFileToggle(f, size)) return nullptr;
    void* block = memAlloc(memGetCurrentHeap(), out);
    if (!block) block = memAllocAny(out);
    if (block && packExpandInto(h, size, block, out) != s64(out)) {
        memFree(block);
        block = nullptr;
    }
    if (scrambled) chrKitFileToggle(f, size);
    return block;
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
    if (i < 0 || i >= count || table < base || table - base > size || (size - (table - base)) / 4 < u32(count)) return nullptr;
    const u32 at = chrBlockEntry(base, i);
    if (!at || at < base || at - base >= size) return nullptr;
    auto* tex = mem::ptr<TexImage>(at);
    if (!txmCheckImage(tex, size - (at - base))) return nullptr;
    if (txmKindOf(tex) != kind) return nullptr;
    if (width < 0) return txmGetClut(tex) ? tex : nullptr;
    if (tex->width != width || tex->height != height) return nullptr;
    return tex;
}
