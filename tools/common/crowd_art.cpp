#include "crowd_art.h"

#include "art_common.h"
#include "texture_writer.h"

#include <array>
#include <cstring>
#include <map>

namespace artw {

namespace {

constexpr int kSize = 64, kLevels = 7;

Rgb scaled(u32 c, u8 dim) { return unpack(c) * (float(dim) / 255); }

// Level 0: seats in rows of 8 texels, a person a seat of 4 wide: a head of
// skin or hair over a shirt, some seats empty.
std::vector<Rgb> people(u32 shirt, u32 away, u32 seat, u8 dim) {
    static constexpr u32 kSkins[4] = {0xFFA8C8ECu, 0xFF88B0DCu, 0xFF5C88B8u, 0xFF34507Cu};
    static constexpr u32 kOthers[3] = {0xFFE8E8E8u, 0xFF303030u, 0xFF40A0E0u};
    std::vector<Rgb> px(size_t(kSize * kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int row = y / 8, col = (x + (row % 2) * 2) / 4, in = y % 8, across = (x + (row % 2) * 2) % 4;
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

}  // namespace

std::vector<u8> crowdTexture(u32 id, u32 shirt, u32 away, u32 seat, u8 dim) {
    std::array<std::vector<Rgb>, kLevels> level;
    level[0] = people(shirt, away, seat, dim);
    for (int k = 1; k < kLevels; ++k) {
        const int w = kSize >> k, up = w * 2;
        level[size_t(k)].resize(size_t(w * w));
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x) {
                const std::vector<Rgb>& a = level[size_t(k - 1)];
                const Rgb s = a[size_t(2 * y * up + 2 * x)] + a[size_t(2 * y * up + 2 * x + 1)] + a[size_t((2 * y + 1) * up + 2 * x)] +
                              a[size_t((2 * y + 1) * up + 2 * x + 1)];
                level[size_t(k)][size_t(y * w + x)] = s * 0.25f;
            }
    }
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

}  // namespace artw
