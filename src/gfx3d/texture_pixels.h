// Pixel-level helpers shared by the texture operations: swizzled rows, the
// colour rules between 5551 and 32-bit colours, and linear work copies.
#pragma once

#include "console/types.h"
#include "gfx3d/texture_manager.h"

#include <cstring>

// Row y of a level whose rows take S bytes (a multiple of 16) in 16 x 8 blocks.
inline void texSwizzleRow(u8* level, u32 s, u32 y, const u8* row, u32 r) {
    u8* band = level + (y >> 3) * 8 * s + (y & 7) * 16;
    for (u32 x = 0; x < r; x += 16) std::memcpy(band + (x >> 4) * 128, row + x, r - x < 16 ? r - x : 16);
}
inline void texUnswizzleRow(u8* row, const u8* level, u32 s, u32 y, u32 r) {
    const u8* band = level + (y >> 3) * 8 * s + (y & 7) * 16;
    for (u32 x = 0; x < r; x += 16) std::memcpy(row + x, band + (x >> 4) * 128, r - x < 16 ? r - x : 16);
}

// 32-bit colours on the earlier console's alpha scale (128 opaque).
inline u32 texFrom5551(u32 c) {
    return ((c & 31) << 3) | (((c >> 5) & 31) << 11) | (((c >> 10) & 31) << 19) | ((c & 0x8000) ? 0x80000000u : 0u);
}
inline u16 texTo5551(u32 c) {
    return u16(((c & 0xFF) >> 3) | (((c >> 8) & 0xFF) >> 3) << 5 | (((c >> 16) & 0xFF) >> 3) << 10 |
               ((c >> 24) ? 0x8000 : 0));
}

// A linear copy of every level of a record, on any heap; empty when memory runs out.
class TexLinear {
public:
    explicit TexLinear(const TexImage* tex);
    // A zeroed buffer for `bytes` bytes.
    explicit TexLinear(u32 bytes);
    ~TexLinear();
    TexLinear(const TexLinear&) = delete;
    TexLinear& operator=(const TexLinear&) = delete;
    bool ok() const { return data_ != nullptr; }
    u8* data() const { return data_; }

private:
    u8* data_ = nullptr;
};

// Level k of a linear copy: where it starts, its row bytes and rows, and its size in pixels.
struct TexLevelView {
    u8* p;
    u32 r, h;
    int w, hpx;
    int bits;       // 4 or 8 for the indexed kinds
    int index(int x, int y) const {
        if (bits == 4) { const u8 b = p[u32(y) * r + u32(x >> 1)]; return (x & 1) ? b >> 4 : b & 15; }
        return p[u32(y) * r + u32(x)];
    }
    void set(int x, int y, int v) {
        if (bits == 4) {
            u8& b = p[u32(y) * r + u32(x >> 1)];
            b = (x & 1) ? u8((b & 0x0F) | (v & 15) << 4) : u8((b & 0xF0) | (v & 15));
        } else {
            p[u32(y) * r + u32(x)] = u8(v);
        }
    }
    bool inside(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || u32(y) >= h) return false;
        return bits == 4 ? u32(x >> 1) < r : u32(x) < r;
    }
};
TexLevelView texLevelView(const TexImage* tex, u8* linear, int level);
