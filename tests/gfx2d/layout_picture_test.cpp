// The sample menu layout drawn through the render queue, probed at known pixels.
#include "g2d_rig.h"

#include "gfx2d/layout.h"
#include "gfx2d/tex_create.h"
#include "layout_samples.h"
#include "runtime/heap.h"

#include <cstring>
#include <vector>

namespace {

using g2d::near;

struct LayoutPictures : g2d::Rig {
    LayoutInst* inst = nullptr;
    void SetUp() override {
        Rig::SetUp();
        lytResetLists();
        // The menu layout's two textures in plain colours: mn_parts red, title_back white.
        const TxhRect r{0, 0, 16, 16};
        const std::vector<u32> red(256, 0xff0000ffu), white(256, 0xffffffffu);
        txhCreateFromPixels(20047, 4, &r, red.data(), nullptr);
        txhCreateFromPixels(21010, 4, &r, white.data(), nullptr);
        txhAddName(21010, "title_back");
        const auto bytes = lytw::sampleMenuLayout();
        void* block = memAllocAny(u32(bytes.size()));
        memcpy(block, bytes.data(), bytes.size());
        LayoutRes* l = lytRegister(lytw::kSampleMenuLayout, block, u32(bytes.size()), memGetCurrentHeap());
        ASSERT_NE(l, nullptr);
        inst = lytNewInst(l);
        lytSetVisible(inst, 1);
    }
    void TearDown() override {
        lytUnload(lytw::kSampleMenuLayout);
        Rig::TearDown();
    }
};

TEST_F(LayoutPictures, TheMenuScreenShowsItsPanelAndInset) {
    u32 shown = frame();
    EXPECT_TRUE(near(atCentred(shown, -155, -95), 255, 255, 255)) << "panel";
    EXPECT_TRUE(near(atCentred(shown, 0, 0), 80, 0, 0, 24)) << "red inset tinted (40, 80, 128)";
    EXPECT_TRUE(near(atCentred(shown, 200, 0), 0, 0, 0)) << "outside";
    // Moved, tinted through colour mode 1 and half opaque: the panel follows.
    const f32 p[4] = {40, 0, 0, 0};
    lytSetPos(inst, p);
    const u8 green[4] = {0, 255, 0, 255};
    lytSetColor(inst, green);
    lytSetColorMode(inst, 1);
    shown = frame();
    EXPECT_TRUE(near(atCentred(shown, 195, 0), 0, 255, 0, 24)) << "white panel times green, moved right";
    EXPECT_TRUE(near(atCentred(shown, -155, -95), 0, 0, 0)) << "left of the moved panel";
    EXPECT_TRUE(near(atCentred(shown, 40, 0), 0, 0, 0, 24)) << "red inset times green";
    // Colour mode 0 again at opacity 0: drawn with alpha 0, which the alpha test drops.
    lytSetColorMode(inst, 0);
    lytSetOpacity(inst, 0);
    shown = frame();
    EXPECT_TRUE(near(atCentred(shown, 195, 0), 0, 0, 0)) << "transparent";
}

TEST_F(LayoutPictures, TheAnimationShowsThreeFrames) {
    lytSetPlayState(inst, 2);
    // Frames last 4 ticks: frame 0, then 1 from the fifth update, then 0 again.
    const int probe[3][2] = {{0, 0}, {6, 1}, {11, 2}};
    int done = 0;
    for (const auto& pr : probe) {
        u32 shown = 0;
        for (; done <= pr[0]; ++done) shown = frame();
        EXPECT_EQ(lytGetFrameIndex(inst), pr[1]);
        const bool second = pr[1] == 1;
        EXPECT_TRUE(second ? near(atCentred(shown, 0, 0), 255, 0, 0, 24) : near(atCentred(shown, 0, 0), 80, 0, 0, 24))
            << "frame " << pr[1];
    }
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(lytGetFrameIndex(inst), 2);   // end mode 1 stops on the last frame
    EXPECT_EQ(lytGetPlayState(inst), 0);
}

// A texture freed under the layout: its parts are not drawn and the loss is
// told once; a new texture under the same id waits for a rebind.
TEST_F(LayoutPictures, AFreedTextureLeavesItsPartsUndrawnUntilARebind) {
    logCapture(true);
    logClearCaptured();
    EXPECT_EQ(txhReleaseById(21010), 1);
    const std::vector<u32> green(256, 0xff00ff00u);
    const TxhRect r{0, 0, 16, 16};
    ASSERT_NE(txhCreateFromPixels(21010, 4, &r, green.data(), nullptr), nullptr);
    for (int i = 0; i < 2; ++i) {
        const u32 shown = frame();
        EXPECT_TRUE(near(atCentred(shown, -155, -95), 0, 0, 0)) << "panel, frame " << i;
        EXPECT_TRUE(near(atCentred(shown, 0, 0), 80, 0, 0, 24)) << "the inset's texture lives";
    }
    EXPECT_EQ(g2d::logLinesWith("its texture was freed, not drawn"), 1);
    EXPECT_EQ(g2d::logLinesWith("layout 00010f31: texture slot"), 1);
    lytRebindTextures(lytFind(lytw::kSampleMenuLayout));
    EXPECT_TRUE(near(atCentred(frame(), -155, -95), 0, 255, 0)) << "bound again by name";
    logCapture(false);
}

}  // namespace
