/*
 * Makes texture records and texture-set files from RGBA pictures or ready DXT1 blocks, and moves
 * pictures to and from PNG. A picture becomes a Record of linear level data and a palette; laying
 * out that Record adds a 64-byte header, pads the levels and swizzles them where asked. Finished
 * records go into numbered slots of a set. Size and colour limits are checked when a Record is
 * made from a picture, not when it is laid out, so a hand-filled Record must already keep to them.
 */
#include "texture_writer.h"

#include "packed_writer.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace texw {

namespace {

constexpr u32 kMagic = 0x29857294;

int guFormat(int kind) {
    switch (kind) {
    case kT4: return 4;
    case kT8: return 5;
    case k5551: return 1;
    case k8888: return 3;
    default: return 8;
    }
}

u32 clutBytesOf(int kind) { return kind == kT4 ? 64 : kind == kT8 ? 1024 : 0; }

// The least power of two that holds n: 32 gives 5 and 33 gives 6. The search starts at 1, so n = 1
// gives 1.
int exponent(int n) {
    if (n <= 0) return 0;
    int e = 1;
    while (((n - 1) >> e) != 0) ++e;
    return e;
}

u32 up(u32 v, u32 a) { return (v + a - 1) / a * a; }

void put16(std::vector<u8>& b, size_t at, u32 v) { b[at] = u8(v), b[at + 1] = u8(v >> 8); }
void put32(std::vector<u8>& b, size_t at, u32 v) { for (int i = 0; i < 4; ++i) b[at + size_t(i)] = u8(v >> (8 * i)); }

}  // namespace

u32 Picture::at(int x, int y) const {
    const u8* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}

void Picture::set(int x, int y, u32 c) {
    u8* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
    for (int i = 0; i < 4; ++i) p[i] = u8(c >> (8 * i));
}

u32 rowBytes(int kind, int w) {
    if (w <= 0) return 0;
    switch (kind) {
    case k5551: return u32(w) * 2;
    case k8888: return u32(w) * 4;
    case kT8: return u32(w);
    default: return u32(w) / 2;
    }
}

