/*
 * Builds the library block in memory: header, offset table, entry 0, sequence table, then the
 * animations, each padded to 16 bytes. build fixes the front offsets first and fills in an
 * animation's offset just before appending it. The two sample functions feed it orbits made by
 * move.
 */
#include "camlib_writer.h"

#include "anim_writer.h"

#include <cmath>
#include <cstring>

namespace camlibw {

namespace {
// Overwrites bytes that must already exist; it does not grow the block.
void put32(std::vector<u8>& b, size_t at, u32 v) { std::memcpy(b.data() + at, &v, 4); }
size_t align16(size_t v) { return (v + 15) & ~size_t(15); }

// A camera move: the eye swings by `yaw` about the vertical over `seconds`.
std::vector<u8> move(f32 yaw0, f32 yaw, f32 height, f32 dist, int keys) {
    animw::KfAnim a;
    a.mask = 0x3;
    a.base.vec[0] = a.base.vec[1] = a.base.vec[2] = 1;
    a.base.scalar[0] = 50;
    a.base.scalar[1] = 16000;
    a.base.scalar[2] = 0.9f;
    for (int k = 0; k < keys; ++k) {
        animw::KfKey key;
        // Needs at least two keys, since it divides by keys - 1. The rotation is a quaternion
        // about y, hence the half angles, and the position runs on a circle of radius dist.
        const f32 y = yaw0 + yaw * f32(k) / f32(keys - 1);
        key.rot[1] = std::sin(y / 2);
        key.rot[3] = std::cos(y / 2);
        key.pos[0] = dist * std::sin(y);
        key.pos[1] = height;
        key.pos[2] = -dist * std::cos(y);
        a.times.push_back(f32(k));
        a.keys.push_back(key);
    }
    return animw::buildKeyframe(a, false);
}
}  // namespace

std::vector<u8> build(const std::vector<std::vector<u8>>& anims, const std::vector<std::pair<u8, u8>>& sequences) {
    const u32 count = u32(anims.size()) + 1;
    // With six animations and four sequences, count is 7, rec 36, seq 44, and the first animation
    // starts at 52 rounded up to 64.
    const size_t table = 8, rec = table + 4 * count, seq = rec + 8;
    size_t at = align16(seq + 2 * sequences.size());
    std::vector<u8> b(at, 0);
    put32(b, 0, count);
    put32(b, 4, u32(table));
    put32(b, table, u32(rec));
    put32(b, rec, u32(sequences.size()));
    put32(b, rec + 4, u32(seq - rec));   // from entry 0; the loader adds entry 0's address
    for (size_t i = 0; i < sequences.size(); ++i) b[seq + 2 * i] = sequences[i].first, b[seq + 2 * i + 1] = sequences[i].second;
    for (size_t i = 0; i < anims.size(); ++i) {
        put32(b, table + 4 * (i + 1), u32(at));
        b.insert(b.end(), anims[i].begin(), anims[i].end());
        b.resize(align16(b.size()), 0);
        at = b.size();
    }
    return b;
}

std::vector<u8> sampleLibrary0() { return build({move(0.0f, 0.05f, -40, 60, 3), move(0.0f, -0.08f, -60, 80, 4)}, {}); }

std::vector<u8> sampleLibrary1() {
    std::vector<std::vector<u8>> a;
    for (int i = 0; i < 6; ++i) a.push_back(move(0.5f * f32(i), 0.6f, -300.0f - 100.0f * f32(i), 1500.0f + 200.0f * f32(i), 3 + i % 3));
    // Entries 1 to 6 are the animations, so {4, 3} covers 4, 5 and 6.
    return build(a, {{1, 1}, {2, 2}, {4, 3}, {6, 1}});
}

}  // namespace camlibw
