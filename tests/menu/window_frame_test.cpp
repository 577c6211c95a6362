// Window frame: row rounding, fitting and collapse geometry, the ten-step
// animations and the instant flag.
#include "menu_rig.h"

#include "gfx2d/sprite.h"
#include "gfx2d/widget.h"
#include "menu/window_frame.h"

#include <array>

namespace {

// Checks the window frame's geometry and its animations on one frame object owned by the fixture.
// Tests set a rectangle, a placement, a content size or a collapse mode, then call mnWinFrameApply
// to lay out the full and collapsed boxes before reading them. The step calls then animate the
// frame and answer 1 on the step that ends. The screen size is set before mnWinFrameInit, and the
// frame is deleted before the base teardown.
struct WinFrame : mnrig::MenuTest {
    MnWinFrame f{};
    void SetUp() override {
        MenuTest::SetUp();
        sysBlock().screenWidth = 480;
        sysBlock().screenHeight = 272;
        mnWinFrameInit(&f);
    }
    void TearDown() override {
        mnWinFrameDelete(&f);
        MenuTest::TearDown();
    }
    std::array<f32, 4> frameRect() const { return {f.frame[0], f.frame[1], f.frame[2], f.frame[3]}; }
    std::array<f32, 4> collapsedRect() const { return {f.collapsed[0], f.collapsed[1], f.collapsed[2], f.collapsed[3]}; }
};

TEST_F(WinFrame, InitialGeometryRoundsTheInnerHeightToRows) {
    EXPECT_EQ(f.state, 3);
    f32 in[4];
    mnWinFrameGetInnerRect(&f, 0, in);
    // A row is 22 high, and 15 * 22 = 330.
    EXPECT_EQ(in[3], 330.0f);   // 326 up to 15 rows
    EXPECT_EQ(in[2], 312.0f);
    // The border takes 21 on each side, so the smallest box is 42 by 42, here centred on the
    // origin.
    EXPECT_EQ(collapsedRect(), (std::array<f32, 4>{-21, -21, 42, 42}));
    f32 sz[2];
    const f32 r[4] = {0, 0, 100, 42 + 44.5f};
    mnWinFrameSetRect(&f, r);
    mnWinFrameGetInnerSize(&f, sz);
    // The whole part of 44.5 is already two rows, so nothing is rounded; 43.5 below is short of
    // two rows and goes up to 44.
    EXPECT_EQ(sz[1], 44.5f);   // a whole multiple keeps its fraction
    const f32 r2[4] = {0, 0, 100, 42 + 43.5f};
    mnWinFrameSetRect(&f, r2);
    mnWinFrameGetInnerSize(&f, sz);
    EXPECT_EQ(sz[1], 44.0f);
    // A request smaller than the two borders is raised to 42 each way.
    const f32 tiny[4] = {0, 0, 1, 1};
    mnWinFrameSetRect(&f, tiny);
    f32 got[4];
    mnWinFrameGetRect(&f, got);
    EXPECT_EQ(got[2], 42.0f);
    EXPECT_EQ(got[3], 42.0f);
}

TEST_F(WinFrame, PlacementFitsTheFrameAroundTheContent) {
    const f32 r[4] = {-200, -100, 400, 218};   // inner 358 x 176
    // The content of 100 by 66 needs a frame of 142 by 108 with its borders. The area's centre is
    // at 0, 9, so mode 1 starts at -71, -45. Mode 3 rests on the lower edge: -100 + 218 - 108 =
    // 10. Modes 9 and 10 keep the full width of 400.
    struct { int mode; std::array<f32, 4> frame; } cases[] = {
        {0, {-200, -100, 400, 218}},
        {1, {-71, -45, 142, 108}},      // content 100 x 66 centred
        {3, {-71, 10, 142, 108}},
        {6, {-200, -100, 142, 108}},
        {9, {-200, -100, 400, 108}},    // full width, hangs from the top
        {10, {-200, 10, 400, 108}},
    };
    for (auto c : cases) {
        mnWinFrameSetRect(&f, r);
        mnWinFrameSetPlace(&f, c.mode);
        const f32 content[2] = {100, 66};
        mnWinFrameSetContentSize(&f, content);
        mnWinFrameApply(&f);
        EXPECT_EQ(frameRect(), c.frame) << c.mode;
        EXPECT_EQ(mnWinFrameNeedsScroll(&f), 0);
    }
    // Content taller than the area stops the frame at 218 and leaves the rest to scrolling.
    const f32 tall[2] = {100, 1000};
    mnWinFrameSetContentSize(&f, tall);
    mnWinFrameApply(&f);
    EXPECT_EQ(frameRect()[3], 218.0f);   // never beyond the requested area
    EXPECT_EQ(mnWinFrameNeedsScroll(&f), 1);
}

TEST_F(WinFrame, CollapseModes) {
    const f32 r[4] = {-100, -50, 200, 108};
    mnWinFrameSetRect(&f, r);
    mnWinFrameSetPlace(&f, 0);
    // Modes 1 to 5 collapse both sides to 42, 6 to 8 only the height, 9 and 11 only the width. The
    // centre in mode 1 is -50 + 54 - 21 = -17 down, the far edge in mode 5 is -100 + 200 - 42 = 58
    // across. Mode 40 gives the same box as 11.
    struct { int mode; std::array<f32, 4> box; } cases[] = {
        {1, {-21, -17, 42, 42}},  {2, {-100, -50, 42, 42}}, {3, {-100, 16, 42, 42}}, {4, {58, -50, 42, 42}},
        {5, {58, 16, 42, 42}},    {6, {-100, -50, 200, 42}}, {7, {-100, -17, 200, 42}}, {8, {-100, 16, 200, 42}},
        {9, {-100, -50, 42, 108}}, {11, {58, -50, 42, 108}}, {40, {58, -50, 42, 108}},
    };
    for (auto c : cases) {
        mnWinFrameSetCollapseMode(&f, c.mode);
        mnWinFrameApply(&f);
        EXPECT_EQ(collapsedRect(), c.box) << c.mode;
        EXPECT_EQ(f.current[2], c.box[2]);   // a layout starts from the collapsed box
    }
    // A box set by hand keeps its position, but its size is raised to the 42 minimum.
    const f32 own[4] = {5, 6, 1, 1};
    mnWinFrameSetCollapsedRect(&f, own);
    mnWinFrameApply(&f);
    EXPECT_EQ(collapsedRect(), (std::array<f32, 4>{5, 6, 42, 42}));
}

TEST_F(WinFrame, OpenTakesTenStepsAndInstantOne) {
    const f32 r[4] = {-100, -50, 200, 100};
    mnWinFrameSetRect(&f, r);
    mnWinFrameSetPlace(&f, 0);
    mnWinFrameApply(&f);
    for (int i = 1; i <= 9; ++i) {
        ASSERT_EQ(mnWinFrameStepOpen(&f), 0) << i;
        if (i == 1) {
            EXPECT_EQ(f.state, 1);
            // The 10 extra pixels are split over both sides, 5 each, and shrink by a tenth per
            // step: -100 - 5 * 0.9 = -104.5.
            EXPECT_EQ(f.current[0], -104.5f);   // style 0 starts 10 pixels wider
            // One tenth of 255 is 25.5, cut to 25.
            EXPECT_EQ(mnWinFrameGetAlpha(&f), 25);
        }
    }
    EXPECT_EQ(mnWinFrameStepOpen(&f), 1);
    EXPECT_EQ(f.state, 2);
    // The step count is back at zero, ready for the next animation.
    EXPECT_EQ(f.step, 0);
    EXPECT_EQ(f.current[0], -100.0f);
    EXPECT_EQ(mnWinFrameGetAlpha(&f), 255);
    EXPECT_EQ(f.dim->colours[0][3], 102);
    EXPECT_TRUE(f.frameWidget->visible);
    // The fill of style 1 reaches 250 of 255 on the last step of a fade-in.
    mnWinFrameSetStyle(&f, 1);
    mnWinFrameApply(&f);
    for (int i = 0; i < 10; ++i) mnWinFrameStepExpand(&f);
    const auto* piece = static_cast<const Sprite*>(sprListGetAt(static_cast<WgtSprites*>(f.fill.list)->list, 0));
    EXPECT_EQ(piece->colours[0][3], 250);
    // Instant: the first call ends, the closed state hides the frame widget.
    mnWinFrameSetInstant(&f, 1);
    EXPECT_EQ(mnWinFrameStepClose(&f), 1);
    EXPECT_EQ(f.state, 0);
    EXPECT_FALSE(f.frameWidget->visible);
    // A null frame answers 1 like a finished animation, so a caller waiting for the end does not
    // wait forever.
    EXPECT_EQ(mnWinFrameStepOpen(nullptr), 1);
    EXPECT_EQ(mnWinFrameGetStyle(nullptr), -1);
}

}  // namespace
