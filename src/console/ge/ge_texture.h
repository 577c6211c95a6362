// Texture sampling: formats, palettes, swizzling, levels, filters and wrap.
#pragma once

#include "console/ge/ge_state.h"

#include <cmath>

namespace ge {

enum TexFormat : u8 { T5650 = 0, T5551 = 1, T4444 = 2, T8888 = 3, TIdx4 = 4, TIdx8 = 5, TIdx16 = 6, TIdx32 = 7, TDxt1 = 8 };

struct TexLevel {
    const u8* data = nullptr;
    u32 rowBytes = 0;     // bytes per row of the buffer (buffer width x bytes per texel)
    int w = 1, h = 1;
    int log2w = 0, log2h = 0;
};

struct TexCtx {
    u8 fmt = T5551;
    bool swizzle = false;
    int levels = 1;
    TexLevel lv[8];
    u32 pal[256];              // palette expanded to 8888 (r in the low byte), by raw index
    bool clampU = false, clampV = false;
    u8 minFilter = 0, magFilter = 0;
    u8 func = 0;               // 0 modulate, 1 decal, 2 blend, 3 replace, 4 add
    bool useAlpha = true;
    bool doubleColour = false;
    u32 env = 0;
    u8 levelMode = 0;          // 0 automatic, 1 constant, 2 slope
    float lodBias = 0.0f;
    float slope = 0.0f;
};

// Expands a 16-bit texel or palette entry to 8888 (r in the low byte).
inline u32 expand5650(u32 c) {
    u32 r = c & 31, g = (c >> 5) & 63, b = (c >> 11) & 31;
    r = (r << 3) | (r >> 2); g = (g << 2) | (g >> 4); b = (b << 3) | (b >> 2);
    return r | g << 8 | b << 16 | 0xFF000000u;
}
inline u32 expand5551(u32 c) {
    u32 r = c & 31, g = (c >> 5) & 31, b = (c >> 10) & 31;
    r = (r << 3) | (r >> 2); g = (g << 3) | (g >> 2); b = (b << 3) | (b >> 2);
    return r | g << 8 | b << 16 | ((c & 0x8000) ? 0xFF000000u : 0u);
}
inline u32 expand4444(u32 c) {
    u32 r = c & 15, g = (c >> 4) & 15, b = (c >> 8) & 15, a = (c >> 12) & 15;
    return r * 17 | (g * 17) << 8 | (b * 17) << 16 | (a * 17) << 24;
}

// Byte offset of byte column bx in row y of a level.
inline u32 texByteOffset(const TexLevel& l, bool swizzle, u32 bx, u32 y) {
    if (!swizzle) return y * l.rowBytes + bx;
    return (y >> 3) * 8 * l.rowBytes + (bx >> 4) * 128 + (y & 7) * 16 + (bx & 15);
}

inline u32 dxt1Texel(const TexLevel& l, u32 x, u32 y) {
    // 4x4 blocks of 8 bytes: the 2-bit index word, then the two 565 colours.
    const u32 blocksPerRow = l.rowBytes / 4;   // rowBytes holds the buffer width in texels
    const u8* blk = l.data + ((y >> 2) * blocksPerRow + (x >> 2)) * 8;
    const u32 bits = rdU32(blk);
    const u32 c0 = rdU16(blk + 4), c1 = rdU16(blk + 6);
    const u32 idx = (bits >> (2 * ((y & 3) * 4 + (x & 3)))) & 3;
    const u32 e0 = expand5650(c0), e1 = expand5650(c1);
    auto mix = [](u32 a, u32 b, u32 wa, u32 wb, u32 d) {
        u32 out = 0;
        for (int sh = 0; sh < 24; sh += 8)
            out |= (((a >> sh & 0xFF) * wa + (b >> sh & 0xFF) * wb) / d) << sh;
        return out | 0xFF000000u;
    };
    if (c0 > c1) {
        switch (idx) {
        case 0: return e0;
        case 1: return e1;
        case 2: return mix(e0, e1, 2, 1, 3);
        default: return mix(e0, e1, 1, 2, 3);
        }
    }
    switch (idx) {
    case 0: return e0;
    case 1: return e1;
    case 2: return mix(e0, e1, 1, 1, 2);
    default: return 0;
    }
}

// One texel of level l at integer coordinates already wrapped into the level.
inline u32 texel(const TexCtx& t, const TexLevel& l, u32 x, u32 y) {
    switch (t.fmt) {
    case T5650: return expand5650(rdU16(l.data + texByteOffset(l, t.swizzle, x * 2, y)));
    case T5551: return expand5551(rdU16(l.data + texByteOffset(l, t.swizzle, x * 2, y)));
    case T4444: return expand4444(rdU16(l.data + texByteOffset(l, t.swizzle, x * 2, y)));
    case T8888: return rdU32(l.data + texByteOffset(l, t.swizzle, x * 4, y));
    case TIdx4: {
        const u8 b = l.data[texByteOffset(l, t.swizzle, x >> 1, y)];
        return t.pal[(x & 1) ? (b >> 4) : (b & 15)];
    }
    case TIdx8: return t.pal[l.data[texByteOffset(l, t.swizzle, x, y)]];
    case TIdx16: return t.pal[rdU16(l.data + texByteOffset(l, t.swizzle, x * 2, y)) & 0xFF];
    case TIdx32: return t.pal[rdU32(l.data + texByteOffset(l, t.swizzle, x * 4, y)) & 0xFF];
    case TDxt1: return dxt1Texel(l, x, y);
    default: return 0;
    }
}

inline int wrapCoord(int c, int size, bool clamp) {
    if (clamp) return c < 0 ? 0 : (c >= size ? size - 1 : c);
    return c & (size - 1);
}

inline u32 sampleNearest(const TexCtx& t, int level, float u, float v) {
    const TexLevel& l = t.lv[level];
    // on the boundary of texels k - 1 and k: k - 1
    const int x = wrapCoord(int(std::ceil(u * float(l.w))) - 1, l.w, t.clampU);
    const int y = wrapCoord(int(std::ceil(v * float(l.h))) - 1, l.h, t.clampV);
    return texel(t, l, u32(x), u32(y));
}

inline u32 sampleLinear(const TexCtx& t, int level, float u, float v) {
    const TexLevel& l = t.lv[level];
    const float fx = u * float(l.w) - 0.5f, fy = v * float(l.h) - 0.5f;
    const float flx = std::floor(fx), fly = std::floor(fy);
    const int x0 = int(flx), y0 = int(fly);
    const u32 ax = u32((fx - flx) * 16.0f) * 16, ay = u32((fy - fly) * 16.0f) * 16;   // weights in 1/16 steps
    const int xa = wrapCoord(x0, l.w, t.clampU), xb = wrapCoord(x0 + 1, l.w, t.clampU);
    const int ya = wrapCoord(y0, l.h, t.clampV), yb = wrapCoord(y0 + 1, l.h, t.clampV);
    const u32 c00 = texel(t, l, u32(xa), u32(ya)), c10 = texel(t, l, u32(xb), u32(ya));
    const u32 c01 = texel(t, l, u32(xa), u32(yb)), c11 = texel(t, l, u32(xb), u32(yb));
    u32 out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const u32 top = (c00 >> sh & 0xFF) * (256 - ax) + (c10 >> sh & 0xFF) * ax;
        const u32 bot = (c01 >> sh & 0xFF) * (256 - ax) + (c11 >> sh & 0xFF) * ax;
        out |= ((top * (256 - ay) + bot * ay) >> 16) << sh;
    }
    return out;
}

// Fills `t` from the registers. False (with the list stopped) when a level lies outside memory.
bool texSetup(TexCtx& t);

}  // namespace ge
