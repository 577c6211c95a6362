/*
 * Pins how packed register words turn into separate render settings, and how buttons and one stick
 * become a 32-byte pad block. The translate functions are checked from tables of input and
 * expected output. The depth mask flag and the stick's button state carry over between calls, so
 * those tests reset the platform first and their steps must stay in order.
 */
#include "runtime/platform.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Channels are doubled, with 128 giving 255, and red goes in the lowest byte: 128, 64, 0, 127
// become ff, 80, 00, fe.
TEST(Platform, ColourChannels) {
    EXPECT_EQ(pltPs2ColorToRgba(128, 64, 0, 127), 0xfe0080ffu);
    EXPECT_EQ(pltPs2ColorToRgba(0x1ff, 0x100, 127, 128), 0xfffe00ffu);  // low 8 bits only
}

// Bit 0 enables the alpha test, bits 1 to 3 pick its function, 4 to 11 hold the reference, 12 and
// 13 the fail mode, 17 and 18 the depth function. Never with fail mode 1 still writes colour for
// every pixel, hence a disabled test with depth writes off.
TEST(Platform, TestWordTranslation) {
    struct { u32 low; int func, enable, depthFunc, mask; } cases[] = {
        {0x0 | 1, 0, 1, 0, 0},                         // never, enabled
        {(0u << 1) | 1 | (1u << 12), 1, 0, 0, 1},       // never + fail mode 1: off, always, no depth write
        {(0u << 1) | 1 | (2u << 12), 0, 1, 0, 0},       // fail mode 2 keeps never
        {(5u << 1) | 1 | (2u << 17), 7, 1, 7, 0},       // gequal; depth gequal
        {(7u << 1) | (3u << 17), 3, 0, 6, 0},           // notequal; depth greater
        {(2u << 1) | (1u << 17), 4, 0, 1, 0},
    };
    for (auto c : cases) {
        PltTestState t = pltTranslateTest(c.low);
        EXPECT_EQ(t.alphaFunc, c.func) << std::hex << c.low;
        EXPECT_EQ(t.alphaEnable, c.enable) << std::hex << c.low;
        EXPECT_EQ(t.depthFunc, c.depthFunc) << std::hex << c.low;
        EXPECT_EQ(t.setsDepthMask, c.mask) << std::hex << c.low;
    }
    EXPECT_EQ(pltTranslateTest(0x80u << 4).alphaRef, 0x80);
}

TEST(Platform, DepthMaskFlag) {
    pltResetForTest();
    pltGsZbuf(0, 0);
    EXPECT_EQ(pltGetDepthMaskFlag(), 0u);
    pltGsZbuf(0, 1);
    EXPECT_EQ(pltGetDepthMaskFlag(), 1u);
    pltGsZbuf(0, 0);                       // leaves an earlier 1
    EXPECT_EQ(pltGetDepthMaskFlag(), 1u);
    // Without this clear the last check would pass on the 1 left by pltGsZbuf. It has to show that
    // a test word can raise the flag too.
    pltClearDepthMask();
    pltGsTest(1 | (1u << 12), 0);          // never with fail mode 1
    EXPECT_EQ(pltGetDepthMaskFlag(), 1u);
}

// The low byte holds four two-bit fields, lowest first. 0x44 reads 0, 1, 0, 1: (source -
// destination) * source alpha + destination, so the factors are source alpha (2) and its
// complement (3). 0x48 adds the destination whole, which takes a fixed factor (10) of 0xffffff.
TEST(Platform, AlphaTex1ClampTranslation) {
    struct { u32 low; int enable, op, src, dst; u32 sf, df; } blends[] = {
        {0x2a, 0, 0, 0, 0, 0, 0},
        {0x44, 1, 0, 2, 3, 0, 0},
        {0x48, 1, 0, 2, 10, 0, 0xffffff},
        {0x68, 1, 0, 10, 10, 0xffffff, 0xffffff},
        {0x1a1, 1, 2, 10, 10, 0xffffff, 0xffffff},
        {0x45, 0, 0, 0, 0, 0, 0},
    };
    for (auto b : blends) {
        PltBlendState s = pltTranslateAlpha(b.low);
        EXPECT_EQ(s.enable, b.enable) << std::hex << b.low;
        if (!b.enable) continue;
        EXPECT_EQ(s.op, b.op);
        EXPECT_EQ(s.src, b.src);
        EXPECT_EQ(s.dst, b.dst);
        EXPECT_EQ(s.srcFix, b.sf);
        EXPECT_EQ(s.dstFix, b.df);
    }
    const int minOf[8] = {0, 1, 4, 6, 5, 7, 0, 0};
    for (u32 m = 0; m < 8; ++m) {
        int mn, mg;
        // Bits 6 to 8 choose the minifying filter and bit 5 the magnifying one. Values 6 and 7
        // fall back to 0.
        pltTranslateTex1(m << 6 | 1u << 5, &mn, &mg);
        EXPECT_EQ(mn, minOf[m]);
        EXPECT_EQ(mg, 1);
    }
    int u, v;
    // Two bits per axis, u lowest. Mode 1 stays 1, while 2 and 3 both give 0.
    pltTranslateClamp(1 | 2 << 2, &u, &v);
    EXPECT_EQ(u, 1);
    EXPECT_EQ(v, 0);
    pltTranslateClamp(3 | 1 << 2, &u, &v);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(v, 1);
}

