#include "kit_writer.h"

#include "packed_writer.h"
#include "players/kit_file.h"
#include "players/shirt_text.h"
#include "texture_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace kitw {

Indexed blank(int w, int h, int entries) {
    Indexed p;
    p.w = w, p.h = h;
    p.idx.assign(size_t(w) * size_t(h), 0);
    p.clut.assign(size_t(entries) * 4, 0);
    return p;
}

std::vector<u8> member(const Indexed& p, int kind, bool withClut) {
    texw::Record r;
    r.kind = kind;
    r.w = p.w, r.h = p.h;
    r.withClut = withClut;
    if (p.w > 0 && p.h > 0) {
        const u32 row = texw::rowBytes(kind, p.w);
        std::vector<u8> lin(size_t(row) * size_t(p.h), 0);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const u8 v = p.at(x, y);
                if (kind == texw::kT8) lin[size_t(y) * row + size_t(x)] = v;
                else lin[size_t(y) * row + size_t(x / 2)] |= u8((v & 15) << ((x & 1) * 4));
            }
        r.levels.push_back(std::move(lin));
    }
    r.clut = p.clut;
    return texw::recordBytes(r);
}

std::vector<u8> toRgba(const Indexed& p) {
    std::vector<u8> out(size_t(p.w) * size_t(p.h) * 4, 0);
    for (size_t i = 0; i < p.idx.size(); ++i)
        if (size_t(p.idx[i]) * 4 + 4 <= p.clut.size()) std::memcpy(&out[i * 4], &p.clut[size_t(p.idx[i]) * 4], 4);
    return out;
}

bool toggleScramble(std::vector<u8>& file) { return chrKitFileToggle(file.data(), u32(file.size())) != 0; }

std::vector<u8> kitFile(const Indexed& full, const Indexed* quarter, const Indexed* eighth, u32 key) {
    std::vector<std::vector<u8>> members{member(full, texw::kT8, true)};
    members.push_back(quarter ? member(*quarter, texw::kT8, false) : std::vector<u8>{});
    members.push_back(eighth ? member(*eighth, texw::kT8, false) : std::vector<u8>{});
    while (!members.empty() && members.back().empty()) members.pop_back();
    std::vector<u8> f = packw::packZlib(texw::textureSet(members));
    // key words 4-7 (bytes 16-31 of the header)
    const u32 words[4] = {key, key * 2654435761u, key ^ 0xA5A5A5A5u, key + 0x01234567u};
    std::memcpy(&f[16], words, 16);
    toggleScramble(f);
    return f;
}

std::vector<u8> glyphFile(const Indexed& sheet, const std::vector<std::vector<u8>>& palettes) {
    std::vector<std::vector<u8>> members{member(sheet, texw::kT4, true)};
    for (const auto& pal : palettes) {
        Indexed holder;
        holder.clut = pal;
        members.push_back(member(holder, texw::kT4, true));
    }
    return packw::packZlib(texw::textureSet(members));
}

std::vector<u8> smallPictureFile(const Indexed& picture) {
    return packw::packZlib(texw::textureSet({member(picture, texw::kT8, true)}));
}

bool drawGlyphSheet(bool numbers, const std::string& face, Indexed* out, std::string* why) {
    *out = blank(256, numbers ? 128 : 64, 16);
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) {
        if (why) *why = "FreeType does not start";
        return false;
    }
    FT_Face f;
    if (FT_New_Face(lib, face.c_str(), 0, &f)) {
        if (why) *why = "cannot read the face " + face;
        FT_Done_FreeType(lib);
        return false;
    }
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ _.0123456789";
    const int first = numbers ? 29 : 0, last = numbers ? 38 : 28;
    for (int i = first; i <= last; ++i) {
        const char c = kChars[i];
        if (c == ' ' || c == '_') continue;
        s16 cell[4];
        chrGlyphCell(i, cell);
        const int cw = cell[2], ch = cell[3];
        // the outline takes two pixels on each side
        FT_Set_Pixel_Sizes(f, 0, FT_UInt(ch - 4));
        if (FT_Load_Char(f, FT_ULong(c), FT_LOAD_RENDER)) continue;
        const FT_Bitmap& bm = f->glyph->bitmap;
        std::vector<u8> cov(size_t(cw) * size_t(ch), 0);
        const int ox = (cw - int(bm.width)) / 2, oy = (ch - int(bm.rows)) / 2;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) {
                const int tx = ox + int(x), ty = oy + int(y);
                if (tx >= 0 && ty >= 0 && tx < cw && ty < ch) cov[size_t(ty) * size_t(cw) + size_t(tx)] = bm.buffer[int(y) * bm.pitch + int(x)];
            }
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                const int v = cov[size_t(y) * size_t(cw) + size_t(x)];
                u8 idx = 0;
                if (v >= 24) {
                    idx = u8(1 + (v - 24) * 10 / 231);
                } else {
                    int near = 0;
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx) {
                            const int nx = x + dx, ny = y + dy;
                            if (nx >= 0 && ny >= 0 && nx < cw && ny < ch) near = std::max<int>(near, cov[size_t(ny) * size_t(cw) + size_t(nx)]);
                        }
                    if (near >= 24) idx = u8(12 + std::min(3, near / 64));
                }
                const int sx = cell[0] + x, sy = cell[1] + y;
                if (idx && sx < out->w && sy < out->h) out->set(sx, sy, idx);
            }
    }
    FT_Done_Face(f);
    FT_Done_FreeType(lib);
    // white fill, black outline, both opaque where the letter covers its pixel
    for (int i = 1; i < 16; ++i) {
        const u8 g = i <= 11 ? u8(255 * i / 11) : 0;
        const u8 a = i <= 11 ? u8(255 * i / 11) : 255;
        out->clut[size_t(i) * 4 + 0] = g, out->clut[size_t(i) * 4 + 1] = g, out->clut[size_t(i) * 4 + 2] = g;
        out->clut[size_t(i) * 4 + 3] = a;
    }
    return true;
}

}  // namespace kitw
