#include "crowd_art.h"

#include "art_common.h"
#include "texture_writer.h"

#include <array>
#include <cstring>
#include <map>

namespace artw {

namespace {

constexpr int kSize = 128, kLevels = 7, kRow = 8;

Rgb scaled(u32 c, u8 dim) { return unpack(c) * (float(dim) / 255); }

// Level 0: seats in rows of 8 texels, a person a seat of 4 wide: a head of
// skin or hair over a shirt, some seats empty.
std::vector<Rgb> people(u32 shirt, u32 away, u32 seat, u8 dim) {
    static constexpr u32 kSkins[4] = {0xFFA8C8ECu, 0xFF88B0DCu, 0xFF5C88B8u, 0xFF34507Cu};
    static constexpr u32 kOthers[3] = {0xFFE8E8E8u, 0xFF303030u, 0xFF40A0E0u};
    std::vector<Rgb> px(size_t(kSize * kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int row = y / kRow, col = (x + (row % 2) * 2) / 4, in = y % kRow, across = (x + (row % 2) * 2) % 4;
            const u32 who = hash(u32(row * 97 + col) * 2654435761u);
            Rgb c = scaled(seat, dim) * (in >= 6 ? 0.6f : 1.0f);
            const bool empty = who % 9 == 0;
            if (!empty) {
                const u32 top = who >> 8 & 15;
                const u32 wear = top < 10 ? shirt : top < 13 ? away : kOthers[top % 3];
                if (in >= 1 && in <= 2 && across >= 1 && across <= 2) c = scaled(kSkins[who >> 16 & 3], dim);
                else if (in >= 3 && in <= 6 && across <= 3) c = scaled(wear, dim) * (across == 3 ? 0.75f : 1.0f);
            }
            px[size_t(y * kSize + x)] = c;
        }
    return px;
}

// Level k (k >= 1) of level 0. A texel of level 1 is the box average of the
// texels it covers. From level 2, where a row of seats is two texels high or
// less and its shadowed backs would beat against the screen's pixel rows,
// a texel averages whole rows of seats over its width; from level 3, where a
// texel holds a few people, it fades to the crowd's mean colour, so that a
// far stand is an even crowd rather than a tile repeated every few pixels.
std::vector<Rgb> evenedLevel(const std::vector<Rgb>& base, int k, Rgb mean) {
    static constexpr float kToMean[kLevels] = {0, 0, 0, 0.35f, 0.6f, 0.85f, 1};
    const int w = kSize >> k, s = 1 << k;
    const int rows = k >= 2 ? std::max(s, kRow) : s;
    std::vector<Rgb> out(size_t(w * w));
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x) {
            const int y0 = y * s / rows * rows;
            Rgb sum{0, 0, 0};
            for (int j = y0; j < y0 + rows; ++j)
                for (int i = x * s; i < (x + 1) * s; ++i) sum = sum + base[size_t(j * kSize + i)];
            out[size_t(y * w + x)] = mixOf(sum * (1.0f / float(rows * s)), mean, kToMean[k]);
        }
    return out;
}

}  // namespace

std::vector<u8> crowdTexture(u32 id, u32 shirt, u32 away, u32 seat, u8 dim) {
    std::array<std::vector<Rgb>, kLevels> level;
    level[0] = people(shirt, away, seat, dim);
    Rgb mean{0, 0, 0};
    for (const Rgb& c : level[0]) mean = mean + c;
    mean = mean * (1.0f / float(level[0].size()));
    for (int k = 1; k < kLevels; ++k) level[size_t(k)] = evenedLevel(level[0], k, mean);
    // one palette for every level: the colours met, rounded to 5 bits a
    // channel, nearest kept when they run past 256
    std::map<u32, u8> index;
    std::vector<u32> colours;
    texw::Record r;
    r.id = id;
    r.kind = texw::kT8;
    r.w = r.h = kSize;
    auto key = [](Rgb c) { return pack(c) & 0x00F8F8F8u; };
    for (const auto& l : level)
        for (const Rgb& c : l)
            if (!index.count(key(c)) && colours.size() < 256) {
                index[key(c)] = u8(colours.size());
                colours.push_back(pack(c));
            }
    auto nearest = [&](Rgb c) {
        const auto it = index.find(key(c));
        if (it != index.end()) return it->second;
        u8 best = 0;
        float bestD = 1e30f;
        for (size_t i = 0; i < colours.size(); ++i) {
            const Rgb p = unpack(colours[i]);
            const float d = (p.r - c.r) * (p.r - c.r) + (p.g - c.g) * (p.g - c.g) + (p.b - c.b) * (p.b - c.b);
            if (d < bestD) bestD = d, best = u8(i);
        }
        return best;
    };
    for (const auto& l : level) {
        std::vector<u8> px(l.size());
        for (size_t i = 0; i < l.size(); ++i) px[i] = nearest(l[i]);
        r.levels.push_back(std::move(px));
    }
    r.clut.resize(1024);
    std::memcpy(r.clut.data(), colours.data(), colours.size() * 4);
    return texw::recordBytes(r);
}

namespace {

// Capitals of 5 x 7 texels, rows top down.
struct Glyph {
    char c;
    const char* rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
};

const Glyph* glyphOf(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

constexpr const char* kWords[8] = {"VOLTA", "NORDIK", "ZESTO", "KAPRA", "LUMEN", "ORBIX", "TIDEWAY", "FENNO"};

}  // namespace

const char* boardWord(int board) { return kWords[size_t(board) % 8]; }

bool capitalTexel(char c, int x, int y) {
    const Glyph* g = glyphOf(c);
    return g && x >= 0 && x < 5 && y >= 0 && y < 7 && g->rows[y][x] == '#';
}

std::vector<u8> boardTexture(u32 id, int board, u32 colour, u8 dim) {
    constexpr int kW = 128, kH = 16;
    const Rgb base = scaled(colour, dim);
    // light boards carry dark words, the rest white
    const bool light = base.r + base.g + base.b > 1.6f * float(dim);
    const std::vector<u32> clut = {pack(base), pack(light ? Rgb{30, 30, 40} * (float(dim) / 255) : Rgb{250, 250, 250} * (float(dim) / 255)),
                                   pack(base * 0.6f)};
    std::vector<u8> px(size_t(kW * kH), 0);
    for (int x = 0; x < kW; ++x) px[size_t(x)] = px[size_t((kH - 1) * kW + x)] = 2;
    // the word's letters two texels high a row, so that on the long board they stand square
    const char* word = boardWord(board);
    const int letters = int(std::strlen(word)), width = letters * 6 - 1, x0 = (kW - width) / 2;
    for (int i = 0; i < letters; ++i)
        if (const Glyph* g = glyphOf(word[i]))
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 5; ++c)
                    if (g->rows[r][c] == '#')
                        for (int k = 0; k < 1 + (r < 6 ? 1 : 0); ++k) px[size_t((2 + 2 * r + k) * kW + x0 + 6 * i + c)] = 1;
    texw::Record rec;
    rec.id = id;
    rec.kind = texw::kT8;
    rec.w = kW, rec.h = kH;
    rec.levels = {px};
    rec.clut.resize(1024);
    std::memcpy(rec.clut.data(), clut.data(), clut.size() * 4);
    return texw::recordBytes(rec);
}

}  // namespace artw
