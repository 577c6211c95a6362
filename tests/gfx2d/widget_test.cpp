// The widget tree: dirty propagation, drawing in child order, and the frame
// and scroll-bar widgets drawn from the frame texture.
#include "g2d_rig.h"

#include "gfx2d/sprite.h"
#include "gfx2d/tex_create.h"
#include "gfx2d/widget.h"

#include <vector>

namespace {

using g2d::near;

constexpr u8 kRed[4] = {255, 0, 0, 255}, kGreen[4] = {0, 255, 0, 255};

struct Widgets : g2d::Rig {
    Widget* root = nullptr;
    void SetUp() override {
        Rig::SetUp();
        wgtSysInit();
        root = wgtNewRoot();
        wgtSetVisible(root, 1);
    }
    void TearDown() override {
        wgtFreeRoot(root);
        Rig::TearDown();
    }
    // A visible flat sprite list under `parent` with one square of `colour`.
    static Widget* square(Widget* parent, f32 x, f32 y, const u8* colour) {
        Widget* w = wgtNewSprites(parent);
        wgtSpritesSetKind(w, SPR_FLAT);
        const f32 r[4] = {x, y, 0, 0};
        wgtSetRect(w, r, nullptr);
        Sprite* s = wgtSpritesAdd(w);
        const f32 rect[4] = {0, 0, 20, 20};
        sprSetRect(s, rect);
        sprSetColor(s, colour);
        wgtSetVisible(w, 1);
        return w;
    }
};

TEST_F(Widgets, DirtyBitsFlowDownAndChildrenDrawInTheirOrder) {
    Widget* group = wgtNewGroup(root);
    const f32 gr[4] = {-50, -20, 0, 0};
    wgtSetRect(group, gr, nullptr);
    wgtSetDepth(group, 100);
    Widget* under = square(group, 0, 0, kRed);
    Widget* over = square(group, 10, 0, kGreen);   // later child: drawn over the first
    u32 shown = frame();
    EXPECT_TRUE(near(atCentred(shown, -45, -15), 0, 0, 0)) << "the group is still hidden";
    wgtSetVisible(group, 1);
    shown = frame();
    EXPECT_TRUE(near(atCentred(shown, -45, -15), 255, 0, 0));
    EXPECT_TRUE(near(atCentred(shown, -35, -15), 0, 255, 0)) << "overlap shows the later child";
    EXPECT_EQ(under->dirty, 0);
    // Moving the group moves its children on the next update.
    const f32 moved[4] = {30, 40, 0, 0};
    wgtSetRect(group, moved, nullptr);
    EXPECT_EQ(wgtSetRect(group, moved, nullptr), 0);   // unchanged
    rqRunFrameNodes();
    f32 o[4];
    sprListGetOrigin(static_cast<WgtSprites*>(over)->list, o);
    EXPECT_EQ(o[0], 40.0f);
    EXPECT_EQ(o[1], 40.0f);
    EXPECT_EQ(o[2], 100.0f);
    EXPECT_EQ(over->dirty, 0);
    // A leaf straight under the root is updated but never drawn.
    Widget* stray = square(root, 100, 60, kRed);
    shown = frame();
    EXPECT_TRUE(near(atCentred(shown, 105, 65), 0, 0, 0));
    EXPECT_EQ(stray->dirty, 0);
    const f32 neg[4] = {0, 0, -5, 3};
    wgtSetRect(stray, neg, nullptr);
    EXPECT_EQ(stray->rect[2], 0.0f);
}

TEST_F(Widgets, FramesAndScrollBarsInTheirStyles) {
    // The frame texture: the style-1 corner image red with its inner texel
    // blue, the scroll track yellow and the thumb cyan.
    std::vector<u32> px(128 * 128, 0xff808080u);
    auto set = [&](int u0, int u1, int v0, int v1, u32 c) {
        for (int v = v0; v <= v1; ++v)
            for (int u = u0; u <= u1; ++u) px[size_t(v * 128 + u)] = c;
    };
    set(47, 55, 1, 9, 0xff0000ffu);
    set(53, 57, 7, 11, 0xffff0000u);   // wide enough for filtered sampling
    set(1, 9, 73, 77, 0xff00ffffu);
    set(11, 19, 73, 77, 0xffffff00u);
    set(21, 29, 73, 77, 0xff000000u);
    const TxhRect r{0, 0, 128, 128};
    txhCreateFromPixels(20047, 4, &r, px.data(), nullptr);
    wgtSetFrameTexture(20047);

    Widget* frame = wgtNewFrame(root);
    wgtFrameSetStyle(frame, 1);
    const f32 fr[4] = {-100, -60, 200, 120};
    wgtSetRect(frame, fr, nullptr);
    wgtSetDepth(frame, 100);
    wgtSetVisible(frame, 1);
    Widget* bar = wgtNewScrollBar(frame);
    wgtScrollBarSetStyle(bar, 1);
    const f32 br[4] = {180, 10, 0, 0};
    wgtSetRect(bar, br, nullptr);
    f32 track[2] = {0, 100}, thumb[2] = {0, 30};
    EXPECT_EQ(wgtScrollBarSetSize(bar, 0, track), 100.0f);
    EXPECT_EQ(track[0], 16.0f);   // raised to the style's minimum
    wgtScrollBarSetSize(bar, 1, thumb);
    wgtScrollBarSetPos(bar, 0.5f);
    wgtSetVisible(bar, 1);
    u32 shown = Rig::frame();
    EXPECT_TRUE(near(atCentred(shown, -97, -57), 255, 0, 0)) << "corner";
    EXPECT_TRUE(near(atCentred(shown, 0, -57), 255, 0, 0)) << "top edge";
    EXPECT_TRUE(near(atCentred(shown, 0, 0), 0, 0, 255)) << "centre";
    EXPECT_TRUE(near(atCentred(shown, 84, -48), 255, 255, 0)) << "track";
    // Track middle 92, thumb 30: the thumb starts 4 + 0.5 x 62 = 35 pixels down.
    EXPECT_TRUE(near(atCentred(shown, 84, -50 + 36), 0, 255, 255)) << "thumb top";
    EXPECT_TRUE(near(atCentred(shown, 84, -50 + 33), 255, 255, 0)) << "track above the thumb";

    // Scroll-bar setters keep to their ranges; a long thumb is cut to the middle.
    auto* sb = static_cast<WgtScrollBar*>(bar);
    wgtScrollBarSetPos(bar, 1.5f);
    EXPECT_EQ(sb->pos, 1.0f);
    wgtScrollBarSetStyle(bar, 2);
    EXPECT_EQ(sb->style, 1);
    f32 longThumb[2] = {8, 500};
    wgtScrollBarSetSize(bar, 1, longThumb);
    wgtScrollBarSetPos(bar, 0);
    rqRunFrameNodes();
    EXPECT_EQ(sb->bars[1].size[1], 92.0f);
    EXPECT_EQ(sb->bars[1].screen[0].y, sb->bars[0].screen[0].y + 4 * 16);

    // Style 0 with 40 x 30: no inner width or height, the four corners alone.
    wgtFrameSetStyle(frame, 0);
    const f32 small[4] = {-100, -60, 40, 30};
    wgtSetRect(frame, small, nullptr);
    rqRunFrameNodes();
    auto* f = static_cast<WgtFrame*>(frame);
    EXPECT_EQ(f->pieceCount, 4);
    for (int p = 4; p < 9; ++p) EXPECT_EQ(f->inUse[p], 0) << p;
    wgtSetVisible(frame, 0);
    shown = Rig::frame();
    EXPECT_TRUE(near(atCentred(shown, -97, -57), 0, 0, 0)) << "hidden with its children";
}

// The frame texture freed: frames draw nothing and tell it once; made again
// under its id, it is drawn again.
TEST_F(Widgets, AFreedFrameTextureIsNotDrawnUntilMadeAgain) {
    const TxhRect r{0, 0, 128, 128};
    const std::vector<u32> red(128 * 128, 0xff0000ffu), blue(128 * 128, 0xffff0000u);
    ASSERT_NE(txhCreateFromPixels(20047, 4, &r, red.data(), nullptr), nullptr);
    wgtSetFrameTexture(20047);
    Widget* frame = wgtNewFrame(root);
    const f32 fr[4] = {-100, -60, 200, 120};
    wgtSetRect(frame, fr, nullptr);
    wgtSetDepth(frame, 100);
    wgtSetVisible(frame, 1);
    EXPECT_TRUE(near(atCentred(Rig::frame(), 0, 0), 255, 0, 0));
    logCapture(true);
    logClearCaptured();
    EXPECT_EQ(txhReleaseById(20047), 1);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(near(atCentred(Rig::frame(), 0, 0), 0, 0, 0)) << i;
    EXPECT_EQ(g2d::logLinesWith("widget frame texture 20047: its texture was freed, not drawn"), 1);
    ASSERT_NE(txhCreateFromPixels(20047, 4, &r, blue.data(), nullptr), nullptr);
    EXPECT_TRUE(near(atCentred(Rig::frame(), 0, 0), 0, 0, 255));
    EXPECT_EQ(g2d::logLinesWith("its texture was freed"), 1);
    logCapture(false);
}

}  // namespace
