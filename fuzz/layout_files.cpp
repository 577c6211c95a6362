// Fuzz target: layout files as the loader hands them over. The input lands in
// console memory; a file that passes lytCheck is relocated twice, checked
// after each pass, and every scene, part, vertex, text box, anchor, animation
// and frame is read through its pointers.
#include "gfx2d/layout.h"
#include "support/fuzz_console.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr u32 kInputAt = 0x08900000, kInputMax = 0x100000;
template <class T> const T* at(u32 a) { return reinterpret_cast<const T*>(uintptr_t(a)); }

u32 walk(const LayoutRes& l) {
    u32 sum = 0;
    for (u32 i = 0; i < lytGetSceneCount(&l); ++i) {
        const LayoutScene* s = lytGetScene(&l, int(i));
        for (u32 p = 0; p < s->partCount; ++p) {
            const auto* part = at<LayoutPart>(at<u32>(s->parts)[p]);
            for (u32 v = 0; v < part->vertexCount; ++v) {
                sum += u32(at<s16>(part->positions)[3 * v + 2]) + u32(at<s16>(part->uvs)[2 * v + 1]);
                if (part->vertexColours) sum += at<u8>(part->colours)[4 * v + 3];
            }
        }
        for (u32 t = 0; t < s->textCount; ++t) sum += at<LayoutTextBox>(s->texts)[t].msgId;
        for (u32 a = 0; a < s->anchorCount; ++a) sum += u32(at<LayoutAnchor>(s->anchors)[a].h);
    }
    for (int a = 0; a < lytGetAnimCount(&l); ++a)
        for (int f = 0; f < lytGetAnim(&l, a)->frameCount; ++f) {
            const LayoutFrame* fr = lytGetFrameEntry(&l, a, s16(f));
            if (fr && !lytGetScene(&l, fr->scene)) std::abort();   // the check keeps frames on scenes
        }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::mapMemory();
    if (size > kInputMax) return 0;
    u8* block = fuzz::placeInput(kInputAt, data, size);
    if (!fuzz::relocatesTwice(block, data, size, lytCheck, lytRelocateFrom)) return 0;
    LayoutRes l{};
    l.data = block;
    l.scenes = const_cast<LayoutTable*>(at<LayoutTable>(reinterpret_cast<const u32*>(block)[1]));
    volatile u32 sink = walk(l);
    (void)sink;
    return 0;
}
