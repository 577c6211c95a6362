// The replay panel: its bar over the 300-frame ring, the lights that follow
// the held buttons, the START freeze, and a panel without its layout.
#include "menu_rig.h"

#include "gfx2d/layout.h"
#include "gfx2d/sprite.h"
#include "layout_writer.h"
#include "menu/replay_panel.h"
#include "runtime/heap.h"
#include "runtime/pad.h"

#include <cstring>
#include <string>

namespace {

// Drives the replay panel directly, without its screen: setup empties the layout lists, a test may
// register a small synthetic layout, and each simulated frame sets the pad, derives its state and
// steps the panel once. The tests then read the panel's flags, its mask of lit buttons and its
// animation frames.
struct ReplayPanel : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        lytResetLists();
    }
    void TearDown() override {
        // Runs after every test, so freeing must also cope with a panel never created or already
        // freed.
        mnReplayPanelFree();
        MenuTest::TearDown();
    }
    static void layout() {
        std::string text = "layout\nscene 0 0 10\nanchor 0 -100 90 10 10\nanchor 1 20 100 10 10\n";
        for (int i = 0; i < kMnReplayInstances; ++i) text += "anim 0 0:1 0:1 0:1\n";
        std::string err;
        const auto files = lytw::layoutsFromText(text + "end\n", &err);
        ASSERT_EQ(files.size(), 1u) << err;
        // The bytes are copied to the heap because the vector dies on return while the registered
        // layout is still needed.
        void* block = memAllocAny(u32(files[0].size()));
        std::memcpy(block, files[0].data(), files[0].size());
        ASSERT_NE(lytRegister(kMnReplayLayout, block, u32(files[0].size()), memGetCurrentHeap()), nullptr);
    }
    static void hold(u32 buttons) {
        // Each call replaces the whole button state, so a button missing from the mask counts as
        // released.
        auto* st = const_cast<PadState*>(padGetState(0));
        st->buttons = u16(~buttons);   // active low
        padDerive(0);
        mnReplayPanelStep(0);
    }
};

TEST_F(ReplayPanel, BarOverTheRing) {
    // The share counts both ends and wraps at 300: first 299 to frame 0 is two frames, so 120 * 2
    // / 300 = 0.8.
    struct { u16 frame, first; f32 share; } cases[] = {
        {40, 40, 1.0f / 300}, {39, 40, 1.0f}, {0, 299, 2.0f / 300}, {149, 0, 0.5f}};
    for (auto c : cases) EXPECT_FLOAT_EQ(mnReplayBarWidth(c.frame, c.first, 60.0f), 120.0f * c.share) << c.frame;
}

TEST_F(ReplayPanel, LightsFollowTheButtonsAndStartFreezes) {
    layout();
    mnReplayPanelCreate();
    const MnReplayPanel& p = mnReplayPanel();
    ASSERT_TRUE(p.flags & 2);
    // The distance between the two anchors' x values, 20 - (-100).
    EXPECT_FLOAT_EQ(p.unit, 120.0f);
    EXPECT_FLOAT_EQ(p.height, 10.0f);
    mnReplayPanelShow(1);
    hold(PAD_L1);
    EXPECT_EQ(p.lit & (1u << 4 | 1u << 12), 1u << 4 | 1u << 12);
    hold(PAD_TRIANGLE);
    EXPECT_EQ(p.lit & (1u << 4), 0u);
    EXPECT_FALSE(p.flags & 4);
    EXPECT_TRUE(p.lit & (1u << 3));   // paused
    hold(PAD_CIRCLE);
    EXPECT_TRUE(p.lit & 1u);
    EXPECT_FALSE(p.flags & 4);   // the ring stands at its last frame: playing stops there
    const int frame = lytGetFrameIndex(p.inst[0]);
    hold(PAD_CIRCLE | PAD_START);   // frozen: the lights stay, the mask follows
    hold(PAD_CIRCLE | PAD_START | PAD_R1);
    EXPECT_TRUE(p.lit & (1u << 5));
    // R1 has its bit in the mask, yet its animation has not left frame 0.
    EXPECT_EQ(lytGetFrameIndex(p.inst[5]), 0);
    EXPECT_EQ(lytGetFrameIndex(p.inst[0]), frame);
}

TEST_F(ReplayPanel, WithoutItsLayoutEveryCallIsHarmless) {
    mnReplayPanelCreate();
    EXPECT_FALSE(mnReplayPanel().flags & 2);
    mnReplayPanelShow(1);
    mnReplayPanelStep(0);
    mnReplayPanelGuide(0);
    mnReplayPanelFree();
    EXPECT_FALSE(mnReplayPanel().flags & 1);
}

}  // namespace
