#include "kit_sheet_samples.h"

#include "gfx2d_writer.h"
#include "texture_writer.h"

namespace kitsheet {

namespace {

constexpr int kSize = 256, kCellW = 64, kCellH = 51;

// The piece shapes inside a 64 x 51 cell.
bool shirtAt(int x, int y) { return (x >= 16 && x < 48 && y >= 4) || (x >= 4 && x < 60 && y >= 4 && y < 20); }
bool shortsAt(int x, int y) { return x >= 12 && x < 52 && y >= 6 && y < 40 && !(x >= 30 && x < 34 && y >= 24); }
bool socksAt(int x, int y) { return ((x >= 14 && x < 26) || (x >= 38 && x < 50)) && y >= 4 && y < 44; }
bool badgeAt(int x, int y) { return (x - 32) * (x - 32) + (y - 25) * (y - 25) < 18 * 18; }
bool edgeOf(bool (*in)(int, int), int x, int y) {
    return in(x, y) && !(in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1));
}

// Index of range r (0 = 40-75, 1 = 76-111, ...) shaded down the cell.
u8 shade(int range, int y) { return u8(40 + 36 * range + (y * 35) / (kCellH - 1)); }

// A layer pattern of design d: stripes, hoops, sleeves or a yoke, wider by d.
bool patternAt(int d, int x, int y) {
    const int w = 2 + (d / 4) % 5;
    switch (d % 4) {
    case 0: return (x / w) % 2 == 1;
    case 1: return (y / w) % 2 == 1;
    case 2: return x < 16 || x >= 48;
    default: return y < 8 + w;
    }
}

// Cell c of a sheet: what design it is of which piece.
enum Piece { kNone, kShirtLayer, kShirtBase, kShirtOutline, kShorts, kShortsOutline, kSocks, kSocksOutline, kBadge };
Piece pieceOf(u32 sheet, int cell, int* design) {
    const int n = int(sheet - kFirstSheet);
    if (n <= 4) {   // shirts: designs 0-95 layers, 96-99 bases (cells 16-19 of 20207), 82 the outline
        const int d = n * 20 + cell;
        *design = d;
        if (d == 82) return kShirtOutline;
        return d >= 96 ? kShirtBase : kShirtLayer;
    }
    if (n <= 6) {   // shorts 0-39, 34 the outline
        const int d = (n - 5) * 20 + cell;
        *design = d;
        return d == 34 ? kShortsOutline : kShorts;
    }
    if (n == 7) {   // socks 0-19
        *design = cell;
        return cell == 22 ? kSocksOutline : kSocks;
    }
    // sheet 20211: socks 20-23 on its first row (22 the outline), badges below
    if (cell < 4) {
        *design = 20 + cell;
        return cell == 2 ? kSocksOutline : kSocks;
    }
    *design = cell - 4;
    return kBadge;
}

u8 pixelOf(Piece p, int d, int x, int y) {
    switch (p) {
    case kShirtBase: return shirtAt(x, y) ? shade(0, y) : 0;
    case kShirtLayer: return shirtAt(x, y) && patternAt(d, x, y) ? shade(1, y) : 0;
    case kShirtOutline: return edgeOf(shirtAt, x, y) ? 1 : 0;
    case kShorts:
        if (!shortsAt(x, y)) return 0;
        return (d % 3 == 1 && (x < 16 || x >= 48)) || (d % 3 == 2 && y >= 34) ? shade(1, y) : shade(0, y);
    case kShortsOutline: return edgeOf(shortsAt, x, y) ? 1 : 0;
    case kSocks:
        if (!socksAt(x, y)) return 0;
        return y < 10 + (d % 3) * 4 ? shade(1, y) : shade(0, y);
    case kSocksOutline: return edgeOf(socksAt, x, y) ? 1 : 0;
    case kBadge:
        if (!badgeAt(x, y)) return 0;
        return (x - 32) * (x - 32) + (y - 25) * (y - 25) < 10 * 10 ? shade(4, y) : shade(3, y);
    default: return 0;
    }
}

texw::Record indexed(u32 id, int w, int h, std::vector<u8> indices) {
    texw::Record r;
    r.id = id;
    r.kind = texw::kT8;
    r.w = w;
    r.h = h;
    r.levels = {std::move(indices)};
    r.clut = sheetPalette();
    return r;
}

}  // namespace

