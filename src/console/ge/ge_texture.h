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
    const u32* pal = nullptr;  // palette expanded to 8888 (r in the low byte), by raw index; kept until the next set-up
    u64 palSerial = 0;         // names the entries of pal while they stay as they are; 0 for a palette of unknown make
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

// DXT1: 4x4 blocks of 8 bytes, the 2-bit index word, then the two 565 colours.
inline const u8* dxt1Block(const TexLevel& l, u32 x, u32 y) {
    const u32 blocksPerRow = l.rowBytes / 4;   // rowBytes holds the buffer width in texels
    return l.data + ((y >> 2) * blocksPerRow + (x >> 2)) * 8;
}
inline u32 dxt1Index(u32 bits, u32 x, u32 y) { return (bits >> (2 * ((y & 3) * 4 + (x & 3)))) & 3; }

// The four colours a block's indices choose from.
inline void dxt1Colours(const u8* blk, u32* out) {
    const u32 c0 = rdU16(blk + 4), c1 = rdU16(blk + 6);
    const u32 e0 = expand5650(c0), e1 = expand5650(c1);
    auto mix = [](u32 a, u32 b, u32 wa, u32 wb, u32 d) {
        u32 o = 0;
        for (int sh = 0; sh < 24; sh += 8)
            o |= (((a >> sh & 0xFF) * wa + (b >> sh & 0xFF) * wb) / d) << sh;
        return o | 0xFF000000u;
    };
    out[0] = e0;
    out[1] = e1;
    if (c0 > c1) {
        out[2] = mix(e0, e1, 2, 1, 3);
        out[3] = mix(e0, e1, 1, 2, 3);
    } else {
        out[2] = mix(e0, e1, 1, 1, 2);
        out[3] = 0;
    }
}

inline u32 dxt1Texel(const TexLevel& l, u32 x, u32 y) {
    const u8* blk = dxt1Block(l, x, y);
    u32 c[4];
    dxt1Colours(blk, c);
    return c[dxt1Index(rdU32(blk), x, y)];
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

// floor(t) of a value the callers have limited to +-2^31, as the vector forms have it: truncated, then one
// less where that went up.
inline s32 floorLimited(float t) {
    const s32 i = s32(t);
    return i - (float(i) > t ? 1 : 0);
}

// Float texel coordinate to 24.8 fixed point, cut (floor) to the 1/256 below it. t x 256 is exact in float,
// so no coordinate is rounded up to the next 1/256 however far it lies from 0. What is not a number: the bottom.
inline s32 texFixed(float t) {
    float b = t * 256.0f;
    b = b >= -2.0e9f ? b : -2.0e9f;
    b = b <= 2.0e9f ? b : 2.0e9f;
    return floorLimited(b);
}

// Nearest sampling: floor(t), so a coordinate exactly on a boundary takes the texel at or after it
// (what is not a number: the bottom).
inline int nearestTexel(float t) {
    t = t >= -4.0e6f ? t : -4.0e6f;
    t = t <= 4.0e6f ? t : 4.0e6f;
    return floorLimited(t);
}
// Bilinear weights come in steps of 1/16 texel: the low four bits of a 24.8 fraction do not count.
constexpr s32 kWeightBits = 0xF0;

// (a x (256 - f) + b x f) >> 8 per byte of two 8888 colours, f in 0..256.
inline u32 lerpColour(u32 a, u32 b, u32 f) {
    const u32 rb = (((a & 0xFF00FF) * (256 - f) + (b & 0xFF00FF) * f) >> 8) & 0xFF00FF;
    const u32 ga = (((a >> 8) & 0xFF00FF) * (256 - f) + ((b >> 8) & 0xFF00FF) * f) & 0xFF00FF00;
    return rb | ga;
}

inline u32 sampleNearest(const TexCtx& t, int level, float u, float v) {
    const TexLevel& l = t.lv[level];
    const int x = wrapCoord(nearestTexel(u * float(l.w)), l.w, t.clampU);
    const int y = wrapCoord(nearestTexel(v * float(l.h)), l.h, t.clampV);
    return texel(t, l, u32(x), u32(y));
}

// As the span samplers have it: the first texel floor(s - 1/2), the weights whole sixteenths of its fraction,
// the rows mixed and cut, then the column.
inline u32 sampleLinear(const TexCtx& t, int level, float u, float v) {
    const TexLevel& l = t.lv[level];
    const s32 fx = texFixed(u * float(l.w)) - 128, fy = texFixed(v * float(l.h)) - 128;
    const int x0 = fx >> 8, y0 = fy >> 8;
    const u32 ax = u32(fx & kWeightBits), ay = u32(fy & kWeightBits);
    const int xa = wrapCoord(x0, l.w, t.clampU), xb = wrapCoord(x0 + 1, l.w, t.clampU);
    const int ya = wrapCoord(y0, l.h, t.clampV), yb = wrapCoord(y0 + 1, l.h, t.clampV);
    const u32 top = lerpColour(texel(t, l, u32(xa), u32(ya)), texel(t, l, u32(xb), u32(ya)), ax);
    const u32 bot = lerpColour(texel(t, l, u32(xa), u32(yb)), texel(t, l, u32(xb), u32(yb)), ax);
    return lerpColour(top, bot, ay);
}

// Fills `t` from the registers. False (with the list stopped) when a level lies outside memory.
bool texSetup(TexCtx& t);

}  // namespace ge
