/*
 * Checks the callbacks run at a vertical blank and the clip rectangle that limits drawing.
 * Callbacks log their argument in a shared vector, so the log shows both order and count after a
 * wait. The clip tests first check how corners and sizes become packed ranges, then draw a
 * full-screen fill through one and read pixels on both sides of its edges.
 */
#include "console/display.h"
#include "gfx3d/clip_rect.h"
#include "gfx3d/vblank.h"
#include "gfx_rig.h"
#include "runtime/heap.h"

#include <vector>

namespace {

// Outlives a single test, so a test that counts calls clears it first.
std::vector<u32> gCalls;
void record(u32 v) { gCalls.push_back(v); }

using VblankClip = gfxrig::Rig;

TEST_F(VblankClip, CallbacksRunAtEveryBlankInSlotOrderWithTheirArgument) {
    gCalls.clear();
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(vblAdd(record, 100 + i), 0);
    EXPECT_EQ(vblAdd(record, 999), 1);   // the tenth
    sceDisplayWaitVblankStart();
    ASSERT_EQ(gCalls.size(), 9u);
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(gCalls[i], 100 + i);
    const int v = vblGetVcount();
    sceDisplayWaitVblankStart();
    EXPECT_EQ(vblGetVcount(), v + 1);
    EXPECT_EQ(gCalls.size(), 18u);
    // A new start-up empties the list.
    gfxInit();
    gCalls.clear();
    sceDisplayWaitVblankStart();
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(VblankClip, CornersAreOrderedAndClampedToTheScreen) {
    memInit();
    memCreateHeap(1, 0x09B00000, 0x09C00000);
    memSetCurrentHeap(1);
    ClipRect* c = clipCreate();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->xRange, 479u << 16);
    EXPECT_EQ(c->yRange, 271u << 16);
    const ClipPoint p0{500, 300}, p1{-5, 10};
    clipSetCorners(c, &p0, &p1);
    // x runs from -5 to 500 and is clamped to 0 and 480. The upper limit is the screen size
    // itself, not the 479 a new rectangle starts with.
    EXPECT_EQ(c->xRange, 0u | 480u << 16);
    EXPECT_EQ(c->yRange, 10u | 272u << 16);
    const ClipRectArea r{10, 20, 100, 50};
    clipSetRect(c, &r);
    // Position and size become inclusive ends: 10 + 100 - 1 = 109 across and 20 + 50 - 1 = 69
    // down.
    EXPECT_EQ(c->xRange, 10u | 109u << 16);
    EXPECT_EQ(c->yRange, 20u | 69u << 16);
    clipSetRect(c, nullptr);
    EXPECT_EQ(c->xRange, 10u | 109u << 16);
    clipFree(c);
    memShutdown();
}

TEST_F(VblankClip, ApplyLimitsDrawingAndNeedsTheFrameBuffer) {
    ClipRect c{0, 10u | 109u << 16, 20u | 69u << 16};
    gfxListResetFrame();
    const u32 used = gfxListBuffer().used;
    clipApply(&c);
    EXPECT_GT(gfxListBuffer().used, used);
    fillRect(0, 0, 480, 272, 0xffffffffu);
    gfxEndFrame(1);
    const u32 shown = gfxDisplayBufferAddr();
    // The mask drops the top bit, leaving the 15 colour bits.
    EXPECT_NE(pixel(shown, 10, 20) & 0x7fff, 0u);
    EXPECT_NE(pixel(shown, 109, 69) & 0x7fff, 0u);
    EXPECT_EQ(pixel(shown, 9, 20) & 0x7fff, 0u);
    EXPECT_EQ(pixel(shown, 110, 69) & 0x7fff, 0u);
    EXPECT_EQ(pixel(shown, 50, 70) & 0x7fff, 0u);
    // Without the frame's buffer nothing is sent.
    gfxListRelease();
    clipApply(&c);
    EXPECT_EQ(gfxListBuffer().used, 0u);
    EXPECT_EQ(gfxListBuffer().openState, 0);
}

}  // namespace