std::vector<u8> sheetPalette() {
    std::vector<u8> p(1024, 0);
    auto set = [&](int i, u8 r, u8 g, u8 b) {
        p[size_t(4 * i)] = r, p[size_t(4 * i + 1)] = g, p[size_t(4 * i + 2)] = b, p[size_t(4 * i + 3)] = 255;
    };
    set(1, 24, 24, 24);
    set(2, 248, 248, 248);
    for (int i = 40; i < 256; ++i) {
        const u8 v = u8(255 - ((i - 40) % 36) * 3);
        set(i, v, v, v);
    }
    return p;
}

std::vector<u8> sheetIndices(u32 k) {
    std::vector<u8> px(size_t(kSize * kSize), 0);
    const u32 sheet = kFirstSheet + k;
    const bool badges = sheet == kFirstSheet + 8;
    for (int cell = 0; cell < 20; ++cell) {
        int design = 0;
        const Piece p = pieceOf(sheet, cell, &design);
        // the badges' layout starts a row down, three rows of four
        const int col = badges && cell >= 4 ? (cell - 4) % 4 : cell % 4;
        const int row = badges && cell >= 4 ? 1 + (cell - 4) / 4 : cell / 4;
        if (badges && cell >= 16) continue;
        for (int y = 0; y < kCellH; ++y)
            for (int x = 0; x < kCellW; ++x)
                px[size_t((row * kCellH + y) * kSize + col * kCellW + x)] = pixelOf(p, design, x, y);
    }
    // the blank kit of sheet 20207: a white outline of a whole kit at (192, 128)
    if (sheet == kFirstSheet + 4)
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool top = y < kCellH && edgeOf(shirtAt, x, y), mid = y >= 51 && y < 102 && edgeOf(shortsAt, x, y - 51);
                const bool low = y >= 102 && y < 128 && edgeOf(socksAt, x, y - 102);
                px[size_t((128 + y) * kSize + 192 + x)] = top || mid || low ? 2 : 0;
            }
    return px;
}

std::vector<u8> sheetFile() {
    std::vector<g2dw::TexFileMember> members;
    for (u32 k = 0; k < kSheets; ++k)
        members.push_back({texw::recordBytes(indexed(kFirstSheet + k, kSize, kSize, sheetIndices(k))), ""});
    for (u32 id : kPreviewIds)
        members.push_back({texw::recordBytes(indexed(id, 64, 64, std::vector<u8>(64 * 64, 0))), ""});
    return g2dw::textureFile(members);
}

std::vector<u8> pictureFile(u32 id, const KitColours (&kits)[4]) {
    texw::Picture p;
    p.w = 128;
    p.h = 256;
    p.rgba.assign(size_t(p.w * p.h * 4), 0);
    auto rgb = [](u16 c) { return u32(c & 31) << 3 | u32(c >> 5 & 31) << 11 | u32(c >> 10 & 31) << 19 | 0xFF000000u; };
    for (int k = 0; k < 4; k += 2)   // kits 0 and 2 own the two columns
        for (int y = 0; y < 153; ++y)
            for (int x = 0; x < 64; ++x) {
                const int cy = y % kCellH;
                const bool in = y < 51 ? shirtAt(x, cy) : y < 102 ? shortsAt(x, cy) : socksAt(x, cy);
                if (in) p.set(k / 2 * 64 + x, y, rgb(y < 51 ? kits[k].shirt : y < 102 ? kits[k].shorts : kits[k].socks));
            }
    texw::Record r;
    texw::fromPicture(p, texw::k5551, id, 0, &r);
    return g2dw::textureFile({{texw::recordBytes(r), ""}});
}

}  // namespace kitsheet
