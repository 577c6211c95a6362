// Leaving the strategy-key screen: unchanged records ask nothing; a change
// asks, and the answer "no" puts the overlay's view back and returns to the
// screen.
#include "menu/menu_rig.h"

#include "football/strategy_keys.h"
#include "overlays/select1/select1_keys.h"
#include "runtime/flow_state.h"
#include "runtime/pad.h"
#include "screens/setup/value_list.h"
#include "screens/setup/csel_screen.h"
#include "screens/setup/key_screen.h"
#include "screens/setup/setup_services.h"

#include <cstring>

namespace {

struct KeyScreen : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        padInit();
        mstInputPad() = 0;
        release();
        flowSetMode(0, FLOW_SETUP_SUB);
        MstKeyScreen* k = mstKeyScreen();
        std::memset(k, 0, sizeof *k);
        u8 block[8 * kS1oKeyRecordSize];
        for (int u = 0; u < 8; ++u) {
            std::memcpy(block + u * kS1oKeyRecordSize, cselStrategyKeyRecord(u), kS1oKeyRecordSize);
            std::memcpy(k->working[u], cselStrategyKeyRecord(u), kS1oKeyRecordSize);
        }
        s1oKeyStart(block);
        k->step = 3;
    }
    static void release() {
        auto* p = const_cast<PadState*>(padGetState(0));
        std::memset(p, 0, sizeof *p);
        p->buttons = 0xffff;
        padDerive(0);
    }
    static void press(u32 button) {
        release();
        auto* p = const_cast<PadState*>(padGetState(0));
        p->buttons = u16(~button);
        padDerive(0);
    }
    void TearDown() override {
        mstConfirmClear();
        s1oKeyClose();
        flowSetMode(0, 0);
        MenuTest::TearDown();
    }
};

TEST_F(KeyScreen, AChangeAnsweredNoIsUndone) {
    MstKeyScreen* k = mstKeyScreen();
    // The overlay's view of controller 2 differs from its record.
    u8 block[8 * kS1oKeyRecordSize];
    for (int u = 0; u < 8; ++u) std::memcpy(block + u * kS1oKeyRecordSize, cselStrategyKeyRecord(u), kS1oKeyRecordSize);
    block[2 * kS1oKeyRecordSize] ^= 3;
    s1oKeyStart(block);
    EXPECT_EQ(mstKeyScreenLeaveStep(), 0);
    EXPECT_EQ(k->changed, 1);
    EXPECT_EQ(k->leaveStep, 2);
    // The question opens; DOWN then CROSS answer "no".
    mstKeyScreenLeaveStep();
    EXPECT_EQ(mstConfirmIsOpen(), 1);
    for (int i = 0; i < 200 && k->step == 3; ++i) {
        if (i == 40) press(PAD_DOWN);
        else if (i == 60) press(PAD_CROSS);
        else release();
        mstKeyScreenLeaveStep();
    }
    EXPECT_EQ(k->step, 2);   // back on the screen
    EXPECT_EQ(k->changed, 0);
    EXPECT_EQ(std::memcmp(s1oKeyView(2), cselStrategyKeyRecord(2), kS1oKeyRecordSize), 0);
}

TEST_F(KeyScreen, UnchangedRecordsLeaveWithoutAQuestion) {
    MstKeyScreen* k = mstKeyScreen();
    mstKeyScreenLeaveStep();
    EXPECT_EQ(k->changed, 0);
    mstKeyScreenLeaveStep();
    EXPECT_EQ(mstConfirmIsOpen(), 0);
    EXPECT_EQ(k->leaveStep, 4);
    // The match copies hold the records now.
    for (int u = 0; u < 8; ++u)
        EXPECT_EQ(std::memcmp(mtdStrategyKeyRecord(u, 0), cselStrategyKeyRecord(u), kStrategyKeyRecordSize), 0) << u;
}

}  // namespace

namespace {

// The screen's record initialiser gives the default record, byte by byte:
// option bytes 1, 0, 0, 0, 1, the pad bits 8-15, 8-11 and 16-19 from byte 15.
TEST(KeyScreenRecord, InitGivesTheDefaultRecord) {
    u8 r[kStrategyKeyRecordSize];
    std::memset(r, 0xEE, sizeof r);
    mstKeyScreenInit(r);
    const u8 want[kStrategyKeyRecordSize] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 9, 10,
                                             11, 12, 13, 14, 15, 8, 9, 10, 11, 16, 17, 18, 19, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(r, want, sizeof r), 0);
}

}  // namespace
