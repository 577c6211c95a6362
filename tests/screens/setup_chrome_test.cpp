/*
 * Checks the tables and small state machines behind the setup screens' chrome: guide presets,
 * cursor steps, backdrops, title slots, header styles and the help bar. No disc or menu run is
 * involved; each test sets its inputs directly and reads the answer back through the getters.
 * Several answers depend on three globals, the game mode, the flow mode and the network session,
 * so a change made early in a test still holds for its later checks.
 */
#include "menu/button_guide.h"
#include "menu/easy_help.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/sys_utils.h"
#include "screens/setup/setup_chrome.h"
#include "screens/setup/setup_services.h"
#include "support/console_rig.h"
#include "gfx2d/layout.h"
#include "menu_screen_samples.h"
#include "overlays/select1/scene_toolkit.h"
#include "runtime/heap.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

class Chrome : public ::testing::Test {
protected:
    void SetUp() override { rig::bootConsole(0x09400000, 0x09C00000); }
    // Puts the session and both modes back while the console is still up, so that a test may leave
    // them changed, even when it stops early on an ASSERT.
    void TearDown() override {
        if (sysIsNetSession()) sysNetSessionEnd();
        flowSetMode(0, 0);
        gwbSetGameMode(0);
        rig::haltConsole();
    }
};

TEST_F(Chrome, GuidePresetPairs) {
    MnBtnGuideEntry e[6];
    // Presets run from 0 to 40. A preset without pairs gives 0, while a number outside the range,
    // such as 41 or -1, gives -1.
    const struct { int preset, count; } cases[] = {{0, 1}, {2, 2}, {5, 4}, {10, 0}, {14, 0}, {24, 0}, {15, 4}, {39, 0},
                                                   {40, 0}, {41, -1}, {-1, -1}};
    for (auto c : cases) EXPECT_EQ(mstGuidePresetPairs(c.preset, e), c.count) << c.preset;
    // Filled again because the loop above reused the same array for other presets.
    ASSERT_EQ(mstGuidePresetPairs(5, e), 4);
    EXPECT_EQ(e[2].slot, 11);
    EXPECT_EQ(e[2].msgId, 0x10016u);
    // Preset 7's third pair goes in the online flow modes; preset 19's comes only in a network session.
    EXPECT_EQ(mstGuidePresetPairs(7, e), 3);
    // Flow mode 17 stays set for preset 19 below, so its step from 2 to 3 pairs comes from the
    // session alone.
    flowSetMode(0, 17);
    EXPECT_EQ(mstGuidePresetPairs(7, e), 2);
    EXPECT_EQ(mstGuidePresetPairs(19, e), 2);
    sysNetSessionBegin(1, 0);
    EXPECT_EQ(mstGuidePresetPairs(19, e), 3);
}

TEST_F(Chrome, OnlineThePresetIsKeptButNotShown) {
    mstGuidePreset(40);
    sysNetSessionBegin(1, 0);
    mstGuidePreset(5);
    EXPECT_EQ(mstGuidePresetNow(), 5);
    // 41 lies past the last preset, so the 5 kept before must survive.
    mstGuidePreset(41);
    EXPECT_EQ(mstGuidePresetNow(), 5);
}

TEST_F(Chrome, CursorStepsAndWraps) {
    // 0x20 and 0x80 step up, 0x10 and 0x40 step down, and other bits leave the value alone. Over 0
    // to 3 the ends wrap (0x80 takes 3 to 0), but over the two values 0 and 1 they do not: 0x80
    // leaves 1 at 1.
    const struct { u32 bits; int value, min, max, want; } cases[] = {
        {0x80, 3, 0, 3, 0}, {0x20, 1, 0, 3, 2}, {0x40, 0, 0, 3, 3}, {0x10, 2, 0, 3, 1},
        {0x80, 1, 0, 1, 1}, {0x40, 0, 0, 1, 0}, {0x01, 2, 0, 3, 2}, {0x20, 0, 0, 1, 1},
    };
    for (auto c : cases) EXPECT_EQ(mstCursorStep(c.bits, c.value, c.min, c.max), c.want) << c.bits << " " << c.value;
}

