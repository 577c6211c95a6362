// Textures made from pixels, and the resized, scaled, slanted, converted and
// exact copies; rectangles of texels and palettes.
#include "g2d_rig.h"

#include "gfx2d/tex_create.h"

#include <vector>

namespace {

using TexCreate = g2d::Rig;

std::vector<u8> greyPalette() {
    std::vector<u8> p(1024);
    for (int i = 0; i < 256; ++i) {
        p[size_t(i * 4)] = p[size_t(i * 4 + 1)] = p[size_t(i * 4 + 2)] = u8(i);
        p[size_t(i * 4 + 3)] = 255;
    }
    return p;
}

// An 8-bit texture whose texel (x, y) is (x + 16 y) & 255.
TexHandle* ramp(u32 id, int w, int h) {
    std::vector<u8> px(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y * w + x)] = u8(x + 16 * y);
    const TxhRect r{0, 0, w, h};
    return txhCreateFromPixels(id, 2, &r, px.data(), greyPalette().data());
}

std::vector<u8> read8(TexHandle* h) {
    std::vector<u8> out(size_t(txhGetWidth(h) * txhGetHeight(h)));
    txhReadPixels(h, out.data(), nullptr);
    return out;
}

TEST_F(TexCreate, SizesArePaddedToPowersOfTwoWithZeros) {
    struct { int w, h, tw, th; } cases[] = {{1, 1, 2, 2}, {100, 50, 128, 64}, {64, 32, 64, 32}};
    u32 id = 21500;
    for (auto c : cases) {
        TexHandle* h = ramp(id++, c.w, c.h);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(txhGetWidth(h), c.tw);
        EXPECT_EQ(txhGetHeight(h), c.th);
        const auto px = read8(h);
        EXPECT_EQ(px[size_t(c.tw - 1)], c.w == c.tw ? u8(c.tw - 1) : 0);
        EXPECT_EQ(px[size_t((c.th - 1) * c.tw)], c.h == c.th ? u8(16 * (c.th - 1)) : 0);
        txhRelease(h);
    }
    const TxhRect r{0, 0, 4, 4};
    EXPECT_EQ(txhCreateFromPixels(21510, 2, &r, nullptr, greyPalette().data()), nullptr);
    u8 px[16] = {};
    EXPECT_EQ(txhCreateFromPixels(21510, 2, &r, px, nullptr), nullptr);
}

TEST_F(TexCreate, FourBitBuffersKeepTheLeftTexelHighAndStayUnchanged) {
    // Exactly sized, so no padding copy is needed: the caller's buffer must survive.
    u8 px[8] = {0x21, 0x43, 0x65, 0x87, 0xa9, 0xcb, 0xed, 0x0f};
    const u8 before[8] = {0x21, 0x43, 0x65, 0x87, 0xa9, 0xcb, 0xed, 0x0f};
    std::vector<u8> pal(64, 255);
    const TxhRect r{0, 0, 4, 4};
    TexHandle* h = txhCreateFromPixels(21520, 1, &r, px, pal.data());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::memcmp(px, before, 8), 0);
    u8 out[8] = {};
    txhReadPixels(h, out, nullptr);
    EXPECT_EQ(std::memcmp(out, before, 8), 0);
    // The texture itself holds the left texel in the low nibble.
    std::vector<u8> lin(8);
    txmUnswizzle(lin.data(), h->texture);
    EXPECT_EQ(lin[0], 0x12);
    const TxhRect part{1, 1, 2, 2};
    u8 sub[2] = {};
    txhReadPixels(h, sub, &part);
    EXPECT_EQ(sub[0], 0x58);   // row 1 is 6 5 8 7: texels 1 and 2
    EXPECT_EQ(sub[1], 0x9c);   // row 2 is a 9 c b
    txhRelease(h);
}

TEST_F(TexCreate, ReadRectanglesAreClampedAndOddFourBitRowsStayInTheirBytes) {
    u8 px[8] = {0x21, 0x43, 0x65, 0x87, 0xa9, 0xcb, 0xed, 0x0f};
    std::vector<u8> pal(64, 255);
    const TxhRect whole{0, 0, 4, 4};
    TexHandle* h = txhCreateFromPixels(21522, 1, &whole, px, pal.data());
    ASSERT_NE(h, nullptr);
    // Empty or inside-out rectangles are refused and the buffer is not touched.
    std::vector<u8> buf(64, 0xEE);
    for (const TxhRect r : {TxhRect{2, 0, -3, 2}, TxhRect{0, 1, 2, -1}, TxhRect{5, 0, 2, 2}, TxhRect{0, 0, 0, 4},
                            TxhRect{1, 1, 0x7FFFFFFF, -0x7FFFFFFF}}) {
        EXPECT_EQ(txhReadPixels(h, buf.data(), &r), nullptr) << r.x << " " << r.w << " " << r.h;
        EXPECT_EQ(buf, std::vector<u8>(64, 0xEE));
    }
    // Three texels wide: rows of 3 / 2 = 1 byte, as txhPixelBytes counts them; nothing past them.
    const TxhRect odd{0, 0, 3, 2};
    ASSERT_EQ(txhPixelBytes(h, &odd), 3u);   // 3 x 2 / 2
    EXPECT_EQ(txhReadPixels(h, buf.data(), &odd), buf.data());
    EXPECT_EQ(buf[0], 0x21);
    EXPECT_EQ(buf[1], 0x65);
    EXPECT_EQ(buf[2], 0xEE);
    // Writing three-texel rows reads one byte of each.
    const u8 in[2] = {0x99, 0x77};
    txhWritePixels(h, in, &odd);
    u8 out[8] = {};
    txhReadPixels(h, out, nullptr);
    EXPECT_EQ(out[0], 0x99);
    EXPECT_EQ(out[1], 0x43);   // the third texel of the row is past its bytes: it stays
    EXPECT_EQ(out[2], 0x77);
    txhRelease(h);
}

