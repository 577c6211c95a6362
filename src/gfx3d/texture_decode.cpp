// Decoding of texture levels into plain 8-bit RGBA, as the GE samples them:
// for the texture tool and for checks.
#include "gfx3d/texture_manager.h"
#include "gfx3d/texture_pixels.h"

#include <vector>

namespace {

// Turns one level of a texture into rows of 4-byte pixels with no padding. txmDecodeLevel unpacks
// the whole record to linear memory, picks the level with texLevelView, and then works out each
// pixel by format: through the palette, by widening 16-bit colours, by plain copy, or from 4 x 4
// compressed blocks. Channels are widened by repeating their top bits, so full intensity becomes
// 255.
u32 rep5(u32 v) { return (v << 3) | (v >> 2); }
u32 rgb565(u32 c) {
    const u32 g = (c >> 5) & 63;
    return rep5(c & 31) | ((g << 2) | (g >> 4)) << 8 | rep5((c >> 11) & 31) << 16 | 0xFF000000u;
}
u32 mix(u32 a, u32 b, u32 wa, u32 wb, u32 d) {
    u32 out = 0;
    for (int sh = 0; sh < 24; sh += 8) out |= (((a >> sh & 0xFF) * wa + (b >> sh & 0xFF) * wb) / d) << sh;
    return out | 0xFF000000u;
}

// One 4 x 4 block: the 2-bit index word, then the two 565 colours.
u32 dxt1Texel(const u8* blk, int x, int y) {
    const u32 bits = rdU32(blk), c0 = rdU16(blk + 4), c1 = rdU16(blk + 6);
    const u32 e0 = rgb565(c0), e1 = rgb565(c1);
    // Pixels are numbered row by row within the block: x 2, y 1 is pixel 6, held in bits 12 and
    // 13.
    const u32 idx = (bits >> (2 * ((y & 3) * 4 + (x & 3)))) & 3;
    if (idx < 2) return idx ? e1 : e0;
    // The order of the two colours selects the mode: with c0 larger there are two blends at
    // thirds, otherwise one midpoint, and index 3 is fully transparent.
    if (c0 > c1) return idx == 2 ? mix(e0, e1, 2, 1, 3) : mix(e0, e1, 1, 2, 3);
    return idx == 2 ? mix(e0, e1, 1, 1, 2) : 0;
}

}  // namespace

bool txmDecodeLevel(const TexImage* tex, int level, u8* out) {
    if (!tex || !out || level < 0 || level > txmExtraLevels(tex) || !txmKindOf(tex)) return false;
    const int w = txmLevelWidth(tex, level), h = txmLevelHeight(tex, level);
    if (w <= 0 || h <= 0) return false;
    std::vector<u8> lin(txmLinearBytes(tex));
    txmUnswizzle(lin.data(), tex);
    const TexLevelView v = texLevelView(tex, lin.data(), level);
    const u8* clut = txmGetClut(tex);
    const u32 entries = u32(txmClutEntryCount(tex));
    const u32 blocksPerRow = u32(w + 3) / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            u32 c = 0;
            const u8* row = v.p + u32(y) * v.r;
            switch (tex->format) {
            case 4: case 5:
                // Indices past the palette's end decode to 0 instead of reading beyond it.
                if (clut && v.inside(x, y) && u32(v.index(x, y)) < entries) c = rdU32(clut + 4 * v.index(x, y));
                break;
            case 1: {
                const u32 p = rdU16(row + 2 * x);
                c = rep5(p & 31) | rep5((p >> 5) & 31) << 8 | rep5((p >> 10) & 31) << 16 | ((p & 0x8000) ? 0xFF000000u : 0);
                break;
            }
            case 3: c = rdU32(row + 4 * x); break;
            default: {
                // Blocks take 8 bytes. A level 10 wide has 3 blocks per row, so pixel (5, 4) is in
                // block 4, at byte 32.
                const u32 at = (u32(y / 4) * blocksPerRow + u32(x / 4)) * 8;
                if (at + 8 <= v.r * v.h) c = dxt1Texel(v.p + at, x, y);
                break;
            }
            }
            wrU32(out + (size_t(y) * size_t(w) + size_t(x)) * 4, c);
        }
    return true;
}
