// Fuzz target: texture blocks and texture-set files as the loader's callbacks
// take them. The input lands in console memory; a block that passes its check,
// and every member of a set that registers, is read in every way the engine
// reads records: unswizzled, decoded, bound, converted, read back, blitted and
// recoloured. The heap, the cache write-back and the GU are small stand-ins here.
#include "gfx3d/texture_manager.h"
#include "runtime/reloc_block.h"
#include "support/texture_stubs.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr u32 kInputAt = 0x08800000;
using fuzz::bump;

volatile u32 gSink;

void exercise(TexImage* tex) {
    u32 acc = u32(txmKindOf(tex)) + txmLinearBytes(tex);
    if (void* lin = txmUnswizzleAll(tex, nullptr)) acc += static_cast<u8*>(lin)[0];
    for (int k = 0; k <= txmExtraLevels(tex); ++k) {
        const int w = txmLevelWidth(tex, k), h = txmLevelHeight(tex, k);
        if (w <= 0 || h <= 0 || u64(w) * u64(h) > (1u << 22)) continue;
        std::vector<u8> rgba(size_t(w) * size_t(h) * 4);
        if (txmDecodeLevel(tex, k, rgba.data())) acc += rgba[rgba.size() - 1];
    }
    gfxBindTexture(tex->id, tex->id);
    if (u64(tex->width) * tex->height > (1u << 20)) return;
    for (int kind = 1; kind <= 4; ++kind)
        if (TexImage* c = txmConvert(tex->id, 0xF0000000u + u32(kind), kind)) acc += c->totalSize;
    TexRect r{s16(-3), s16(1), s16(tex->width / 2 + 5), s16(tex->height + 2)};
    if (void* out = bump(u32(tex->width + 8) * u32(tex->height + 4) * 4 + 64)) txmReadPixels(tex, out, &r);
    if (TexImage* d = txmCreateMip(nullptr, 0xF0000010u, txmKindOf(tex) == 1 ? 1 : 2, 32, 16, 2)) {
        txmBlitIndexed(d, tex, -5, 3, 2);
        txmBlitIndexedAlpha(d, tex, 4, -2, 0);
        txmBlitRectIndexed(d, tex, 1, 0x0402, 30, 2, &r);
        txmResampleIndexed(d, tex);
        txmCopyImage(d, tex);
        txmCopyFromLevel(d, tex, 1);
        txmClutBlend(d, tex, d, 1, 3, -4, 300);
    }
    // Palette writers on a copy: members of a damaged set may overlap.
    if (TexImage* c = txmCloneSameKind(tex, 0xF0000020u)) {
        txmClutFill(c, 0x80402010u, 3, 40);
        txmSetClutPs2(c, txmGetClut(tex));
        txmRotateClut8(0);
    }
    gSink = acc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    fuzz::mapMemory();
    fuzz::gPool.reset();
    txmInit();
    u8* at = mem::ptr<u8>(kInputAt);
    std::memcpy(at, data, size);
    // As a texture block: only a record that passes the loader's check is read.
    auto* tex = reinterpret_cast<TexImage*>(at);
    if (txmCheckImage(tex, u32(size)) && tex->id && txmRegister(tex) == 0) exercise(tex);
    // As a texture set: relocated, then registered member by member.
    txmInit();
    std::memcpy(at, data, size);
    if (size >= sizeof(TexSet) && fileRelocateBlock(at, u32(size))) {
        txmRegisterLoadedSet(at, u32(size));
        const auto* set = reinterpret_cast<const TexSet*>(at);
        // The set's words are the input's: only table slots and members inside it are read.
        const u32 lo = mem::addrOf(at), hi = lo + u32(size);
        for (s32 i = 0; i < set->count && i < 64; ++i) {
            const u32 slot = set->table + 4 * u32(i);
            if (slot < lo || slot + 4 > hi) break;
            const u32 e = rdU32(mem::ptr<u8>(slot));
            if (e < lo || e + 16 > hi) continue;
            auto* m = mem::ptr<TexImage>(e);
            if (txmFind(rdU32(mem::ptr<u8>(e) + 12)) == m) exercise(m);
        }
    }
    return 0;
}
