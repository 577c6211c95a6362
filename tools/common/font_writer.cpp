/*
 * Packs glyph pixels and a palette into a font file, and makes the palettes and button icons such
 * a font can use. writeFont works on a sorted copy of the glyphs, lays out header, directory,
 * palette and glyph records at fixed places, then appends one zlib stream per glyph and records
 * its offset. addIcons appends to the same glyph list, so it has to run before writeFont and after
 * the line height is known.
 */
#include "font_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace fontw {

namespace {

void put32(std::vector<u8>& b, size_t at, u32 v) { std::memcpy(b.data() + at, &v, 4); }
void put16(std::vector<u8>& b, size_t at, u16 v) { std::memcpy(b.data() + at, &v, 2); }

std::vector<u8> deflate(const std::vector<u8>& in) {
    // compressBound gives the worst case for the buffer; compress2 then sets n to the real length,
    // and the resize drops the rest.
    uLongf n = compressBound(uLong(in.size()));
    std::vector<u8> out(n);
    if (compress2(out.data(), &n, in.data(), uLong(in.size()), 9) != Z_OK) throw std::runtime_error("zlib failed");
    out.resize(n);
    return out;
}

// 256-entry palettes are stored in the console's block order.
int blockOrder(int j) {
    // In every run of 32 entries the second and third groups of eight change places: 8 goes to 16,
    // 16 to 8, 40 to 48. Applied twice it gives j back.
    int k = j & 31;
    if (k >= 8 && k < 16) return j + 8;
    if (k >= 16 && k < 24) return j - 8;
    return j;
}

}  // namespace

// U+00E9 is C3 A9 in UTF-8 and becomes 0xC3A9. Sorting by this value keeps code point order.
u32 codeOf(u32 cp) {
    std::string s = utf8Of(cp);
    u32 c = 0;
    for (unsigned char ch : s) c = c << 8 | ch;
    return c;
}

std::string utf8Of(u32 cp) {
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | cp >> 6);
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | cp >> 12);
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | cp >> 18);
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

std::vector<u8> greyPalette(int levels) {
    std::vector<u8> p(size_t(levels) * 4);
    for (int i = 0; i < levels; ++i) {
        p[size_t(i) * 4 + 0] = p[size_t(i) * 4 + 1] = p[size_t(i) * 4 + 2] = 255;
        // Rounded ramp from 0 to 128: of 16 levels, index 8 gets 1031 / 15 = 68. levels must be at
        // least 2 for the division.
        p[size_t(i) * 4 + 3] = u8((i * 128 + (levels - 1) / 2) / (levels - 1));
    }
    return p;
}

std::vector<u8> inkPalette(int ink) {
    std::vector<u8> p(16 * 4, 255);
    for (int i = 0; i < ink && i < 16; ++i) p[size_t(i) * 4 + 3] = u8((i * 128 + (ink - 1) / 2) / (ink - 1));
    for (int i = ink; i < 16; ++i) p[size_t(i) * 4 + 3] = 128;
    return p;
}