TEST_F(Chrome, BackgroundsTitlesAndHeaderStyles) {
    // Kind 3 is stored as kind 2, so the getter does not give back the number that was set.
    mstBackSet(3);
    EXPECT_EQ(mstBackKind(), 2);
    EXPECT_EQ(mstBackPicId(), 20594);
    mstBackSet(10);
    EXPECT_EQ(mstBackPicId(), 20301);
    mstBackClear();
    EXPECT_EQ(mstBackPicId(), 0);
    // The sprite kinds: the picture under a tint, or one gradient; a clear
    // takes them away and a new kind replaces the old one.
    const struct { int kind, sprites; } kinds[] = {{6, 2}, {9, 2}, {10, 2}, {11, 1}, {1, 0}, {5, 0}};
    // Nothing is cleared between kinds, so a sprite left over from the previous one would show in
    // the count.
    for (auto k : kinds) {
        mstBackSet(k.kind);
        EXPECT_EQ(mstBackKind(), k.kind);
        EXPECT_EQ(mstBackSpriteCount(), k.sprites) << k.kind;
    }
    mstBackSet(11);
    mstBackSet(6);
    EXPECT_EQ(mstBackSpriteCount(), 2);
    mstBackSet(12);
    EXPECT_EQ(mstBackKind(), 6) << "no kind 12";
    mstBackClear();
    EXPECT_EQ(mstBackKind(), 0);
    EXPECT_EQ(mstBackSpriteCount(), 0);
    EXPECT_EQ(mstBackPartCount(), 0) << "no layout, no part";
    EXPECT_EQ(mstTitleTexSlot(0), 282);
    EXPECT_EQ(mstTitleTexSlot(3), 288);
    EXPECT_EQ(mstTitleTexSlot(4), -1);
    // The style hangs on both modes: game mode 14 gives 6 in flow 4 but 8 in flow 7.
    const struct { u8 mode; s32 flow; int style; } cases[] = {{0, 4, 6}, {0, 9, 0}, {1, 7, 4}, {2, 4, 6}, {4, 7, 3},
                                                             {13, 8, 3}, {14, 4, 6}, {14, 7, 8}, {7, 5, 0}, {16, 4, 6}};
    for (auto c : cases) {
        gwbSetGameMode(c.mode);
        flowSetMode(0, c.flow);
        EXPECT_EQ(mstHeaderStyle(), c.style) << int(c.mode) << "/" << c.flow;
    }
    // The modes are still 16 and 4 from the last case, which gave 6; the session alone turns that
    // into 5.
    sysNetSessionBegin(1, 0);
    EXPECT_EQ(mstHeaderStyle(), 5);
    gwbSetGameMode(2);
    EXPECT_EQ(mstIsBlockBMode(), 1);
    gwbSetGameMode(13);
    EXPECT_EQ(mstIsBlockBMode(), 0);
}

}  // namespace

namespace {

// The layout kinds take their part of the background layout once it is
// loaded: part 1 for the transition backdrop, part 2 for kinds 4 and 7; a
// second set of the same kind still holds one part.
TEST_F(Chrome, LayoutBackgroundsHoldOnePartOfTheirLayout) {
    lytResetLists();
    const auto bytes = lytw::oneLayout("layout\nscene 0 0 0\nscene 0 0 200\nquad 0 -240 -136 480 272 0 0 4096 4096\n"
                                       "anim 0 0:1\nanim 1 1:1\nanim 2 1:1\nend\n");
    void* block = memAllocAny(u32(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    ASSERT_NE(lytRegister(66680, block, u32(bytes.size()), memGetCurrentHeap()), nullptr);
    // Counts are compared with this starting value, so objects that already exist do not matter.
    const int before = s1oObjCount();
    for (int kind : {2, 3, 4, 7}) {
        mstBackSet(kind);
        EXPECT_EQ(mstBackPartCount(), 1) << kind;
        EXPECT_EQ(s1oObjCount(), before + 1) << kind;
    }
    // The loop ended on kind 7, so the first call changes the kind and the second repeats it.
    mstBackSet(2);
    mstBackSet(2);
    EXPECT_EQ(s1oObjCount(), before + 1);
    mstBackSet(8);
    EXPECT_EQ(mstBackPartCount(), 0) << "layout 66712 is not loaded";
    EXPECT_EQ(s1oObjCount(), before);
    mstBackClear();
    lytResetLists();
}

}  // namespace

namespace {

// Help kinds: 1 shows the bar, 0 and 2 take its text and leave it shown.
TEST_F(Chrome, HelpKindsShowAndEmptyTheBar) {
    // Hidden first, so that only kind 1 can have made the bar visible.
    mnEasyHelpSetShown(0);
    mstHelpSet(1);
    EXPECT_EQ(mnEasyHelpIsVisible(), 1);
    for (u32 kind : {0u, 2u}) {
        mstHelpSet(kind);
        EXPECT_EQ(mnEasyHelpIsVisible(), 1) << kind;
    }
    mnEasyHelpSetShown(0);
}

}  // namespace