std::vector<u8> recordBytes(const Record& r) {
    const int extra = r.levels.empty() ? 0 : int(r.levels.size()) - 1;
    const bool clut = r.withClut && clutBytesOf(r.kind) != 0;
    const u32 clutBytes = clut ? clutBytesOf(r.kind) : 0;
    // Level sizes and starts in the swizzled layout: rows padded to 16 bytes, row counts to 8.
    std::vector<u32> start, pad;
    u32 all = 0;
    for (int k = 0; k <= extra; ++k) {
        const int lw = r.w >> k, lh = r.h >> k;
        const u32 s = up(rowBytes(r.kind, lw), 16);
        start.push_back(all);
        pad.push_back(s);
        // Each level's size is a multiple of 16 * 8 = 128 bytes, so every start divides evenly by
        // 16 for the header.
        all += (lw > 0 && lh > 0) ? s * up(u32(lh), 8) : 0;
    }
    std::vector<u8> b(64 + clutBytes + all, 0);
    const int fmt = guFormat(r.kind);
    // The width in units of 64 pixels, rounded up, and to an even count for the palette kinds and
    // DXT1: 200 gives 4 in both cases, 32 gives 1 or 2.
    const u32 bw = (r.kind == k5551 || r.kind == k8888) ? u32(r.w + 63) / 64 : u32(r.w + 127) / 128 * 2;
    put32(b, 0, kMagic);
    put32(b, 4, 1);
    put32(b, 8, u32(b.size()));
    put32(b, 12, r.id);
    put16(b, 16, 64 + clutBytes);
    put16(b, 18, clut ? 64 : 0);
    put16(b, 20, u32(r.w));
    put16(b, 22, u32(r.h));
    b[24] = u8(bw);
    b[25] = u8(fmt);
    b[26] = u8(exponent(r.w));
    b[27] = u8(exponent(r.h));
    b[28] = (r.kind == k5551 || r.kind == k8888) ? 0 : 1;
    if (r.kind == kT4 || r.kind == kT8) {
        b[29] = 3;
        b[30] = r.kind == kT4 ? 8 : 16;
        b[31] = r.kind == kT4 ? 2 : 16;
    }
    const u32 level0 = (r.w > 0 && r.h > 0) ? up(rowBytes(r.kind, r.w), 16) * up(u32(r.h), 8) : 0;
    put32(b, 32, level0 / 16);
    put32(b, 36, clutBytes / 16);
    put16(b, 40, u32(r.w));
    put16(b, 42, u32(r.h));
    b[44] = u8(bw + (r.w % 64 ? 1 : 0));
    b[45] = u8(fmt);
    // The extra levels go in the top 4 bits, and below them the size of all levels in 512-byte
    // units, rounded up. A 128 x 128 T8 with 3 extra levels has 16384 + 4096 + 1024 + 256 = 21760
    // bytes, hence 43.
    put16(b, 46, u32(extra) << 12 | ((all / 16 + 31) >> 5));
    // For that same texture the starts are 1024, 1280 and 1344. Six fields fill bytes 48 to 59,
    // just short of the swizzle byte at 60.
    for (int k = 1; k <= extra && k <= 6; ++k) put16(b, 48 + size_t(k - 1) * 2, start[size_t(k)] / 16);
    b[60] = r.kind == kDxt1 ? 0 : (r.swizzled ? 1 : 0);
    if (clut) std::memcpy(&b[64], r.clut.data(), r.clut.size() < clutBytes ? r.clut.size() : clutBytes);
    const bool swz = r.kind != kDxt1 && r.swizzled;
    for (int k = 0; k <= extra; ++k) {
        const u32 rb = rowBytes(r.kind, r.w >> k), rows = u32(r.h >> k), s = pad[size_t(k)];
        u8* level = &b[64 + clutBytes + start[size_t(k)]];
        static const std::vector<u8> kNone;
        const std::vector<u8>& in = size_t(k) < r.levels.size() ? r.levels[size_t(k)] : kNone;
        if (r.kind == kDxt1) {
            std::memcpy(level, in.data(), in.size() < rb * rows ? in.size() : rb * rows);
            continue;
        }
        for (u32 y = 0; y < rows; ++y)
            for (u32 x = 0; x < rb; ++x) {
                const size_t from = size_t(y) * rb + x;
                const u8 v = from < in.size() ? in[from] : 0;
                // Swizzled data runs in blocks of 16 bytes by 8 rows. With s = 64, x = 20 and y =
                // 9 land at 512 + 128 + 16 + 4 = 660, against 596 unswizzled. Padding s to 16 and
                // the rows to 8 keeps the blocks whole, so that at stays inside the level.
                const u32 at = swz ? (y >> 3) * 8 * s + (x >> 4) * 128 + (y & 7) * 16 + (x & 15) : y * s + x;
                level[at] = v;
            }
    }
    return b;
}

// Picks the pixel at (x << level, y << level) without averaging, so that a lower level brings in
// no colour that level 0 lacks and the palette stays exact.
Picture levelOf(const Picture& p, int level) {
    Picture out;
    out.w = p.w >> level;
    out.h = p.h >> level;
    out.rgba.resize(size_t(out.w) * size_t(out.h) * 4);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.set(x, y, p.at(x << level, y << level));
    return out;
}