std::vector<u8> writeFont(const FontIn& f) {
    if (f.greyLevels != 16 && f.greyLevels != 256) throw std::runtime_error("grey levels must be 16 or 256");
    if (f.palette.size() != size_t(f.greyLevels) * 4) throw std::runtime_error("palette size");
    std::vector<GlyphIn> glyphs = f.glyphs;
    std::sort(glyphs.begin(), glyphs.end(), [](const GlyphIn& a, const GlyphIn& b) { return a.code < b.code; });
    int cell = f.cellWidth;
    for (auto& g : glyphs) {
        // Widened rows are padded with index 0 on the right, and pixels are copied row by row
        // because the row length changes.
        if (g.width < g.advance) {   // the row holds at least the advance
            std::vector<u8> p(size_t(g.advance) * size_t(g.rows), 0);
            for (int y = 0; y < g.rows; ++y)
                for (int x = 0; x < g.width; ++x) p[size_t(y) * g.advance + x] = g.pixels[size_t(y) * g.width + x];
            g.width = g.advance;
            g.pixels = std::move(p);
        }
        if (!f.cellWidth) cell = std::max(cell, g.width);
    }
    const int tables = std::clamp(f.tables, 1, 54);
    // With 16 levels the directory starts at 16, the palette at 448 and the glyph records at 512.
    const size_t kDir = 16, kPal = kDir + 54 * 8, kGlyphs = kPal + f.palette.size();
    std::vector<u8> out(kGlyphs + glyphs.size() * 16, 0);
    out[2] = u8(std::min(cell, 255));
    out[3] = f.lineHeight;
    put32(out, 4, u32(kDir));
    put32(out, 8, u32(kPal));
    put16(out, 12, u16(f.greyLevels));
    const int n = int(f.palette.size() / 4);
    for (int j = 0; j < n; ++j) {
        int src = n == 256 ? blockOrder(j) : j;
        std::memcpy(out.data() + kPal + size_t(j) * 4, f.palette.data() + size_t(src) * 4, 4);
    }
    // Rounded up so that no glyph is left over: 10 glyphs in 4 tables go 3, 3, 3, 1. Six glyphs
    // fill three tables and leave the fourth entry zero; with no glyphs the loop does not run.
    const size_t per = (glyphs.size() + size_t(tables) - 1) / size_t(tables);
    for (int t = 0; t < tables && per; ++t) {
        size_t first = size_t(t) * per;
        if (first >= glyphs.size()) break;
        size_t count = std::min(per, glyphs.size() - first);
        put16(out, kDir + size_t(t) * 8, u16(count));
        put32(out, kDir + size_t(t) * 8 + 4, u32(kGlyphs + first * 16));
    }
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphIn& g = glyphs[i];
        // At 16 levels a byte holds two pixels, the left one in the high half, so a row of 13
        // pixels takes 7 bytes.
        const int bpr = f.greyLevels == 16 ? (g.width + 1) / 2 : g.width;
        std::vector<u8> raw(size_t(bpr) * size_t(g.rows), 0);
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x) {
                u8 v = g.pixels[size_t(y) * g.width + x];
                if (f.greyLevels == 16) raw[size_t(y) * bpr + x / 2] |= u8((v & 15) << (x & 1 ? 0 : 4));
                else raw[size_t(y) * bpr + x] = v;
            }
        std::vector<u8> z = deflate(raw);
        size_t rec = kGlyphs + i * 16;
        put32(out, rec, g.code);
        // The packed size has only 16 bits here, so a glyph's stream must stay under 65,536 bytes.
        put16(out, rec + 4, u16(z.size()));
        out[rec + 6] = g.advance;
        out[rec + 7] = g.height;
        out[rec + 8] = u8(bpr);
        out[rec + 9] = u8(g.rows);
        out[rec + 10] = u8(bpr);
        out[rec + 11] = u8(g.rows);
        // The stream starts at the present end of the file, so its offset must be taken before the
        // insert. All records were allocated up front and do not move.
        put32(out, rec + 12, u32(out.size()));
        out.insert(out.end(), z.begin(), z.end());
    }
    return out;
}

void addIcons(FontIn& f) {
    // Icons are as wide as the line is high, plus one empty column, so lineHeight must already be
    // set.
    const int h = f.lineHeight, w = h;
    const int top = (f.inkLevels ? f.inkLevels : f.greyLevels) - 1;
    // Centre and radius in pixel units: a 16-pixel line gives 7.5 for both.
    const float c = (w - 1) / 2.0f, r = w / 2.0f - 0.5f;
    for (int k = 0; k < 16; ++k) {
        GlyphIn g;
        g.code = codeOf(0xE000 + u32(k));
        g.advance = u8(w + 1);
        g.height = u8(h);
        g.width = w + 1;
        g.rows = h;
        g.pixels.assign(size_t(g.width) * size_t(h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float dx = x - c, dy = y - c, d = std::sqrt(dx * dx + dy * dy);
                // The first four badges are discs, the rest boxes at 80% of the height.
                bool badge = k < 4 ? d <= r : (std::fabs(dx) <= r && std::fabs(dy) <= r * 0.8f);
                if (!badge) continue;
                // a mark per button, carved out of the badge
                float ax = std::fabs(dx), ay = std::fabs(dy), m = r * 0.55f;
                bool mark = false;
                switch (k) {
                case 0: mark = std::fabs(d - m) < 1.0f; break;                        // ring
                case 1: mark = std::fabs(ax - ay) < 1.0f && ax < m; break;            // cross
                case 2: mark = std::max(ax, ay) < m && std::max(ax, ay) > m - 1.5f; break;  // square
                case 3: mark = dy < m && dy > -m && ax < (dy + m) * 0.6f && ax > (dy + m) * 0.6f - 1.5f; break;
                case 4: mark = ay < m && ax < (m - dy) * 0.5f; break;                 // up
                case 5: mark = ax < m && ay < (m + dx) * 0.5f; break;                 // right
                case 6: mark = ay < m && ax < (m + dy) * 0.5f; break;                 // down
                case 7: mark = ax < m && ay < (m - dx) * 0.5f; break;                 // left
                default: mark = ((x + k) % 4 == 0 && ay < m) || (ay < 1.0f && ax < m); break;
                }
                // Marks use a third of the top level, so they show darker inside the badge: 2
                // against 7, or 5 against 15.
                g.pixels[size_t(y) * g.width + x] = u8(mark ? top / 3 : top);
            }
        f.glyphs.push_back(std::move(g));
    }
}

}  // namespace fontw
