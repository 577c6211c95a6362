/*
 * Checks a font file image, turns its offsets into addresses and finds glyph records in the
 * result. fontImageRelocate runs fontCheckFile first and writes nothing if it fails. The two
 * look-ups follow addresses, so they work only on a relocated image.
 */
#include "gfx2d/font.h"

#include <cstring>

namespace {

const FontTableEntry* directory(const u8* file) {
    return reinterpret_cast<const FontTableEntry*>(uintptr_t(reinterpret_cast<const FontHeader*>(file)->directory));
}

// Binary search for the first code not below the wanted one. The table must not be empty, since a
// count of 0 would make hi wrap round; fontImageFind tests the count before it calls.
const Glyph* searchTable(const FontTableEntry& t, TextCharCode code) {
    auto g = reinterpret_cast<const Glyph*>(uintptr_t(t.glyphs));
    u32 lo = 0, hi = u32(t.count) - 1;
    while (lo < hi) {
        u32 mid = (lo + hi) / 2;
        if (g[mid].code < code) lo = mid + 1;
        else hi = mid;
    }
    return g[lo].code == code ? &g[lo] : nullptr;
}

}  // namespace

int fontCheckFile(const u8* file, u32 size) {
    if (!file || size < sizeof(FontHeader)) return 0;
    FontHeader h;
    std::memcpy(&h, file, sizeof h);
    if (h.greyLevels != 16 && h.greyLevels != 256) return 0;
    u32 palBytes = h.greyLevels * 4u;
    // Comparing with size - h.palette, once h.palette is known to fit, avoids a sum that could
    // overflow. The palette takes 64 bytes for 16 levels and 1024 for 256.
    if (h.palette > size || palBytes > size - h.palette) return 0;
    if (h.directory > size || kFontTables * sizeof(FontTableEntry) > size - h.directory) return 0;
    if (h.directory % 4) return 0;
    // The parts relocation writes (header, directory, glyph tables) must not
    // overlap, or a word would be relocated twice.
    struct Span { u64 a, b; };
    Span spans[kFontTables + 2] = {{0, sizeof(FontHeader)}, {h.directory, h.directory + kFontTables * sizeof(FontTableEntry)}};
    int n = 2;
    for (int t = 0; t < kFontTables; ++t) {
        FontTableEntry e;
        std::memcpy(&e, file + h.directory + t * sizeof e, sizeof e);
        if (!e.count) continue;
        if (e.glyphs > size || u64(e.count) * sizeof(Glyph) > size - e.glyphs || e.glyphs % 4) return 0;
        spans[n++] = {e.glyphs, e.glyphs + u64(e.count) * sizeof(Glyph)};
        for (u32 k = 0; k < e.count; ++k) {
            Glyph g;
            std::memcpy(&g, file + e.glyphs + k * sizeof g, sizeof g);
            if (g.data > size || g.packedSize > size - g.data) return 0;
            // a 16-level row holds the advance's pixels two to a byte
            if (h.greyLevels == 16 && g.bytesPerRow * 2u < g.advance && g.rows) return 0;
        }
    }
    // Spans are half-open, so parts that merely touch are accepted.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (spans[i].a < spans[j].b && spans[j].a < spans[i].b) return 0;
    return 1;
}

int fontImageRelocate(u8* file, u32 size) {
    if (!fontCheckFile(file, size)) return 0;
    const u32 base = u32(uintptr_t(file));
    auto h = reinterpret_cast<FontHeader*>(file);
    auto dir = reinterpret_cast<FontTableEntry*>(file + h->directory);
    for (int t = 0; t < kFontTables; ++t) {
        // Empty tables keep their raw offset, and the look-ups skip them by count.
        if (!dir[t].count) continue;
        auto g = reinterpret_cast<Glyph*>(file + dir[t].glyphs);
        // Each offset is used to find its records before the base is added to it. With the file at
        // 0x1000, a glyph's data offset of 0x200 becomes 0x1200.
        for (u32 k = 0; k < dir[t].count; ++k) g[k].data += base;
        dir[t].glyphs += base;
    }
    h->directory += base;
    h->palette += base;
    return 1;
}

const Glyph* fontImageFind(const u8* file, TextCharCode code) {
    const FontTableEntry* dir = directory(file);
    for (int t = 0; t < kFontTables; ++t)
        if (dir[t].count)
            if (const Glyph* g = searchTable(dir[t], code)) return g;
    return nullptr;
}

const Glyph* fontImageFirst(const u8* file) {
    const FontTableEntry* dir = directory(file);
    for (int t = 0; t < kFontTables; ++t)
        if (dir[t].count) return reinterpret_cast<const Glyph*>(uintptr_t(dir[t].glyphs));
    return nullptr;
}
