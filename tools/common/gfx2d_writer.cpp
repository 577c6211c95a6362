/*
 * Builds both kinds of file in one growing byte vector: zeroed headers and tables go in first,
 * data is appended behind them, and each offset is patched in once its target's position is known.
 * Offsets count from the start of the file. A table has to be reserved in full before its data
 * follows, since later appends would otherwise land among its entries.
 */
#include "gfx2d_writer.h"

#include "packed_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace g2dw {

namespace {

void put32(std::vector<u8>& b, size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = u8(v >> (8 * i));
}
void put16(std::vector<u8>& b, size_t at, u16 v) {
    b[at] = u8(v);
    b[at + 1] = u8(v >> 8);
}
// Returns where the data starts after the zero padding; the append can reallocate the vector, so
// callers keep offsets rather than pointers.
size_t appendAligned(std::vector<u8>& b, const void* data, size_t n, size_t align) {
    while (b.size() % align) b.push_back(0);
    const size_t at = b.size();
    b.insert(b.end(), static_cast<const u8*>(data), static_cast<const u8*>(data) + n);
    return at;
}

}  // namespace

std::vector<u8> textureFile(const std::vector<TexFileMember>& members) {
    const u32 n = u32(members.size());
    const bool names = std::any_of(members.begin(), members.end(), [](const TexFileMember& m) { return !m.name.empty(); });
    // With two members and names, the block table is at 12, the name table at 20 and the first
    // name at 28.
    std::vector<u8> b(12 + 4 * n * (names ? 2 : 1), 0);
    put32(b, 0, n);
    const u32 blockTable = 12, nameTable = names ? 12 + 4 * n : 0;
    put32(b, 4, nameTable);
    put32(b, 8, blockTable);
    if (names)
        for (u32 i = 0; i < n; ++i) {
            const std::string& s = members[i].name;
            put32(b, nameTable + 4 * i, u32(appendAligned(b, s.c_str(), s.size() + 1, 1)));
        }
    for (u32 i = 0; i < n; ++i) {
        const auto& m = members[i];
        const std::vector<u8> packed = m.zlib ? packw::packZlib(m.record) : packw::packStored(m.record);
        put32(b, blockTable + 4 * i, u32(appendAligned(b, packed.data(), packed.size(), 16)));
    }
    return b;
}

std::vector<u8> imageSetFile(const ImageSetSpec& s) {
    std::vector<u8> b(16, 0);
    u32 capacity = 0;
    b[4] = s.pictureWidth;
    b[5] = s.pictureHeight;
    b[6] = s.textureWidth;
    b[7] = s.textureHeight;
    b[10] = s.perPicturePalette ? 1 : 0;
    const size_t cats = 16;
    b.resize(cats + 24, 0);
    put32(b, 12, u32(cats));
    for (int c = 0; c < 3; ++c) {
        const auto& pics = s.categories[c];
        put16(b, cats + size_t(c) * 8, u16(pics.size()));
        if (pics.empty()) continue;
        while (b.size() % 4) b.push_back(0);
        const size_t recs = b.size();
        b.resize(recs + 16 * pics.size(), 0);
        put32(b, cats + size_t(c) * 8 + 4, u32(recs));
        for (size_t i = 0; i < pics.size(); ++i) {
            const auto& p = pics[i];
            capacity = std::max(capacity, u32(p.indices.size()));
            uLongf len = compressBound(uLong(p.indices.size()));
            std::vector<u8> z(len);
            compress2(z.data(), &len, p.indices.data(), uLong(p.indices.size()), 9);
            z.resize(len);
            const size_t at = appendAligned(b, z.data(), z.size(), 4);
            const size_t r = recs + 16 * i;
            put16(b, r, p.id);
            put16(b, r + 4, u16(z.size()));
            put32(b, r + 8, u32(at));
            // With shared palettes just the first picture of a category can supply one; a palette
            // on a later picture is dropped and its offset stays 0.
            if (!p.palette.empty() && (i == 0 || s.perPicturePalette))
                put32(b, r + 12, u32(appendAligned(b, p.palette.data(), p.palette.size(), 16)));
        }
    }
    // The largest unpacked picture over the three categories, known only after the loop.
    put32(b, 0, capacity);
    return b;
}

}  // namespace g2dw
