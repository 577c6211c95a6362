#include "gfx3d/fade.h"
#include "gfx3d/frame_capture.h"
#include "gfx_rig.h"

#include <vector>

namespace {

using Fade = gfxrig::Rig;

TEST_F(Fade, LevelsAndTheCover) {
    struct { f32 set; f32 level; u32 state; } levels[] = {{-3, 0, 0}, {200, 128, 2}, {60, 60, 4}};
    for (auto c : levels) {
        fadeSetLevel(c.set);
        EXPECT_EQ(fadeOverlay().level, c.level);
        EXPECT_EQ(fadeOverlay().state, c.state);
    }
    // Level 128 and 127.6 draw nothing; level 0 an opaque cover.
    struct { f32 level; bool drawn; } covers[] = {{128, false}, {127.6f, false}, {0, true}};
    for (auto c : covers) {
        gfxListResetFrame();
        fadeSetLevel(c.level);
        fadeDrawOverlay();
        EXPECT_EQ(gfxListBuffer().used > 0, c.drawn) << c.level;
    }
}

TEST_F(Fade, TimedFadeInStepsUpFromTheLevel) {
    fadeSetLevel(0);
    fadeStartIn(4);
    const f32 want[] = {32, 64, 96, 128};
    for (f32 w : want) {
        EXPECT_EQ(fadeIsSettled(), 0);
        fadeStep();
        EXPECT_EQ(fadeOverlay().level, w);
    }
    EXPECT_EQ(fadeIsClearState(), 1);
    // A fade of 0 frames completes at the first step.
    fadeStartOut(0, 0, 0, 0, 0);
    fadeStep();
    EXPECT_EQ(fadeOverlay().state, 0u);
}

TEST_F(Fade, RequestsPollToOneAndTheOtherDirectionRestarts) {
    fadeInit();
    int frames = 0;
    while (!fadeRequest(1, 16)) {
        EXPECT_EQ(fadeIsPictureClear(), 0);
        fadeRequestTask();
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(fadeRequest(1, 16), 1);
    EXPECT_EQ(fadeOverlay().level, 0.0f);
    EXPECT_EQ(fadeRequestIdle(), 1);
    EXPECT_EQ(fadeInFinished(), 0);
    // Fading in right after starts from full cover.
    EXPECT_EQ(fadeRequest(0, 16), 0);
    EXPECT_EQ(fadeRequestState().amount, 255);
    EXPECT_EQ(fadeRequestIdle(), 0);
    frames = 0;
    while (!fadeRequest(0, 16)) {
        fadeRequestTask();
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(fadeInFinished(), 1);
    EXPECT_EQ(fadeIsPictureClear(), 1);
    EXPECT_EQ(fadeOverlay().level, 128.0f);
}

TEST_F(Fade, CaptureOfARectangleClipsToTheScreen) {
    fillRect(0, 0, 480, 272, 0xff0000ffu);   // red
    fillRect(0, 0, 2, 272, 0xffff0000u);     // blue first columns
    gfxEndFrame(1);
    // Of the shown buffer; columns -2 and -1 are off the screen.
    const f32 rect[4] = {-2, 270, 5, 4};
    std::vector<u8> out(5 * 4 * 4, 0xee);
    gfxCaptureRect(out.data(), rect, 1);
    auto px = [&](int i, int e) { return &out[size_t(i + e * 5) * 4]; };
    for (int e = 0; e < 4; ++e)
        for (int i = 0; i < 2; ++i) EXPECT_EQ(px(i, e)[3], 0) << i << "," << e;
    EXPECT_EQ(px(2, 0)[2], 0xf8);   // blue column 0
    EXPECT_EQ(px(2, 0)[3], 128);
    EXPECT_EQ(px(4, 1)[0], 0xf8);   // red column 2, row 271
    EXPECT_EQ(px(4, 2)[3], 0);      // rows past the bottom stay cleared
    // Of the draw buffer: just cleared.
    gfxCaptureRect(out.data(), rect, 0);
    EXPECT_EQ(px(4, 1)[0], 0);
    EXPECT_EQ(px(4, 1)[3], 128);
    // A width or height below 1 and an unknown buffer touch nothing.
    std::vector<u8> guard(64, 0xee);
    const f32 empty[][4] = {{0, 0, 0, 4}, {0, 0, -4, -4}, {0, 0, 4, 0}};
    for (auto& r : empty) gfxCaptureRect(guard.data(), r, 1);
    gfxCaptureRect(guard.data(), rect, 2);
    for (u8 b : guard) EXPECT_EQ(b, 0xee);
}

// A frame: a white square on grey, the fade task, the frame end.
u16 drawFrame(int step) {
    gfxListResetFrame();
    gfxrig::Rig::fillRect(0, 0, 480, 272, 0xff808080u);
    gfxrig::Rig::fillRect(200, 100, 280, 170, 0xffffffffu);
    fadeRequest(step > 0 ? 1 : 0, 32);
    fadeRequestTask();
    fadeOverlayTask();
    gfxEndFrame(1);
    return gfxrig::Rig::pixel(gfxDisplayBufferAddr(), 240, 136);
}

TEST_F(Fade, PictureFadesToBlackAndBack) {
    fadeInit();
    fadeResetRequest();
    std::vector<int> red;
    for (int f = 0; f < 10; ++f) red.push_back(drawFrame(1) & 0x1f);
    for (int f = 0; f < 10; ++f) red.push_back(drawFrame(0) & 0x1f);
    // Darker every frame down to black, and back up to white.
    EXPECT_LT(red[0], 31);
    EXPECT_GT(red[0], 24);
    for (int f = 1; f < 8; ++f) EXPECT_LE(red[f], red[f - 1]) << f;
    EXPECT_EQ(red[8], 0);
    EXPECT_EQ(red[9], 0);
    EXPECT_LT(red[10], 8);
    for (int f = 11; f < 18; ++f) EXPECT_GE(red[f], red[f - 1]) << f;
    EXPECT_EQ(red[19], 31);
    // The grey around is back as drawn (give or take the dither).
    const int grey = pixel(gfxDisplayBufferAddr(), 20, 20) & 0x1f;
    EXPECT_NEAR(grey, 0x80 >> 3, 1);
}

}  // namespace
