// Layout fade: the default four-frame opacities in and out, cancel, and the
// status icon's looks by state.
#include "menu_rig.h"

#include "gfx2d/layout.h"
#include "menu/layout_fade.h"
#include "menu/status_icon.h"

#include <vector>

namespace {

struct LayoutFade : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        mnFadeForget();
        mnStatIconForget();
    }
};

TEST_F(LayoutFade, FourFramesInAndOut) {
    // A null instance: the layout calls are ignored and the steps are the same.
    const int in[] = {0, 63, 126, 189, 252, 255};
    for (int want : in) {
        EXPECT_EQ(mnFadeInStep(nullptr), 0);
        EXPECT_EQ(mnFadeState().opacity, want);
    }
    EXPECT_EQ(mnFadeInStep(nullptr), 1);
    EXPECT_EQ(mnFadeOutStep(), 1);   // no instance stored: only a reset
    EXPECT_EQ(mnFadeState().step, 0);
}

TEST_F(LayoutFade, OutAfterInAndCancel) {
    lytResetLists();
    // Any non-null instance pointer is enough for the state machine; the layout calls ignore
    // what they cannot use, so a zeroed instance of no layout stands in.
    LayoutInst inst{};
    while (mnFadeInStep(&inst) == 0) {}
    const int out[] = {192, 129, 66, 3, 0};
    for (int want : out) {
        EXPECT_EQ(mnFadeOutStep(), 0);
        EXPECT_EQ(mnFadeState().opacity, want);
    }
    EXPECT_EQ(inst.visible, 0);
    EXPECT_EQ(mnFadeOutStep(), 1);
    EXPECT_EQ(mnFadeState().frames, 4);
    mnFadeInStep(&inst);
    mnFadeInStep(&inst);
    mnFadeCancel();
    EXPECT_EQ(inst.visible, 0);
    mnFadeInStep(&inst);
    EXPECT_EQ(mnFadeState().opacity, 0);   // afresh
    EXPECT_EQ(mnFadeState().step, 1);
    mnFadeCancel();
}

TEST_F(LayoutFade, StatusIconLooksByState) {
    struct { int state, anim; } cases[] = {{0, 3}, {1, 2}, {2, 1}, {3, 0}, {7, 0}, {-1, 0}};
    for (auto c : cases) EXPECT_EQ(mnStatIconAnim(c.state), c.anim) << c.state;
    EXPECT_EQ(mnStatIconCreate(0), nullptr);   // no layout held
    mnStatIconLoad();                          // not loaded: nothing to hold
    EXPECT_EQ(mnStatIconCreate(0), nullptr);
}

}  // namespace