// Level 0 is scanned first and the lower levels reuse its colours, so the colour limit can only be
// hit there. *out is left alone on failure.
bool fromPicture(const Picture& p, int kind, u32 id, int extraLevels, Record* out, std::string* why) {
    auto fail = [why](const std::string& m) { if (why) *why = m; return false; };
    if (kind < kT4 || kind > k8888) return fail("only T4, T8, 5551 and 8888 are made from pictures");
    if (extraLevels < 0 || extraLevels > 6) return fail("at most 6 extra levels");
    if (p.w <= 0 || p.h <= 0 || p.w > 1024 || p.h > 1024) return fail("picture size out of range");
    Record r;
    r.id = id;
    r.kind = kind;
    r.w = p.w;
    r.h = p.h;
    std::map<u32, int> index;
    std::vector<u32> colours;
    const size_t limit = kind == kT4 ? 16 : 256;
    for (int k = 0; k <= extraLevels; ++k) {
        const Picture lp = levelOf(p, k);
        const u32 rb = rowBytes(kind, lp.w);
        std::vector<u8> px(size_t(rb) * size_t(lp.h), 0);
        for (int y = 0; y < lp.h; ++y)
            for (int x = 0; x < lp.w; ++x) {
                const u32 c = lp.at(x, y);
                u8* row = &px[size_t(y) * rb];
                switch (kind) {
                case k8888: std::memcpy(row + 4 * x, &c, 4); break;
                case k5551: {
                    // (200, 100, 50, 255) becomes 25 | 12 << 5 | 6 << 10 | 0x8000 = 0x9999.
                    const u32 v = ((c & 0xFF) >> 3) | ((c >> 11) & 31) << 5 | ((c >> 19) & 31) << 10 | ((c >> 31) ? 0x8000 : 0);
                    row[2 * x] = u8(v), row[2 * x + 1] = u8(v >> 8);
                    break;
                }
                default: {
                    auto it = index.find(c);
                    if (it == index.end()) {
                        if (colours.size() == limit) return fail("more than " + std::to_string(limit) + " colours");
                        it = index.emplace(c, int(colours.size())).first;
                        colours.push_back(c);
                    }
                    if (kind == kT8) row[x] = u8(it->second);
                    else if (u32(x >> 1) < rb) row[x >> 1] |= u8((x & 1) ? it->second << 4 : it->second);
                }
                }
            }
        r.levels.push_back(std::move(px));
    }
    if (kind == kT4 || kind == kT8) {
        r.clut.assign(clutBytesOf(kind), 0);
        for (size_t i = 0; i < colours.size(); ++i) std::memcpy(&r.clut[i * 4], &colours[i], 4);
    }
    *out = std::move(r);
    return true;
}

Record fromDxt1Blocks(u32 id, int w, int h, std::vector<std::vector<u8>> levelBlocks) {
    Record r;
    r.id = id;
    r.kind = kDxt1;
    r.w = w;
    r.h = h;
    r.withClut = false;
    r.swizzled = false;
    r.levels = std::move(levelBlocks);
    return r;
}

std::vector<u8> textureSet(const std::vector<std::vector<u8>>& members) {
    // The block has a slot for each member, and i goes in with the bytes, so that a skipped empty
    // one does not shift those after it.
    packw::RelocBlockWriter set(u32(members.size()));
    for (size_t i = 0; i < members.size(); ++i)
        if (!members[i].empty()) set.add(u32(i), members[i].data(), members[i].size(), 16);
    return set.finish();
}

bool readPng(const std::string& path, Picture* out, std::string* why) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        if (why) *why = img.message;
        return false;
    }
    // Set after the header is read and before PNG_IMAGE_SIZE, which works from the format: here 4
    // bytes a pixel.
    img.format = PNG_FORMAT_RGBA;
    Picture p;
    p.w = int(img.width);
    p.h = int(img.height);
    p.rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, p.rgba.data(), 0, nullptr)) {
        if (why) *why = img.message;
        png_image_free(&img);
        return false;
    }
    *out = std::move(p);
    return true;
}

bool writePng(const std::string& path, const Picture& p) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(p.w);
    img.height = png_uint_32(p.h);
    img.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&img, path.c_str(), 0, p.rgba.data(), 0, nullptr) != 0;
}

bool writePngSet(const std::string& outDir, const std::vector<std::pair<std::string, Picture>>& pics, std::string* why) {
    namespace fs = std::filesystem;
    const fs::path out(outDir);
    std::error_code ec;
    // Noted before the folder is created, so that undo removes the folder only if this call made
    // it.
    const bool made = !fs::exists(out, ec);
    fs::create_directories(out, ec);
    if (ec || !fs::is_directory(out, ec)) {
        if (why) *why = "cannot make " + outDir;
        return false;
    }
    const fs::path scratch = out / ".partial";
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    auto undo = [&](const std::string& name) {
        fs::remove_all(scratch, ec);
        if (made) fs::remove_all(out, ec);
        if (why) *why = "cannot write " + (out / name).string();
        return false;
    };
    // All pictures are written before the first is renamed, so an encoding failure replaces none
    // already in the folder. Names must differ: a repeated one has no scratch file left for its
    // second rename.
    for (const auto& [name, p] : pics)
        if (!writePng((scratch / name).string(), p)) return undo(name);
    for (const auto& [name, p] : pics) {
        fs::rename(scratch / name, out / name, ec);
        if (ec) return undo(name);
    }
    fs::remove_all(scratch, ec);
    return true;
}

}  // namespace texw
