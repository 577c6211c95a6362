// The text input: the menu's step over the text-input overlay, which runs the
// system's on-screen keyboard driven by the pad.
#include "console/ctrl.h"
#include "console/utility_osk.h"
#include "menu/text_input.h"
#include "overlay_rig.h"
#include "overlays/ime/ime.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

class TextInput : public ovlrig::Rig {
protected:
    void SetUp() override {
        ovlrig::Rig::SetUp();
        putStandIn(*stiForOverlay(kImoOverlay));
        ctrl::reset();
        utility::resetOsk();
        mnTextInputReset();
    }
    void TearDown() override {
        ctrl::reset();
        utility::resetOsk();
        ovlrig::Rig::TearDown();
    }

    char buffer[16] = {};

    int step(s32 maxLength = 5) { return mnTextInputStep(1, 2, 3, 4, maxLength, 6, buffer, 8); }

    // One press (a frame down, a frame up), stepping the input each frame; the results seen.
    std::vector<int> press(u32 buttons, s32 maxLength = 5) {
        std::vector<int> r;
        ctrl::setInput(buttons, 128, 128);
        r.push_back(step(maxLength));
        ctrl::setInput(0, 128, 128);
        r.push_back(step(maxLength));
        return r;
    }

    // Steps until the keyboard is up and reading the pad.
    void open(s32 maxLength = 5) {
        for (int n = 0; n < 6; ++n) ASSERT_EQ(step(maxLength), 0);
        ASSERT_EQ(mnTextInputState(), 2);
        ASSERT_EQ(sceUtilityOskGetStatus(), PSP_UTILITY_DIALOG_VISIBLE);
    }
};

TEST_F(TextInput, WaitsForTheOverlayThenRunsUntilConfirmed) {
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(mnTextInputState(), 0);   // area 16 empty: nothing opens
    ASSERT_NE(loadNow(kImoOverlay), 0);
    std::strcpy(buffer, "Z");
    open();
    // RIGHT, CROSS: "B" after the initial "Z"; DOWN, CROSS: "L"; START confirms.
    for (u32 b : {PSP_CTRL_RIGHT, PSP_CTRL_CROSS, PSP_CTRL_DOWN, PSP_CTRL_CROSS})
        for (int r : press(b)) EXPECT_EQ(r, 0);
    EXPECT_STREQ(buffer, "Z");   // the caller's buffer changes only on confirmation
    std::vector<int> seen;
    for (int r : press(PSP_CTRL_START)) seen.push_back(r);
    for (int n = 0; n < 4 && std::find(seen.begin(), seen.end(), 1) == seen.end(); ++n) seen.push_back(step());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1);
    EXPECT_STREQ(buffer, "ZBL");
    EXPECT_EQ(mnTextInputState(), 0);
    // The next call opens a new input.
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(mnTextInputState(), 1);
}

TEST_F(TextInput, CancelKeepsTheBufferAndLimitsHold) {
    ASSERT_NE(loadNow(kImoOverlay), 0);
    open(2);
    for (int i = 0; i < 4; ++i) press(PSP_CTRL_CROSS, 2);   // four presses, two characters taken
    press(PSP_CTRL_SQUARE, 2);                               // rubs one out
    press(PSP_CTRL_LEFT, 2);                                 // wraps to the last column
    press(PSP_CTRL_CROSS, 2);
    int r = 0;
    ctrl::setInput(PSP_CTRL_START, 128, 128);
    for (int n = 0; n < 4 && r == 0; ++n) r = step(2);
    EXPECT_EQ(r, 1);
    EXPECT_STREQ(buffer, "AJ");

    ctrl::setInput(0, 128, 128);
    open(2);
    press(PSP_CTRL_CROSS, 2);
    ctrl::setInput(PSP_CTRL_TRIANGLE, 128, 128);
    r = 0;
    for (int n = 0; n < 4 && r == 0; ++n) r = step(2);
    EXPECT_EQ(r, 2);
    EXPECT_STREQ(buffer, "AJ");
}

TEST(OnScreenKeyboard, StatusCycleAndBusy) {
    utility::resetOsk();
    ctrl::reset();
    SceUtilityOskParam p{};
    p.maxLength = 100;   // beyond the dialog's room: clamped
    std::memset(p.text, 'x', sizeof p.text);   // no terminator: the dialog adds one
    ASSERT_EQ(sceUtilityOskInitStart(&p), 0);
    EXPECT_EQ(std::strlen(p.text), size_t(kOskTextMax - 1));
    EXPECT_EQ(sceUtilityOskInitStart(&p), SCE_UTILITY_ERROR_BUSY);
    EXPECT_EQ(sceUtilityOskUpdate(1), SCE_UTILITY_ERROR_WRONG_STATE);   // not up yet
    EXPECT_EQ(sceUtilityOskGetStatus(), PSP_UTILITY_DIALOG_INIT);
    EXPECT_EQ(sceUtilityOskGetStatus(), PSP_UTILITY_DIALOG_VISIBLE);
    EXPECT_EQ(sceUtilityOskShutdownStart(), SCE_UTILITY_ERROR_WRONG_STATE);
    ctrl::setInput(PSP_CTRL_CROSS | PSP_CTRL_TRIANGLE, 128, 128);
    sceUtilityOskUpdate(1);
    EXPECT_EQ(std::strlen(p.text), size_t(kOskTextMax - 1));   // full: nothing typed
    EXPECT_EQ(p.outcome, PSP_UTILITY_OSK_CANCELLED);
    EXPECT_EQ(sceUtilityOskGetStatus(), PSP_UTILITY_DIALOG_QUIT);
    EXPECT_EQ(sceUtilityOskShutdownStart(), 0);
    EXPECT_EQ(sceUtilityOskGetStatus(), PSP_UTILITY_DIALOG_FINISHED);
    EXPECT_EQ(sceUtilityOskGetStatus(), PSP_UTILITY_DIALOG_NONE);
    ctrl::reset();
}

}  // namespace
