// Fuzz target: sprite-animation files as the loader hands them over. A file
// that passes sanmCheck is relocated twice, checked after each pass, and every
// key of every kind of every animation is read.
#include "gfx2d/sprite_anim.h"
#include "support/fuzz_console.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
constexpr u32 kInputAt = 0x08900000, kInputMax = 0x100000;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::mapMemory();
    if (size > kInputMax) return 0;
    u8* block = fuzz::placeInput(kInputAt, data, size);
    if (!fuzz::relocatesTwice(block, data, size, sanmCheck, sanmRelocateFrom)) return 0;
    SprAnimRes res{};
    res.data = block;
    res.anims = reinterpret_cast<LayoutTable*>(uintptr_t(reinterpret_cast<const u32*>(block)[1]));
    f32 sum = 0;
    for (u32 a = 0; a < res.anims->count; ++a) {
        SprAnimInst inst{};
        inst.res = &res;
        inst.anim = sanmGetAnim(&res, int(a));
        for (int kind = 0; kind < 3; ++kind)
            for (int k = 0; k <= inst.anim->counts[kind]; ++k) {
                f32 out[12];
                u8 colours[16];
                if (sanmGetKeyRect(&inst, out, k, kind)) sum += out[3];
                sum += sanmGetKeyDepth(&inst, k, kind);
                if (sanmGetKeyColors(&inst, colours, k, kind)) sum += colours[15];
                if (kind == 0 && sanmGetKeyUv(&inst, out, k)) sum += out[10];
            }
    }
    volatile f32 sink = sum;
    (void)sink;
    return 0;
}
