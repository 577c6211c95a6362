#include "menu/button_guide.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/sys_utils.h"
#include "screens/setup/setup_chrome.h"
#include "screens/setup/setup_services.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

namespace {

class Chrome : public ::testing::Test {
protected:
    void SetUp() override { rig::bootConsole(0x09400000, 0x09C00000); }
    void TearDown() override {
        if (sysIsNetSession()) sysNetSessionEnd();
        flowSetMode(0, 0);
        gwbSetGameMode(0);
        rig::haltConsole();
    }
};

TEST_F(Chrome, GuidePresetPairs) {
    MnBtnGuideEntry e[6];
    const struct { int preset, count; } cases[] = {{0, 1}, {2, 2}, {5, 4}, {10, 0}, {14, 0}, {24, 0}, {15, 4}, {39, 0},
                                                   {40, 0}, {41, -1}, {-1, -1}};
    for (auto c : cases) EXPECT_EQ(mstGuidePresetPairs(c.preset, e), c.count) << c.preset;
    ASSERT_EQ(mstGuidePresetPairs(5, e), 4);
    EXPECT_EQ(e[2].slot, 11);
    EXPECT_EQ(e[2].msgId, 0x10016u);
    // Preset 7's third pair goes in the online flow modes; preset 19's comes only in a network session.
    EXPECT_EQ(mstGuidePresetPairs(7, e), 3);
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
    mstGuidePreset(41);
    EXPECT_EQ(mstGuidePresetNow(), 5);
}

TEST_F(Chrome, CursorStepsAndWraps) {
    const struct { u32 bits; int value, min, max, want; } cases[] = {
        {0x80, 3, 0, 3, 0}, {0x20, 1, 0, 3, 2}, {0x40, 0, 0, 3, 3}, {0x10, 2, 0, 3, 1},
        {0x80, 1, 0, 1, 1}, {0x40, 0, 0, 1, 0}, {0x01, 2, 0, 3, 2}, {0x20, 0, 0, 1, 1},
    };
    for (auto c : cases) EXPECT_EQ(mstCursorStep(c.bits, c.value, c.min, c.max), c.want) << c.bits << " " << c.value;
}

TEST_F(Chrome, BackgroundsTitlesAndHeaderStyles) {
    mstBackSet(3);
    EXPECT_EQ(mstBackKind(), 2);
    EXPECT_EQ(mstBackPicId(), 20594);
    mstBackSet(10);
    EXPECT_EQ(mstBackPicId(), 20301);
    mstBackClear();
    EXPECT_EQ(mstBackPicId(), 0);
    EXPECT_EQ(mstTitleTexSlot(0), 282);
    EXPECT_EQ(mstTitleTexSlot(3), 288);
    EXPECT_EQ(mstTitleTexSlot(4), -1);
    const struct { u8 mode; s32 flow; int style; } cases[] = {{0, 4, 6}, {0, 9, 0}, {1, 7, 4}, {2, 4, 6}, {4, 7, 3},
                                                             {13, 8, 3}, {14, 4, 6}, {14, 7, 8}, {7, 5, 0}, {16, 4, 6}};
    for (auto c : cases) {
        gwbSetGameMode(c.mode);
        flowSetMode(0, c.flow);
        EXPECT_EQ(mstHeaderStyle(), c.style) << int(c.mode) << "/" << c.flow;
    }
    sysNetSessionBegin(1, 0);
    EXPECT_EQ(mstHeaderStyle(), 5);
    gwbSetGameMode(2);
    EXPECT_EQ(mstIsBlockBMode(), 1);
    gwbSetGameMode(13);
    EXPECT_EQ(mstIsBlockBMode(), 0);
}

}  // namespace
