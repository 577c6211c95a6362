/*
 * Draws small pictures by formula and turns them into texture records and one texture-set file.
 * The member list pairs each picture with a kind, an id and a level count; the set file is made by
 * asking the members for their bytes in list order. Pictures for the palette kinds are drawn with
 * few enough colours for 16 or 256 entries. The single DXT1 sample skips pictures and builds its
 * blocks directly.
 */
#include "texture_samples.h"

#include <cmath>
#include <stdexcept>

namespace texw {

namespace {

Picture blank(int w, int h) {
    Picture p;
    p.w = w;
    p.h = h;
    p.rgba.assign(size_t(w) * size_t(h) * 4, 0);
    return p;
}

u32 rgba(int r, int g, int b, int a = 255) { return u32(r) | u32(g) << 8 | u32(b) << 16 | u32(a) << 24; }

// 8 x 8 cells, each with a colour of its own: 64 colours.
Picture checker(int size) {
    // size must be a multiple of 8, or cells past the eighth carry colour values over 255 into the
    // next channel.
    Picture p = blank(size, size);
    const int cell = size / 8;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int cx = x / cell, cy = y / cell;
            p.set(x, y, rgba(cx * 32 + 16, cy * 32 + 16, ((cx + cy) & 1) ? 230 : 40));
        }
    return p;
}

// Rings of 15 colours around a centre, and a clear corner (entry 0 transparent).
Picture rings(int size) {
    Picture p = blank(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Pixel (0, 0) is met first when the palette is made, so the clear colour takes entry
            // 0; with at most 15 ring colours it stays within the 16 entries of T4.
            if (x < 4 && y < 4) { p.set(x, y, 0); continue; }
            const int d = int(std::hypot(x - size / 2 + 0.5, y - size / 2 + 0.5)) % 15;
            p.set(x, y, rgba(255 - d * 16, d * 17, 128 + d * 8));
        }
    return p;
}

// Smooth colour ramps; alpha where the format keeps it.
Picture ramps(int w, int h, bool alphaBit) {
    Picture p = blank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int a = alphaBit ? ((x + y) % 5 ? 255 : 0) : (x * 255) / (w - 1);
            p.set(x, y, rgba((x * 255) / (w - 1), (y * 255) / (h - 1), ((x + y) * 4) & 255, a));
        }
    return p;
}

// A soft round blob: black with alpha falling off from the centre, in 32 steps.
Picture blob(int size) {
    Picture p = blank(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x - size / 2 + 0.5, y - size / 2 + 0.5) / (size / 2);
            // At size 32 the four middle pixels have r of about 0.044, so step 30 and alpha 240;
            // from r = 1 outwards the alpha is 0.
            const int step = r >= 1 ? 0 : int((1 - r) * 31.99);
            p.set(x, y, rgba(0, 0, 0, step * 8));
        }
    return p;
}

// Four quadrants of their own colour, which every level keeps.
Picture levels(int size) {
    Picture p = blank(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int q = (x * 2 / size) + 2 * (y * 2 / size);
            p.set(x, y, rgba(q & 1 ? 220 : 30, q & 2 ? 200 : 50, 90 + q * 40));
        }
    return p;
}

}  // namespace

// Kind 0 has no record and throws here, so whoever builds a set must test the kind first.
std::vector<u8> Sample::bytes() const {
    if (kind == kDxt1) return recordBytes(fromDxt1Blocks(id, picture.w, picture.h, {blocks}));
    Record r;
    std::string why;
    if (!fromPicture(picture, kind, id, extraLevels, &r, &why)) throw std::runtime_error("sample " + name + ": " + why);
    return recordBytes(r);
}

std::vector<Sample> sampleSetMembers() {
    std::vector<Sample> s;
    s.push_back({"checker T8 64x64", kT8, 3001, 0, checker(64), {}});
    s.push_back({"rings T4 32x32", kT4, 3002, 0, rings(32), {}});
    s.push_back({"ramps 5551 32x32", k5551, 3003, 0, ramps(32, 32, true), {}});
    s.push_back({"ramps 8888 32x32", k8888, 3004, 0, ramps(32, 32, false), {}});
    s.push_back({"empty slot", 0, 0, 0, {}, {}});
    s.push_back({"levels T8 128x128", kT8, 3005, 3, levels(128), {}});
    s.push_back({"shadow T8 32x32", kT8, kShadowTextureId, 0, blob(32), {}});
    // Widths 48 and 40 are not powers of two; the header's width exponent becomes 6 for both.
    s.push_back({"ramps 8888 48x32", k8888, 3006, 0, ramps(48, 32, false), {}});
    s.push_back({"ramps 5551 40x16", k5551, 3007, 0, ramps(40, 16, true), {}});
    s.push_back({"taken id", kT4, 3001, 0, rings(16), {}});
    s.push_back({"id 0", k5551, 0, 0, ramps(8, 8, true), {}});
    return s;
}

std::vector<u8> sampleSetFile() {
    std::vector<std::vector<u8>> members;
    for (const Sample& m : sampleSetMembers()) members.push_back(m.kind ? m.bytes() : std::vector<u8>{});
    return textureSet(members);
}

Sample sampleBlock() {
    // 8 x 8 blocks; each block's two colours come from its place, and its
    // indices run through all four entries.
    Sample s{"blocks DXT1 32x32", kDxt1, 3010, 0, {}, {}};
    for (int by = 0; by < 8; ++by)
        for (int bx = 0; bx < 8; ++bx) {
            const u16 c0 = u16((31 - bx * 4) | (by * 8) << 5 | (bx * 4) << 11);
            const u16 c1 = u16(2 | 4 << 5 | (by * 4) << 11);
            // DXT1 reads a block as four colours only when its first colour is the larger. For by
            // = 1 and bx = 0, c0 is 287 and c1 is 8322, so the pair stored is 8323 and 287.
            const u16 a = c0 > c1 ? c0 : u16(c1 + 1), b = c0 > c1 ? c1 : c0;   // four-colour blocks
            const u32 idx = 0xE4E4E4E4u ^ u32(bx + by * 8);
            for (int i = 0; i < 4; ++i) s.blocks.push_back(u8(idx >> (8 * i)));
            s.blocks.push_back(u8(a)), s.blocks.push_back(u8(a >> 8));
            s.blocks.push_back(u8(b)), s.blocks.push_back(u8(b >> 8));
        }
    s.picture.w = s.picture.h = 32;
    return s;
}

}  // namespace texw
