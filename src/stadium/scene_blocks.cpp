/*
 * Turns packed scene files into heap blocks and reads table entries back out of them.
 * stsExpandMember locates one member of a container and hands it to stsExpandPacked, which
 * allocates, expands and optionally relocates it. The table readers and the texture calls then
 * work on the finished blocks. Failure shows up as an empty SceneBlock, so callers test the block
 * itself.
 */
#include "stadium/scene_blocks.h"

#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"
#include "runtime/reloc_block.h"
#include "stadium/scene_conditions.h"

namespace {

constexpr u32 kContainerHeader = 32;
constexpr u32 kBlockAlign = 64;   // models and textures are laid on 64-byte boundaries

SceneBlocks gBlocks{};

}  // namespace

SceneBlocks& stsBlocks() { return gBlocks; }

SceneBlock stsExpandPacked(const u8* file, u32 size, bool relocate) {
    // Headers are read as words: one off a word boundary is refused.
    if (!file || size < kPackedHeaderSize || (reinterpret_cast<uintptr_t>(file) & 3)) return {};
    const auto* h = reinterpret_cast<const PackedHeader*>(file);
    if (!packCheck(h, size)) return {};
    const u32 out = packOutputSize(h);
    if (out == 0) return {};
    auto* dest = static_cast<u8*>(memAllocAligned(stsSceneHeap(), kBlockAlign, out));
    if (!dest) return {};
    SceneBlock b{dest, out};
    // A wrong expanded length or a failed relocation gives the allocation back, so a caller never
    // owns a half-made block.
    if (packExpandInto(h, size, dest, out) != s64(out) || (relocate && !fileRelocateBlock(dest, out))) {
        stsFreeBlock(b);
        return {};
    }
    return b;
}

SceneBlock stsExpandMember(const u8* file, u32 size, u32 index, bool relocate) {
    if (!file || size < kContainerHeader + sizeof(RelocBlock)) return {};
    const u8* rb = file + kContainerHeader;
    const u32 rbSize = size - kContainerHeader;
    const s32 count = s32(rdU32(rb));
    const u32 table = rdU32(rb + 4);
    if (count <= 0 || index >= u32(count)) return {};
    // The sum is made in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and
    // pass.
    if ((table & 3) || u64(table) + 4ull * u64(u32(count)) > rbSize) return {};
    const u32 off = rdU32(rb + table + 4 * index);
    if (off == 0 || off >= rbSize) return {};
    // The table holds no sizes, so the member is given all bytes up to the container's end as its
    // limit.
    return stsExpandPacked(rb + off, rbSize - off, relocate);
}

void stsFreeBlock(SceneBlock& b) {
    if (b.p) memFree(b.p);
    b = {};
}

u32 stsTableCount(const SceneBlock& t) {
    if (!t.p || t.size < sizeof(RelocBlock)) return 0;
    const s32 count = s32(rdU32(t.p));
    // After relocation this word is an address; subtracting the block's base makes it an offset
    // again.
    const u32 table = rdU32(t.p + 4) - mem::addrOf(t.p);
    if (count <= 0 || (table & 3) || u64(table) + 4ull * u64(u32(count)) > t.size) return 0;
    return u32(count);
}

SceneBlock stsTableEntry(const SceneBlock& t, u32 index) {
    if (index >= stsTableCount(t)) return {};
    const u32 base = mem::addrOf(t.p);
    const u32 e = rdU32(t.p + (rdU32(t.p + 4) - base) + 4 * index);
    if (e == 0 || e < base || e - base >= t.size || (e & 3)) return {};
    return {t.p + (e - base), t.size - (e - base)};
}

void stsRegisterTextures(const SceneBlock& set) {
    if (set.p) txmRegisterLoadedSet(set.p, set.size);
}

void stsUnregisterTextures(const SceneBlock& set) {
    const u32 n = stsTableCount(set);
    for (u32 i = 0; i < n; ++i) {
        const SceneBlock e = stsTableEntry(set, i);
        if (e.size < sizeof(TexImage)) continue;
        auto* tex = reinterpret_cast<TexImage*>(e.p);
        // Another image may be registered under the same id; only the one lying in this block is
        // withdrawn.
        if (txmFind(tex->id) == tex) txmUnregister(tex);
    }
}
