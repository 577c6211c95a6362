// The render state: the earlier console's TEST values, the resets, the
// texture filters and what rstSend puts in the list.
#include "model_test_support.h"

using namespace mdltest;

namespace {

// Walks the packed test word field by field: bit 0 switches the test on, the three bits above it
// pick the method, and the reference starts at bit 4. So 0x8D gives on, method 6 and reference 8.
// The methods are renumbered on the way, as 0x5 (method 2) must come out as function 4.
TEST(RenderState, AlphaTestValues) {
    struct { u32 test; u32 on, func, ref, depthMask; } cases[] = {
        {0x1, 1, 0, 0, 0},            // method never
        {0x1001, 0, 1, 0, 1},         // never, but the colour is written: no test, no depth writes
        {0x8D, 1, 6, 8, 0},           // greater, reference 8
        {0x3, 1, 1, 0, 0},  {0x5, 1, 4, 0, 0}, {0x7, 1, 5, 0, 0}, {0x9, 1, 2, 0, 0},
        {0xB, 1, 7, 0, 0},  {0xF, 1, 3, 0, 0},
        {0x800, 0, 1, 0x80, 0},       // disabled: always, reference still taken
    };
    for (auto c : cases) {
        // Cleared for each case, so the 1 left by 0x1001 cannot leak into the next one.
        rstState().depthMask = 0;
        rstSetAlphaTestPs2(c.test);
        EXPECT_EQ(rstState().alphaTestOn, c.on) << std::hex << c.test;
        EXPECT_EQ(rstState().alphaFunc, c.func) << std::hex << c.test;
        EXPECT_EQ(rstState().alphaRef, c.ref) << std::hex << c.test;
        EXPECT_EQ(rstState().alphaMask, 255u);
        EXPECT_EQ(rstState().depthMask, c.depthMask) << std::hex << c.test;
    }
}

TEST(RenderState, DepthTestValuesAndResets) {
    // Indexed by the two-bit method at bit 17; method 2 becomes function 7.
    const u32 funcs[4] = {0, 1, 7, 6};
    for (u32 b = 0; b < 4; ++b) {
        rstState().depthTestOn = 0;
        // The low 17 bits are all set to show that they do not disturb the method.
        rstSetDepthTestPs2(b << 17 | 0x1FFFF);
        EXPECT_EQ(rstState().depthFunc, funcs[b]);
        EXPECT_EQ(rstState().depthTestOn, 1u);
    }
    // Dirty the state first, so the values checked after the reset are not simply left over.
    rstSetAlphaTestPs2(0x8D);
    rstSetCulling(1, 1);
    rstState().blendSrc = 10;
    rstResetAll();
    EXPECT_EQ(rstState().alphaTestOn, 1u);   // the reset leaves the switch alone
    EXPECT_EQ(rstState().alphaFunc, 1u);
    EXPECT_EQ(rstState().cullOn, 0);
    EXPECT_EQ(rstState().cullMode, 1);
    EXPECT_EQ(rstState().depthFunc, 7u);
    EXPECT_EQ(rstState().blendSrc, 2u);
    EXPECT_EQ(rstState().blendDst, 3u);
    // Bit 0 clear turns the alpha test off again, which the reset did not do.
    rstSetAlphaTestPs2(0);
}

TEST(RenderState, TextureFilters) {
    mdlDrawOnlyTex(5);
    EXPECT_EQ(mdlTexFilterOnly(), 5u);
    mdlDrawAllExceptTex(6);
    EXPECT_EQ(mdlTexFilterOnly(), 0u);
    EXPECT_EQ(mdlTexFilterExcept(), 6u);
    mdlDrawOnlyTex(7);
    EXPECT_EQ(mdlTexFilterExcept(), 0u);
    mdlTexFilterOff();
    // The OR is zero only when both filters are off.
    EXPECT_EQ(mdlTexFilterOnly() | mdlTexFilterExcept(), 0u);
    rstSetDepthOffset(2);
    EXPECT_EQ(rstGetDepthOffset(), 2u);
    rstClearDepthOffset();
    EXPECT_EQ(rstGetDepthOffset(), 0u);
}

struct RenderStateList : ModelRig {};

TEST_F(RenderStateList, SendWritesTheScreenOffsetAndTests) {
    const f32 off[2] = {10.5f, -3.2f};
    vwSetScreenOffset(off);
    beginFrame();
    rstSetAlphaTestPs2(0x8D);
    gfxListBegin(0);
    rstSend();
    gfxListEnd();
    const std::vector<u32> w = listWords();
    const std::vector<u32> x = argsOf(w, 0x4C), y = argsOf(w, 0x4D);
    ASSERT_FALSE(x.empty());
    // 2048 - 240 - 10.5 = 1797.5 loses its fraction; down the screen, 2048 - 136 + 3.2 = 1915.2
    // gives 1915. The shift leaves four fraction bits, all zero.
    EXPECT_EQ(x.back(), 1797u << 4);
    EXPECT_EQ(y.back(), 1915u << 4);
    const std::vector<u32> atst = argsOf(w, 0xDB);
    ASSERT_EQ(atst.size(), 1u);
    // Function, reference and mask take one byte each from the bottom: 0xFF0806.
    EXPECT_EQ(atst[0], 6u | 8u << 8 | 255u << 16);
    rstSetAlphaTestPs2(0);
}

}  // namespace