TEST_F(TexCreate, ScaledCopyTakesEverySecondTexelOfEverySecondRow) {
    TexHandle* src = ramp(21530, 64, 32);
    const f32 half[2] = {0.5f, 0.5f};
    TexHandle* h = txhScaledCopy(src, half, nullptr, -1, -1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(txhGetId(h), 28950u);
    EXPECT_EQ(txhGetWidth(h), 32);
    EXPECT_EQ(txhGetHeight(h), 16);
    const auto px = read8(h);
    for (auto [x, y] : {std::pair{0, 0}, {5, 3}, {31, 15}}) EXPECT_EQ(px[size_t(y * 32 + x)], u8(2 * x + 32 * y));
    // The next temporary copy takes the next free id; scale 1 is an exact copy.
    const f32 one[2] = {1, 1};
    TexHandle* same = txhScaledCopy(src, one, nullptr, -1, -1);
    EXPECT_EQ(txhGetId(same), 28951u);
    EXPECT_EQ(read8(same), read8(src));
    txhRelease(h);
    txhRelease(same);
    txhRelease(src);
}

TEST_F(TexCreate, SlantShiftsTheTopRowsFarthest) {
    std::vector<u8> px(16 * 16, 0);
    for (int y = 0; y < 16; ++y) px[size_t(y * 16)] = 9;   // a column at x = 0
    const TxhRect r{0, 0, 16, 16};
    TexHandle* src = txhCreateFromPixels(21540, 2, &r, px.data(), greyPalette().data());
    const s32 w = 16;
    TexHandle* h = txhSlantCopy(src, 4, 16, &w, 21541, -1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(txhGetWidth(h), 32);
    const auto out = read8(h);
    struct { int row, shift; } cases[] = {{0, 4}, {8, 2}, {15, 0}};
    for (auto c : cases) EXPECT_EQ(out[size_t(c.row * 32 + c.shift)], 9) << c.row;
    txhRelease(h);
    txhRelease(src);
}

TEST_F(TexCreate, PalettesReadBackWithHalvedAlphasRoundedDown) {
    TexHandle* h = ramp(21550, 16, 16);
    auto pal = greyPalette();
    pal[3] = 255;
    pal[7] = 101;
    pal[4 * 9] = 77;   // entry 9 lies in the block that the conversion exchanges
    txhSetPalette(h, pal.data());
    std::vector<u8> back(1024);
    ASSERT_NE(txhGetPalette(h, back.data()), nullptr);
    EXPECT_EQ(back[3], 255);
    EXPECT_EQ(back[7], 100);
    EXPECT_EQ(back[4 * 9], 77);
    EXPECT_EQ(txhGetPaletteSize(h), 1024u);
    txhRelease(h);
}

TEST_F(TexCreate, WritesReachingPastTheEdgesStayInside) {
    TexHandle* h = ramp(21560, 16, 16);
    std::vector<u8> block(8 * 8, 200);
    const TxhRect r{12, 12, 8, 8};
    txhWritePixels(h, block.data(), &r);
    const auto px = read8(h);
    EXPECT_EQ(px[size_t(12 * 16 + 12)], 200);
    EXPECT_EQ(px[size_t(15 * 16 + 15)], 200);
    EXPECT_EQ(px[size_t(11 * 16 + 15)], u8(15 + 16 * 11));
    EXPECT_EQ(px[size_t(12 * 16 + 11)], u8(11 + 16 * 12));
    EXPECT_EQ(txhPixelBytes(h, &r), 64u);
    txhRelease(h);
}

TEST_F(TexCreate, ResizedConvertedAndExactCopies) {
    std::vector<u8> px(8 * 8);
    for (int i = 0; i < 64; ++i) px[size_t(i)] = u8(i);
    const TxhSize from{8, 8}, to{4, 4}, bigger{16, 8};
    TexHandle* h = txhCreateResized(2, px.data(), 0, greyPalette().data(), 21570, &from, &to);
    ASSERT_NE(h, nullptr);
    const auto out = read8(h);
    EXPECT_EQ(out[size_t(1 * 4 + 1)], 18);   // source (2, 2)
    EXPECT_EQ(txhCreateResized(2, px.data(), 0, greyPalette().data(), 21571, &from, &bigger), nullptr);
    EXPECT_EQ(txhCreateResized(1, px.data(), 0, greyPalette().data(), 21571, &from, &to), nullptr);
    EXPECT_EQ(txhCreateResized(2, px.data(), 0, greyPalette().data(), 21570, &from, &to), h);
    TexHandle* c = txhConvertCopy(21570, 21572, 4);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(txhGetPixelKind(c), 4);
    EXPECT_EQ(txhConvertCopy(21570, 21572, 4), nullptr);
    TexHandle* e = txhCopyFromTextureCur(21570, 21573);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(read8(e), out);
    EXPECT_EQ(txhCopyFromTexture(29999, 21574, 1), nullptr);
    // A copy onto a closed heap leaves it closed to other code's fall-back allocations.
    memCreateHeap(5, 0x09300000, 0x09380000);
    memSetLimit(5, 0);
    TexHandle* onFive = txhCopyFromTexture(21570, 21575, 5);
    ASSERT_NE(onFive, nullptr);
    EXPECT_EQ(memHeapOfPointer(onFive->texture), 5);
    EXPECT_EQ(memGetLimit(5), 0u);
    EXPECT_EQ(memGetCurrentHeap(), 1);
    for (TexHandle* x : {h, c, e, onFive}) txhRelease(x);
    memDestroyHeap(5);
}

}  // namespace
