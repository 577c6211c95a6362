// The set-up overlay's pad codes: directions step on the pad's repeats,
// buttons only on their press, so a held CROSS decides once.
#include "overlays/select1/select1_pad_codes.h"
#include "runtime/pad.h"

#include <gtest/gtest.h>

namespace {

void set(int pad, u32 pressed, u32 repeat) {
    PadState* s = const_cast<PadState*>(padGetState(pad));
    s->pressed = pressed;
    s->repeat = repeat;
}

TEST(S1oPadCodes, DirectionsRepeatButtonsCountOnTheirPressOnly) {
    struct Case {
        int pad;
        u32 pressed, repeat, codes;
    } cases[] = {
        {0, PAD_CROSS, 0, kS1oDecide},
        {1, PAD_TRIANGLE | PAD_SQUARE, 0, kS1oCancel | kS1oReset},
        {2, 0, PAD_CROSS | PAD_TRIANGLE, 0},        // a held button does not repeat
        {3, 0, PAD_UP | PAD_RIGHT, kS1oUp | kS1oRight},
        {7, PAD_DOWN | PAD_LEFT, 0, kS1oDown | kS1oLeft},
        {4, PAD_START | PAD_CIRCLE | PAD_L1, 0, 0},   // buttons with no code
    };
    for (const Case& c : cases) {
        set(c.pad, c.pressed, c.repeat);
        EXPECT_EQ(s1oPadCodes(c.pad), c.codes) << c.pad;
        set(c.pad, 0, 0);
        EXPECT_EQ(s1oPadCodes(c.pad), 0u) << c.pad;   // the next frame's codes, not this one's
    }
    set(0, PAD_CROSS, PAD_UP);
    EXPECT_EQ(s1oPadCodes(-1), 0u);
    EXPECT_EQ(s1oPadCodes(8), 0u);   // no ninth pad, and not pad 0's codes
    set(0, 0, 0);
}

}  // namespace
