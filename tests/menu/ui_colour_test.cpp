// The UI palette, the colour cycle at known frames and the render-state tools.
#include "menu_rig.h"

namespace {

using UiColour = mnrig::MenuTest;

// Checks the palette lookup, the colour cycle and the nodes that carry GS render state. The
// cycle's counters are shared by the whole module, so the cycle test resets them before ticking to
// each frame it wants. The render tests create nodes, then read their registers and depths
// directly, with the screen's own registers as the reference for what is put back.
void tick(int n) {
    for (int i = 0; i < n; ++i) mnUiColorTick();
}

TEST_F(UiColour, PaletteLookupChecksItsArguments) {
    u8 out[4] = {1, 2, 3, 4};
    // Indices 0..11 are valid. A bad index gives -2 and leaves the output as it was; a null output
    // gives -1.
    EXPECT_EQ(mnUiColorGet(12, out), -2);
    EXPECT_EQ(mnUiColorGet(-1, out), -2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(mnUiColorGet(0, nullptr), -1);
    EXPECT_EQ(mnUiColorGet(11, out), 0);
    EXPECT_EQ(out[0], 20);
    EXPECT_EQ(out[1], 100);
    EXPECT_EQ(out[2], 240);
    EXPECT_EQ(mnUiColorPalette()[7][1], 255);
}

TEST_F(UiColour, CycleAtKnownFrames) {
    // The pulse climbs from 128 to 240 in 60 frames and falls back in the next 60, so frame 30
    // gives 128 + 112 / 2 = 184. The hue turns at half that speed: frame 60 is a quarter turn, one
    // and a half sixths, which leaves green at 120.
    struct { int frames; u8 pulse; u8 rgb[3]; u16 wraps; } cases[] = {
        {0, 128, {0, 240, 0}, 0},
        {30, 184, {0, 240, 180}, 0},     // three quarters into the first sixth of the 240-frame hue turn
        {60, 240, {0, 120, 240}, 0},
        {120, 128, {240, 0, 240}, 0},    // phase 120 does not wrap yet
        {121, 129, {240, 0, 234}, 1},    // phase 1 of an odd wrap: x just above one half, blue falling
        {241, 129, {0, 240, 6}, 2},
    };
    for (auto c : cases) {
        mnUiColorReset();
        tick(c.frames);
        u8 a = 0, rgba[4];
        mnUiColorPulseAlpha(&a);
        mnUiColorRainbow(rgba);
        EXPECT_EQ(a, c.pulse) << c.frames;
        EXPECT_EQ(mnUiColorWraps(), c.wraps) << c.frames;
        // A changing channel moves 240 / 40 = 6 per frame, so a tolerance of 4 still tells
        // neighbouring frames apart.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgba[i], c.rgb[i], 4) << c.frames << " channel " << i;
        EXPECT_EQ(rgba[3], 255);
    }
    mnUiColorReset();
    u8 dark[4], light[4], pulse[4];
    mnUiColorRainbowDark(dark);
    mnUiColorRainbowLight(light);
    mnUiColorPulse(pulse);
    // The plain colour here is pure green at 240. The dark and light forms raise the low channels,
    // to 60 and 160, and leave the peak alone.
    EXPECT_EQ(dark[0], 60);
    EXPECT_EQ(dark[1], 240);
    EXPECT_EQ(light[0], 160);
    EXPECT_EQ(light[1], 240);
    EXPECT_EQ(pulse[2], 240);
    EXPECT_EQ(pulse[3], 128);
}

TEST_F(UiColour, FilterNodesRenderPairsAndClipWindows) {
    mnFilterNodesInit();
    GsStateNode* lin = mnFilterNode(0);
    GsStateNode* near = mnFilterNode(1);
    ASSERT_NE(lin, nullptr);
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(lin->depth, 16000.0f);
    EXPECT_EQ(near->depth, 12500.0f);
    // 0x61 has bits 5 and 6 set, the linear magnify and minify filters; the other node leaves both
    // at nearest.
    EXPECT_EQ(lin->regs[GS_TEX1].lo & 0xff, 0x61u);
    EXPECT_EQ(near->regs[GS_TEX1].lo & 0xff, 1u);
    EXPECT_EQ(near->active, 1);
    mnFilterNodesHide();
    EXPECT_EQ(lin->active, 0);
    EXPECT_EQ(near->active, 0);

    MnRenderPair* p = mnRenderPairCreate(500.0f, 100.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->node1->regs[GS_TEST].lo >> 17 & 3, 1u);   // depth test always
    // The second node holds the screen's own test value, which ends the first node's change.
    EXPECT_EQ(p->node2->regs[GS_TEST].lo, rqScreen().regs[GS_TEST].lo);
    EXPECT_EQ(p->node1->depth, 500.0f);
    EXPECT_EQ(p->node2->depth, 100.0f);
    EXPECT_EQ(mnRenderPairHide(p), 1);
    EXPECT_EQ(p->node1->active, 0);
    EXPECT_EQ(mnRenderPairShow(p), 0);
    mnRenderPairFree(p);

    const f32 rect[4] = {-40.0f, -20.0f, 80.0f, 40.0f};
    MnClipWin* w = mnClipWinCreate(rect, 300.0f, 200.0f);
    ASSERT_NE(w, nullptr);
    // Copied by value, so the comparison below sees the register as it was before the move.
    const GsRegPair clip = w->node1->regs[GS_SCISSOR];
    mnClipWinSetPos(w, -30.0f, -20.0f);
    EXPECT_NE(w->node1->regs[GS_SCISSOR].lo, clip.lo);
    EXPECT_EQ(w->rect[2], 80.0f);
    EXPECT_EQ(w->node2->regs[GS_SCISSOR].lo, rqScreen().regs[GS_SCISSOR].lo);
    mnClipWinFree(w);
    mnRenderPairFree(nullptr);
    mnClipWinFree(nullptr);
}

}  // namespace

#include "gfx2d/layout.h"
#include "layout_writer.h"
#include "runtime/heap.h"

#include <cstring>

namespace {

TEST_F(UiColour, ClipWindowFromTheAnchorsOfALayout) {
    std::string err;
    const auto files = lytw::layoutsFromText("layout\nscene 0 0 0\nanchor 0 -40 -20 80 40\nanchor 1 0 0 10 10\nanim 0 0:10\nend\n", &err);
    ASSERT_EQ(files.size(), 1u) << err;
    void* data = memAllocAny(u32(files[0].size()));
    std::memcpy(data, files[0].data(), files[0].size());
    LayoutRes* res = lytRegister(0x10999, data, u32(files[0].size()), memGetCurrentHeap());
    ASSERT_NE(res, nullptr);
    MnClipWin* w = mnClipWinFromLayout(res, 0, 0, 1);
    ASSERT_NE(w, nullptr);
    // The rectangle is anchor 0's, not the 0 0 10 10 of anchor 1.
    EXPECT_EQ(w->rect[0], -40.0f);
    EXPECT_EQ(w->rect[1], -20.0f);
    EXPECT_EQ(w->rect[2], 80.0f);
    EXPECT_EQ(w->rect[3], 40.0f);
    EXPECT_EQ(w->node1->depth, w->depthA);
    EXPECT_EQ(w->node2->depth, w->depthB);
    mnClipWinFree(w);
    EXPECT_EQ(mnClipWinFromLayout(res, 0, 7, 1), nullptr);   // no such anchor
    EXPECT_EQ(mnClipWinFromLayout(nullptr, 0, 0, 1), nullptr);
    lytUnload(0x10999);
}

}  // namespace
