// The set-up row list the settings screens step: rows, values, wrap, skip,
// cancel and decide on the set-up pad's codes.
#include "menu_rig.h"

#include "runtime/pad.h"
#include "screens/setup/value_list.h"

#include <cstring>

namespace {

struct ValueList : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        padInit();
        padSetRepeatPreset(1);
        auto* p = const_cast<PadState*>(padGetState(0));
        std::memset(p, 0, sizeof *p);
        p->buttons = 0xffff;
        mstInputPad() = 0;
    }
    // One press: released, then held for the frame the list reads.
    static int press(u32 button, u8* cur, MstValueRow* rows, int n) {
        auto* p = const_cast<PadState*>(padGetState(0));
        p->buttons = 0xffff;
        padDerive(0);
        p->buttons = u16(~button);
        padDerive(0);
        return mstRowListStep(cur, 0, n - 1, rows, n);
    }
};

TEST_F(ValueList, RowsValuesAndWrap) {
    MstValueRow rows[4] = {{0, 0, 0, 0, 0, 0, 0, 0, {}},
                           {3, 3, 0, 0, 3, 0, 0, 0, {}},     // 0..3, no wrap
                           {2, 2, 0, 0, 2, 0, 1, 1, {}},     // skipped
                           {15, 15, 0, 0, 15, 0, 0, 0, {}}};
    u8 cur = 0;
    EXPECT_EQ(press(PAD_DOWN, &cur, rows, 4), 4);
    EXPECT_EQ(cur, 1);
    EXPECT_EQ(press(PAD_RIGHT, &cur, rows, 4), 6);
    EXPECT_EQ(rows[1].value, 3);   // at its maximum
    EXPECT_EQ(press(PAD_LEFT, &cur, rows, 4), 5);
    EXPECT_EQ(rows[1].value, 2);
    EXPECT_EQ(press(PAD_DOWN, &cur, rows, 4), 4);
    EXPECT_EQ(cur, 3);   // over the skipped row
    EXPECT_EQ(press(PAD_DOWN, &cur, rows, 4), 4);
    EXPECT_EQ(cur, 0);   // wrapping
    EXPECT_EQ(press(PAD_TRIANGLE, &cur, rows, 4), 1);
    EXPECT_EQ(rows[1].value, 3);   // cancel on row 0 restores
    rows[2].skip = 0;
    cur = 2;
    EXPECT_EQ(press(PAD_RIGHT, &cur, rows, 4), 6);
    EXPECT_EQ(rows[2].value, 0);   // the wrapping row goes round
    EXPECT_EQ(press(PAD_CROSS, &cur, rows, 4), 2);
    EXPECT_EQ(rows[2].saved, 0);   // decide keeps every value
    EXPECT_EQ(mstRowListStep(nullptr, 0, 3, rows, 4), 0);
    u32 word = 0;
    mstMarkDirty(&word, 1);
    EXPECT_EQ(word, 1u);
}

}  // namespace
