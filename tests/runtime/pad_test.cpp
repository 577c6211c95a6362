/*
 * Checks how raw pad data becomes held, pressed, released, repeat and analog values, and how the
 * pad driver starts and stops. The derive tests bypass the driver: they write pad 0's raw fields
 * through a const_cast and call padDerive once per simulated frame. Each result depends on the
 * frames before it, so the order and number of calls matter. The last test goes through padInit,
 * padFrame and padShutdown instead.
 */
#include "runtime/pad.h"
#include "runtime/platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Feeds pad 0's derived state straight from blocks, as padReadSlot would leave it.
struct PadDerive : ::testing::Test {
    // Zeroing the whole state drops the held history, so a button in the first frame counts as
    // newly pressed. The raw button word is active low: 0xffff means nothing is held.
    void SetUp() override {
        padInit();
        padSetRepeatPreset(1);
        PadState* p = const_cast<PadState*>(padGetState(0));
        std::memset(p, 0, sizeof *p);
        p->status = 0;
        p->buttons = 0xffff;
        p->leftX = p->leftY = p->rightX = p->rightY = 128;
    }
    static PadState* st() { return const_cast<PadState*>(padGetState(0)); }
    static void frame(u16 held, u8 lx = 128, u8 ly = 128) {
        st()->buttons = u16(~held);
        st()->leftX = lx;
        st()->leftY = ly;
        padDerive(0);
    }
};

TEST_F(PadDerive, RepeatPresetOneTiming) {
    std::vector<int> repeatFrames;
    for (int f = 0; f < 30; ++f) {
        frame(PAD_CROSS);
        if (padGetRepeat(0) & PAD_CROSS) repeatFrames.push_back(f);
        EXPECT_EQ(padGetHeld(0), u32(PAD_CROSS));
        EXPECT_EQ(padGetPressed(0), f == 0 ? u32(PAD_CROSS) : 0u);
    }
    EXPECT_EQ(repeatFrames, (std::vector<int>{0, 16, 20, 24, 28}));
    frame(0);
    EXPECT_EQ(padGetReleased(0), u32(PAD_CROSS));
    EXPECT_EQ(padGetRepeat(0), 0u);
}

// The expected frames fit repeats on multiples of the interval that lie past the delay, not on
// delay plus interval: delay 3 with interval 5 repeats first at frame 5, not 8.
TEST_F(PadDerive, RepeatPresetsTable) {
    struct { int preset; std::vector<int> frames; } cases[] = {
        {0, {0, 2, 3, 4, 5, 6, 7, 8, 9}},  // delay 1, interval 1
        {2, {0, 15, 16, 17}},              // delay 14, interval 1 (first frames)
        {3, {0, 4, 8}},                    // delay 0, interval 4
        {5, {0, 5}},                       // delay 3, interval 5
    };
    for (auto& c : cases) {
        padSetRepeatPreset(c.preset);
        // Lets go of PAD_UP, still held from the previous case, so that frame 0 is a new press.
        frame(0);
        std::vector<int> got;
        int last = c.frames.back();
        for (int f = 0; f <= last; ++f) {
            frame(PAD_UP);
            if (padGetRepeat(0)) got.push_back(f);
        }
        EXPECT_EQ(got, std::vector<int>(c.frames.begin(), c.frames.end())) << c.preset;

    }
}

// CROSS alone would repeat at frame 16, six frames on. Adding CIRCLE restarts the shared count, so
// both stay quiet for 15 frames and then repeat together.
TEST_F(PadDerive, SecondButtonRestartsRepeat) {
    for (int f = 0; f < 10; ++f) frame(PAD_CROSS);
    frame(PAD_CROSS | PAD_CIRCLE);
    EXPECT_EQ(padGetRepeat(0), u32(PAD_CIRCLE));
    EXPECT_EQ(padGetPressed(0), u32(PAD_CIRCLE));
    for (int f = 1; f < 16; ++f) {
        frame(PAD_CROSS | PAD_CIRCLE);
        EXPECT_EQ(padGetRepeat(0), 0u) << f;
    }
    frame(PAD_CROSS | PAD_CIRCLE);
    EXPECT_EQ(padGetRepeat(0), u32(PAD_CROSS | PAD_CIRCLE));
}

// An offset of 64 is still dead and 65 counts. The values fit twice the position less 255: 2 * 193
// - 255 = 131 to the right, 255 - 2 * 63 = 129 to the left.
TEST_F(PadDerive, StickDeadZoneAndDirections) {
    struct { u8 lx, ly; u32 ext; int idx; u8 value; } cases[] = {
        {128 + 64, 128, 0, 17, 0},
        {128 + 65, 128, PAD_LS_RIGHT, 17, 131},
        {128 - 65, 128, PAD_LS_LEFT, 16, 129},
        {128 - 64, 128, 0, 16, 0},
        {128, 255, PAD_LS_DOWN, 19, 255},
        {128, 0, PAD_LS_UP, 18, 255},
    };
    for (auto c : cases) {
        frame(0, c.lx, c.ly);
        EXPECT_EQ(padGetExtHeld(0), c.ext) << int(c.lx) << "," << int(c.ly);
        EXPECT_EQ(padGetAnalog(0, c.idx), c.value);
        EXPECT_EQ(padTestExtHeld(0, c.idx), c.ext ? 1 : 0);
    }
    // A stick push restarts the repeat counter like a button.
    frame(0, 255, 128);
    frame(0, 255, 128);
    EXPECT_EQ(padGetExtRepeat(0), 0u);
    EXPECT_EQ(padGetExtPressed(0), 0u);
}

TEST_F(PadDerive, AnalogPressureBytes) {
    st()->pressure[6] = 200;  // CROSS
    frame(PAD_CROSS | PAD_START);
    EXPECT_EQ(padGetAnalog(0, 14), 200);
    EXPECT_EQ(padGetAnalog(0, 3), 255);   // START has no pressure: 255 when held
    EXPECT_EQ(padGetAnalog(0, 13), 0);
    EXPECT_EQ(padAllHeld(0, PAD_CROSS | PAD_START), 1);
    EXPECT_EQ(padAllHeld(0, PAD_CROSS | PAD_CIRCLE), 0);
    // Status 255 empties the derived values even though the raw buttons and pressure are still
    // set.
    st()->status = 255;
    padDerive(0);
    EXPECT_EQ(padGetHeld(0), 0u);
    EXPECT_EQ(padGetAnalog(0, 14), 0);
}

TEST(PadDriver, FirstFrameConfiguresSecondReads) {
    pltResetForTest();
    padShutdown();
    padInit();
    padFrame();
    EXPECT_EQ(padGetState(0)->status, 255);   // configuration pass
    EXPECT_EQ(padGetConnectedMask(), 1);
    padFrame();
    EXPECT_EQ(padGetState(0)->status, 0);
    for (int pad = 1; pad < 8; ++pad) {
        EXPECT_EQ(padGetState(pad)->status, 255) << pad;
        EXPECT_EQ(padGetHeld(pad), 0u);
    }
    EXPECT_EQ(padGetConnectedMask(), 1);
    padShutdown();
    EXPECT_EQ(padGetConnectedMask(), 0);
    padFrame();
    EXPECT_EQ(padGetState(0)->status, 255);   // no slot enabled
}

}  // namespace
