// Fuzz target: font files. A file that passes the check is relocated in
// console memory and every glyph look-up and pixel stream is read back.
#include "gfx2d/font.h"
#include "support/fuzz_console.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::mapMemory();
    if (size > (1u << 20)) return 0;
    u8* file = mem::ptr<u8>(0x08800000);
    std::memcpy(file, data, size);
    if (!fontImageRelocate(file, u32(size))) return 0;
    const auto* h = reinterpret_cast<const FontHeader*>(file);
    const auto* dir = reinterpret_cast<const FontTableEntry*>(uintptr_t(h->directory));
    const u32 base = 0x08800000;
    for (int t = 0; t < kFontTables; ++t) {
        const auto* g = reinterpret_cast<const Glyph*>(uintptr_t(dir[t].glyphs));
        for (u32 k = 0; k < dir[t].count; ++k) {
            if (g[k].data < base || g[k].data + g[k].packedSize > base + size) __builtin_trap();
            fontImageFind(file, g[k].code);
            std::vector<u8> pixels(size_t(g[k].bytesPerRow) * g[k].rows + 1);
            uLongf n = uLongf(pixels.size());
            uncompress(pixels.data(), &n, reinterpret_cast<const u8*>(uintptr_t(g[k].data)), g[k].packedSize);
        }
    }
    fontImageFirst(file);
    fontImageFind(file, 0x41);
    return 0;
}
