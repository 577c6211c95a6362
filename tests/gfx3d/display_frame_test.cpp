#include "console/display.h"
#include "console/power.h"
#include "gfx3d/fade.h"
#include "gfx3d/view.h"
#include "gfx_rig.h"

#include <vector>

namespace {

using DisplayFrame = gfxrig::Rig;

TEST_F(DisplayFrame, ListsArePlacedOneAfterAnotherWithTheirGap) {
    const DisplayListBuffer& b = gfxListBuffer();
    ASSERT_EQ(gfxListIsReady(), 1);
    gfxListResetFrame();
    gfxListBegin(0);
    const u32 first = b.openList;
    EXPECT_EQ(first, b.base);
    sceGuColor(0xffffffffu);
    gfxListEnd();
    const u32 firstSize = b.used - kGfxListGap;
    EXPECT_GT(firstSize, 0u);
    gfxListBeginLayer();
    EXPECT_EQ(b.openList, first + firstSize + kGfxListGap);
    // A general end leaves the layer list open; a begin of either kind meanwhile does nothing.
    gfxListEnd();
    EXPECT_EQ(b.openState, 2);
    const u32 layer = b.openList;
    gfxListBegin(0);
    EXPECT_EQ(b.openList, layer);
    gfxListEndLayer();
    EXPECT_EQ(b.openState, 0);
    gfxListResetFrame();
    gfxListBegin(0);
    EXPECT_EQ(b.openList, b.base);
    gfxListEnd();
}

TEST_F(DisplayFrame, AListThatWouldOverrunTheBufferIsRefused) {
    const DisplayListBuffer& b = gfxListBuffer();
    gfxListResetFrame();
    // Fill the buffer with one list: the GU stops at the room it was given.
    gfxListBegin(0);
    for (int i = 0; i < 0x80000 / 4 + 16; ++i) sceGuColor(0xff00ff00u);
    EXPECT_TRUE(gu::overflowed());
    gfxListEnd();
    EXPECT_EQ(b.used, b.size);
    // The bytes behind the buffer, where the scratch blocks lie, stay untouched.
    EXPECT_EQ(rdU32(mem::ptr<u8>(b.base + b.size)), 0u);
    const u32 refused = gfxListRefusedCount();
    gfxListBegin(0);
    EXPECT_EQ(b.openState, 0);
    EXPECT_EQ(gfxListRefusedCount(), refused + 1);
    gfxListResetFrame();
    gfxListBegin(0);
    EXPECT_EQ(b.openState, 1);
    gfxListEnd();
}

TEST_F(DisplayFrame, TwoVblankFrameWaitsForASecondBlankOnlyWhenOneHasPassed) {
    gfxEndFrame(1);
    u32 v = u32(sceDisplayGetVcount());
    gfxRequestTwoVblankFrame();
    gfxEndFrame(1);
    EXPECT_EQ(u32(sceDisplayGetVcount()), v + 2);
    // Two blanks already gone by: no extra wait.
    v = u32(sceDisplayGetVcount());
    gfxRequestTwoVblankFrame();
    sceDisplayWaitVblankStart();
    gfxEndFrame(1);
    EXPECT_EQ(u32(sceDisplayGetVcount()), v + 2);
    // Without the request a frame lasts one blank.
    v = u32(sceDisplayGetVcount());
    gfxEndFrame(1);
    EXPECT_EQ(u32(sceDisplayGetVcount()), v + 1);
    // With the 3D switch off the request ends at once.
    v = u32(sceDisplayGetVcount());
    gfxRequestTwoVblankFrame();
    gfxEndFrame(0);
    EXPECT_EQ(u32(sceDisplayGetVcount()), v + 1);
}

TEST_F(DisplayFrame, ResumeAllowsTwoSwapsThenSkipsOneAfterward) {
    struct Step { bool resuming; bool swaps; };
    const Step steps[] = {{true, true}, {true, true}, {true, false}, {true, false},
                          {false, false}, {false, true}, {false, true}};
    bool on = false;
    for (const Step& s : steps) {
        if (s.resuming && !on) gfxResumeBegin();
        if (!s.resuming && on) gfxResumeEnd();
        on = s.resuming;
        const u32 before = gfxFrameCounts().swapLists, shown = gfxDisplayBufferAddr();
        gfxEndFrame(1);
        EXPECT_EQ(gfxFrameCounts().swapLists - before, s.swaps ? 1u : 0u);
        EXPECT_EQ(gfxDisplayBufferAddr() != shown, s.swaps);
    }
}

TEST_F(DisplayFrame, ClearIsBlackWhateverAlphaTheFadeHandsOver) {
    // Paint the buffer the next clear goes to, then end a frame with an alpha byte.
    fillRect(0, 0, 480, 272, 0xffffffffu);
    gfxSetClearAlpha(255, 255, 255, 128);
    EXPECT_EQ(gfxClearWord(), 0x80000000u);
    gfxEndFrame(1);
    EXPECT_EQ(gfxClearWord(), 0u);
    const u32 next = gfxDrawBufferAddr();
    for (auto [x, y] : {std::pair{0, 0}, {240, 136}, {479, 271}}) EXPECT_EQ(pixel(next, x, y), 0u) << x << "," << y;
    // The frame drawn before is the one shown.
    EXPECT_EQ(pixel(gfxDisplayBufferAddr(), 240, 136) & 0x7fff, 0x7fffu);
}

// A square of half size h at view depth z, in the 3D transform.
void square(f32 h, f32 z, u32 colour) {
    struct V { f32 x, y, z; };
    gfxListBegin(0);
    auto* v = static_cast<V*>(sceGuGetMemory(4 * sizeof(V)));
    v[0] = {-h, -h / 2, z};
    v[1] = {h, -h / 2, z};
    v[2] = {-h, h / 2, z};
    v[3] = {h, h / 2, z};
    ScePspFMatrix4 unit{};
    for (int i = 0; i < 4; ++i) unit.m[i * 5] = 1.0f;
    sceGuSetMatrix(GU_MODEL, &unit);
    sceGuDisable(GU_TEXTURE_2D);
    sceGuColor(colour);
    sceGuDrawArray(GU_TRIANGLE_STRIP, GU_VERTEX_32BITF, 4, nullptr, v);
    sceGuEnable(GU_TEXTURE_2D);
    gfxListEnd();
}

TEST_F(DisplayFrame, FrameStartHandsTheProjectionWithNearerDepthsLarger) {
    vwInit();
    vwSetFarClip(100000.0f);
    vwSetFogColor(10.7f, 255.0f, 3.2f);
    gfxListResetFrame();
    gfxFrameStartTask();
    EXPECT_EQ(gfxFrameFogColour(), 10u | 255u << 8 | 3u << 16);
    // Screen x = 240 + (d / K) x / z: a half size of 100 at depth 1000 spans about 25.8 pixels.
    square(100, 1000, 0xff0000ffu);   // red, far
    square(50, 500, 0xff00ff00u);     // green, nearer, same size on the screen
    square(200, 2000, 0xffff0000u);   // blue, farthest, drawn last
    gfxEndFrame(1);
    const u32 shown = gfxDisplayBufferAddr();
    EXPECT_EQ(pixel(shown, 240, 136) & 0x7fff, 0x1fu << 5);   // green wins by depth
    EXPECT_EQ(pixel(shown, 240 + 24, 136) & 0x7fff, 0x1fu << 5);
    EXPECT_EQ(pixel(shown, 240 + 28, 136) & 0x7fff, 0u);
    EXPECT_EQ(pixel(shown, 240, 136 + 11) & 0x7fff, 0x1fu << 5);
    EXPECT_EQ(pixel(shown, 240, 136 + 15) & 0x7fff, 0u);
}

TEST_F(DisplayFrame, DisplayParamStoresZeroAsOne) {
    gfxSetDisplayParam(0);
    EXPECT_EQ(gfxGetDisplayParam(), 1);
    gfxSetDisplayParam(2);
    EXPECT_EQ(gfxGetDisplayParam(), 2);
}

TEST_F(DisplayFrame, BusyIndicatorDrawsItsBoxAndTurningSymbol) {
    gfxBusyIndicatorOn();
    gfxDrawBusyIndicator(0);
    EXPECT_FALSE(gu::overflowed());   // its own 256 bytes are enough
    gfxResumeBegin();
    gfxDrawResumeIndicator(0);
    EXPECT_FALSE(gu::overflowed());
    gfxResumeEnd();
    gfxIndicatorsReset();
    fillRect(0, 0, 480, 272, 0xff0000ffu);   // red behind, to see the black box
    gfxBusyIndicatorOn();
    gfxEndFrame(1);
    const u32 shown = gfxDisplayBufferAddr();
    EXPECT_EQ(pixel(shown, 437, 1) & 0x7fff, 0u);       // box
    EXPECT_EQ(pixel(shown, 479, 45) & 0x7fff, 0u);
    EXPECT_EQ(pixel(shown, 435, 1) & 0x1f, 0x1fu);      // outside it
    EXPECT_EQ(pixel(shown, 479, 46) & 0x1f, 0x1fu);
    auto symbol = [](u32 buffer) {
        std::vector<u16> px;
        for (int y = 6; y < 38; ++y)
            for (int x = 442; x < 474; ++x) px.push_back(pixel(buffer, x, y) & 0x7fff);
        return px;
    };
    const std::vector<u16> first = symbol(shown);
    int lit = 0;
    for (u16 p : first) lit += p != 0;
    EXPECT_GT(lit, 100);
    // The palette turns every fourth frame: frames 4 and 8 differ, frame 16 is the first again.
    std::vector<std::vector<u16>> seen;
    for (int f = 2; f <= 17; ++f) {
        gfxEndFrame(1);
        seen.push_back(symbol(gfxDisplayBufferAddr()));
    }
    EXPECT_EQ(seen[0], first);            // frame 2
    EXPECT_NE(seen[2], first);            // frame 4
    EXPECT_NE(seen[6], seen[2]);          // frame 8
    EXPECT_EQ(seen[15], first);           // frame 17 = one whole turn later
}

}  // namespace