TEST(Platform, ScissorClampsAndOpensNarrowRectsToTheScreen) {
    // Packs the first edge in the low half and the last in the high half. Both are inclusive, so
    // 10 to 100 is 91 wide.
    auto w = [](u32 a, u32 b) { return a | b << 16; };
    struct { u32 x, y; PltRect r; } cases[] = {
        {w(10, 100), w(20, 50), {10, 20, 91, 31}},
        {w(10, 600), w(0, 400), {10, 0, 470, 272}},   // x1 600 -> 479, y1 -> 271
        {w(0, 479), w(0, 271), {0, 0, 480, 272}},
        {w(30, 31), w(5, 6), {30, 5, 2, 2}},          // two by two is the smallest kept
        // One pixel wide or high, or wholly off screen: the whole screen.
        {w(30, 30), w(0, 271), {0, 0, 480, 272}},
        {w(0, 100), w(40, 40), {0, 0, 480, 272}},
        {w(500, 600), w(0, 10), {0, 0, 480, 272}},
    };
    for (auto c : cases) {
        PltRect r = pltTranslateScissor(c.x, c.y);
        EXPECT_EQ(r.x, c.r.x);
        EXPECT_EQ(r.y, c.r.y);
        EXPECT_EQ(r.w, c.r.w);
        EXPECT_EQ(r.h, c.r.h);
    }
}

TEST(Platform, PadBlockAndStickButtons) {
    pltResetForTest();
    pltPadStart();
    u8 b[32];
    constexpr u32 kCross = 0x4000, kLTrig = 0x100, kHold = 0x20000;
    auto l2 = [&] { return !(b[3] & 0x01); };
    auto r2 = [&] { return !(b[3] & 0x02); };
    // The stick at 40 is already below 48, so it presses L2 with no button behind it. That press
    // carries into the sequence below, where the first row, 50, expects L2 still on.
    pltBuildPadBlock({kCross | kLTrig, 40, 99}, b);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 0x73);
    EXPECT_EQ(b[2], 0xff);
    EXPECT_EQ(b[3], u8(~((1u << 6) | (1u << 2) | 1u)));   // CROSS, L1, L2 (bits 14, 10, 8)
    EXPECT_EQ(b[4], 128);
    EXPECT_EQ(b[6], 40);
    EXPECT_EQ(b[7], 99);
    for (int i = 8; i < 32; ++i) EXPECT_EQ(b[i], 0xff);
    // Hysteresis: pushed below 48, held until back past 64.
    struct { u8 x; bool l2, r2; } seq[] = {{50, true, false}, {63, true, false}, {70, false, false},
                                            {50, false, false}, {47, true, false}, {128, false, false},
                                            {209, false, true}, {193, false, true}, {192, false, false}};
    for (auto s : seq) {
        pltBuildPadBlock({0, s.x, 128}, b);
        EXPECT_EQ(l2(), s.l2) << int(s.x);
        EXPECT_EQ(r2(), s.r2) << int(s.x);
    }
    // After a reset the first read only re-arms.
    pltPadStickReset();
    pltBuildPadBlock({0, 0, 128}, b);
    EXPECT_FALSE(l2());
    pltBuildPadBlock({0, 0, 128}, b);
    EXPECT_TRUE(l2());
    // HOLD centres the stick.
    pltBuildPadBlock({kHold, 0, 255}, b);
    EXPECT_EQ(b[6], 128);
    EXPECT_EQ(b[7], 128);
}

// Nothing is reset or started first, so these replies must hold whatever state earlier tests left.
TEST(Platform, EarlierLibraryAnswers) {
    EXPECT_EQ(pltPadGetState(0, 0), 6);
    EXPECT_EQ(pltPadGetState(0, 1), 0);
    EXPECT_EQ(pltPadGetState(1, 0), 0);
    EXPECT_EQ(pltPadInfoMode(0, 0, 1, 0), 4);
    EXPECT_EQ(pltPadInfoMode(0, 0, 2, 0), 4);
    EXPECT_EQ(pltPadInfoMode(0, 0, 3, 0), 0);
    EXPECT_EQ(pltPadInfoMode(0, 0, 4, -1), 1);
    EXPECT_EQ(pltPadInfoMode(0, 0, 4, 0), 0);
    EXPECT_EQ(pltPadLibInit(), 0);
    EXPECT_EQ(pltPadLibEnd(), 1);
    EXPECT_EQ(pltMcPortCheck(2), 1);
}

TEST(Platform, ClockRecord) {
    u8 rec[8];
    // The fill shows that byte 4 is skipped. The bounds fit any date in plain binary; a
    // packed-decimal 59 would read as 89 and fail.
    std::memset(rec, 0xAA, sizeof rec);
    ASSERT_EQ(pltReadClock(rec), 1);
    EXPECT_EQ(rec[0], 0);
    EXPECT_EQ(rec[4], 0xAA);   // untouched
    EXPECT_LE(rec[1], 59);
    EXPECT_LE(rec[2], 59);
    EXPECT_LE(rec[3], 23);
    EXPECT_GE(rec[5], 1);
    EXPECT_LE(rec[5], 31);
    EXPECT_GE(rec[6], 1);
    EXPECT_LE(rec[6], 12);
    EXPECT_LE(rec[7], 99);
}

}  // namespace
