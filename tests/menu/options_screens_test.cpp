// The options menu, the sound settings screen and the screen position screen
// over the set-up scene toolkit: entries and their skipping, the rows and
// arrows, keeping and dropping the values with the confirmation, and the
// offsets' limits.
#include "menu_rig.h"

#include "football/database.h"
#include "football/user_data.h"
#include "gfx2d/layout.h"
#include "gfx3d/fade.h"
#include "gfx3d/screen_position.h"
#include "layout_writer.h"
#include "menu/message_window.h"
#include "menu/meter.h"
#include "menu/options_menu.h"
#include "menu/screen_position.h"
#include "menu/screen_transition.h"
#include "menu/sound_settings.h"
#include "menu/status_icon.h"
#include "menu/sub_menu.h"
#include "menu_screen_samples.h"
#include "overlays/select/select_leave.h"
#include "overlays/select1/scene_toolkit.h"
#include "runtime/flow_state.h"
#include "runtime/heap.h"
#include "runtime/pad.h"
#include "screens/setup/key_screen.h"
#include "screens/setup/setup_services.h"
#include "screens/setup/value_list.h"

#include <cstring>
#include <vector>

namespace {

struct Options : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        mnTaskListsCreate();
        fadeInit();
        mnTransForget();
        lytResetLists();
        mnSubMenuForget();
        padInit();
        padSetRepeatPreset(1);
        release();
        mstInputPad() = 0;
        sloTakeLeave();
        dbResetAll();
        img = static_cast<u8*>(memCalloc(1, 1, kDbFileSize));
        dbInstallDatabaseFile(img);
        // Stored: commentary 2, output byte 1 (shown as 2), volumes 15, 9, 4.
        const u8 stored[7] = {0, 2, 15, 9, 4, 0, 1};
        std::memcpy(dbUserDataSoundSettings(), stored, sizeof stored);
    }
    void TearDown() override {
        mstBackClear();   // its sprite list lives in the console memory the next test boots anew
        s1oSceneClear();
        mstSceneRefreshAll();
        mstConfirmClear();
        flowSetMode(0, 0);
        MenuTest::TearDown();
    }
    u8* img = nullptr;

    static void release() {
        auto* p = const_cast<PadState*>(padGetState(0));
        std::memset(p, 0, sizeof *p);
        p->buttons = 0xffff;
        padDerive(0);
    }
    // The button held for one frame after a frame without it.
    static void press(u32 button) {
        auto* p = const_cast<PadState*>(padGetState(0));
        p->buttons = 0xffff;
        padDerive(0);
        p->buttons = u16(~button);
        padDerive(0);
    }
    static LayoutRes* layout(u32 key, const std::string& text) {
        const std::vector<u8> f = lytw::oneLayout(text);
        void* block = memAllocAny(u32(f.size()));
        std::memcpy(block, f.data(), f.size());
        return lytRegister(key, block, u32(f.size()), memGetCurrentHeap());
    }
    static void statusIcons() {
        layout(kMnStatIconLayout, "layout\nscene 0 0 10\nanim 0 0:1\nanim 0 0:1\nanim 0 0:1\nanim 0 0:1\nend\n");
        mnStatIconLoad();
    }
    // Steps `fn` with the pad released until it reports `want`, at most n frames.
    template <class F>
    static int until(F fn, int want, int n = 200) {
        for (int i = 0; i < n; ++i) {
            release();
            fadeRequestTask();   // the fader's frame
            if (fn() == want) return i;
        }
        return -1;
    }
};

TEST_F(Options, FlagsZeroAreTheDefaultsAndTheCursorSkipsTheGreyEntry) {
    flowSetMode(0, FLOW_MAIN_MENU);
    mnOptionsSetFlags(0);
    auto step = [] { return mnOptionsStep(nullptr, 0, 0, 0); };
    for (int i = 0; i < 5 && mnOptionsState().hubStep != 2; ++i) step();
    const MnOptionsState& o = mnOptionsState();
    ASSERT_EQ(o.hubStep, 2);
    EXPECT_EQ(o.flags, 55);
    EXPECT_EQ(o.count, 4);   // one language in each list
    ASSERT_NE(o.menu, nullptr);
    EXPECT_EQ(o.menu->rows[3].disabled, 1);
    EXPECT_EQ(o.menu->rows[2].disabled, 0);
    // Down 0 -> 1 -> 2 -> (3 is grey) 0; up from 0 goes round to 2.
    const int downs[] = {1, 2, 0};
    for (int want : downs) {
        press(PAD_DOWN);
        step();
        EXPECT_EQ(o.entry, want);
        EXPECT_EQ(o.menu->cursor, want);
    }
    press(PAD_UP);
    step();
    EXPECT_EQ(o.entry, 2);
    // Entry 1 runs the set-up options screen, and the menu opens again on it.
    press(PAD_UP);
    step();
    press(PAD_CROSS);
    step();
    EXPECT_EQ(o.result, 2);
    // It is the strategy-key screen.
    int frames = 0;
    for (; frames < 100 && mstKeyScreen()->step != 2; ++frames) {
        release();
        fadeRequestTask();
        step();
    }
    ASSERT_EQ(mstKeyScreen()->step, 2) << frames;
    // TRIANGLE without a change asks nothing and waits for the menu to take the leave.
    press(PAD_TRIANGLE);
    step();
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(mstConfirmIsOpen(), 0);
    EXPECT_EQ(mstKeyScreen()->leaveStep, 4);
    // Abandoned there, the options menu opens again on the entry.
    mnOptionsAbandon();
    mstKeyScreen()->step = mstKeyScreen()->leaveStep = 0;
    for (int i = 0; i < 6 && o.hubStep != 2; ++i) step();
    EXPECT_EQ(o.hubStep, 2);
    EXPECT_EQ(o.entry, 1);
    // TRIANGLE leaves behind the set-up picture and hands back to the main menu.
    press(PAD_TRIANGLE);
    step();
    EXPECT_EQ(o.result, 1);
    EXPECT_GE(until(step, 1), 0);
    EXPECT_EQ(sloTakeLeave(), 1);
    EXPECT_EQ(mnSubMenuCurrent(), nullptr);
}

TEST_F(Options, SoundRowsArrowsAndKeepingTheValues) {
    statusIcons();
    ASSERT_NE(layout(kMstSoundLayout, lytw::soundSettingsLayoutText()), nullptr);
    auto step = [] { return mnSoundSetStep(0); };
    step();   // build
    const MnSoundSetState& s = mnSoundSetState();
    ASSERT_NE(s.objs[2], nullptr);
    ASSERT_NE(s.nodes[8], nullptr);
    ASSERT_NE(s.meters[0], nullptr);
    EXPECT_EQ(s.rows[1].value, 2);
    EXPECT_EQ(s.rows[2].value, 2);   // stored 1 shows as 2
    EXPECT_EQ(s.rows[3].value, 15);
    EXPECT_EQ(s.rows[5].value, 4);
    S1oObj* left = mstSceneHandle(0);
    S1oObj* right = mstSceneHandle(1);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(s1oObjIsShown(left), 0);   // row 0 has no arrows
    step();   // uncovered at once
    ASSERT_EQ(s.step, 2);
    // Row 3 stands at its maximum: no right arrow; one step down shows both.
    for (int i = 0; i < 3; ++i) {
        press(PAD_DOWN);
        step();
    }
    EXPECT_EQ(s.row, 3);
    EXPECT_EQ(s1oObjIsShown(left), 1);
    EXPECT_EQ(s1oObjIsShown(right), 0);
    press(PAD_LEFT);
    step();
    EXPECT_EQ(s.rows[3].value, 14);
    EXPECT_EQ(*mstChangeWord(), 1u);   // marked; the next frame shows the values
    release();
    step();
    EXPECT_EQ(*mstChangeWord(), 0u);
    EXPECT_EQ(s1oObjIsShown(right), 1);
    EXPECT_EQ(s.meters[0]->value, 14);
    // Row 2 wraps 2 -> 0 and keeps both arrows.
    press(PAD_UP);
    step();
    press(PAD_RIGHT);
    step();
    EXPECT_EQ(s.rows[2].value, 0);
    EXPECT_EQ(s1oObjIsShown(left) + s1oObjIsShown(right), 2);
    // TRIANGLE on a row only goes to the top; CROSS there keeps the values.
    press(PAD_TRIANGLE);
    step();
    EXPECT_EQ(s.row, 0);
    EXPECT_EQ(s.step, 2);
    press(PAD_CROSS);
    step();
    EXPECT_EQ(s.decision, 2);
    EXPECT_GE(until(step, 1), 0);
    const u8* b = dbUserDataSoundSettings();
    EXPECT_EQ(b[kMnSoundByteStream], 14);
    EXPECT_EQ(b[kMnSoundByteRow2], 0);
    EXPECT_EQ(b[kMnSoundByteCat1], 4);
    EXPECT_EQ(s1oObjCount(), 0);   // objects and scene handles released
    EXPECT_EQ(mstSceneHandle(0), nullptr);
}

TEST_F(Options, LeavingWithChangesAsksFirstAndKeepsTheStoredValues) {
    statusIcons();
    ASSERT_NE(layout(kMstSoundLayout, lytw::soundSettingsLayoutText()), nullptr);
    auto step = [] { return mnSoundSetStep(0); };
    step();
    step();
    const MnSoundSetState& s = mnSoundSetState();
    for (u32 b : {PAD_DOWN, PAD_DOWN, PAD_DOWN, PAD_DOWN, PAD_LEFT, PAD_LEFT, PAD_CROSS}) {
        press(b);
        step();
    }
    EXPECT_EQ(s.rows[4].value, 7);
    EXPECT_EQ(s.row, 0);   // decided on a row: back to the top, the values kept in the rows
    press(PAD_TRIANGLE);
    step();
    EXPECT_EQ(s.decision, 1);
    for (int i = 0; i < 40 && !mstConfirmIsOpen(); ++i) {
        release();
        step();
    }
    ASSERT_EQ(mstConfirmIsOpen(), 1);
    // "No" goes back to editing.
    until(step, -2, 30);   // the window opens
    press(PAD_DOWN);
    step();
    press(PAD_CROSS);
    step();
    for (int i = 0; i < 40 && s.step != 2; ++i) {
        release();
        step();
    }
    EXPECT_EQ(s.step, 2);
    // The second time "yes" leaves without storing anything.
    press(PAD_TRIANGLE);
    step();
    for (int i = 0; i < 40 && !mstConfirmIsOpen(); ++i) {
        release();
        step();
    }
    until(step, -2, 30);
    press(PAD_CROSS);
    step();
    EXPECT_GE(until(step, 1), 0);
    EXPECT_EQ(dbUserDataSoundSettings()[kMnSoundByteCat0], 9);
    EXPECT_EQ(mstConfirmIsOpen(), 0);
}

TEST_F(Options, ScreenOffsetsStopAtFifteenResetAndRestore) {
    ASSERT_NE(layout(kMstScreenPosLayout, lytw::screenPosLayoutText()), nullptr);
    auto step = [] { return mnScreenPosStep(); };
    step();
    step();
    const MnScreenPosState& p = mnScreenPosState();
    ASSERT_EQ(p.step, 2);
    ASSERT_NE(p.obj, nullptr);
    for (int i = 0; i < 20; ++i) {
        press(PAD_RIGHT);
        step();
        press(PAD_UP);
        step();
    }
    EXPECT_EQ(p.h, 15);
    EXPECT_EQ(p.v, -15);
    EXPECT_EQ(gfxScreenPos(), 15);
    press(PAD_SQUARE);   // both back to the centre, still on the screen
    step();
    EXPECT_EQ(p.h, 0);
    EXPECT_EQ(p.v, 0);
    EXPECT_EQ(p.step, 2);
    press(PAD_LEFT);
    step();
    press(PAD_TRIANGLE);
    step();
    EXPECT_GE(until(step, 1), 0);
    EXPECT_EQ(mnScreenPosStored(0), 0);   // the cancel left the stored offsets alone
    EXPECT_EQ(gfxScreenPos(), 0);
    // Kept with CROSS, once the screen is uncovered again.
    for (int i = 0; i < 20 && p.step != 2; ++i) {
        fadeRequestTask();
        step();
    }
    press(PAD_DOWN);
    step();
    press(PAD_LEFT);
    step();
    press(PAD_CROSS);
    step();
    EXPECT_GE(until(step, 1), 0);
    EXPECT_EQ(mnScreenPosStored(0), -1);
    EXPECT_EQ(mnScreenPosStored(1), 1);
    EXPECT_EQ(gfxScreenPos(), -1);
}

TEST_F(Options, TheSceneToolkitOverALayout) {
    LayoutRes* l = layout(0x10470, lytw::soundSettingsLayoutText());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(s1oLayoutOpen(0x10470), l);
    EXPECT_EQ(s1oLayoutOpen(0x10471), nullptr);
    EXPECT_EQ(s1oPartCreate(l, 7, 0, 0, 0, 1), nullptr);   // no such animation
    S1oObj* o = s1oPartCreate(l, 2, 0, 0, 0, 1);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(s1oNodeChild(o, 10), nullptr);   // ten text boxes
    S1oPlace pl{};
    ASSERT_EQ(s1oObjGetPlace(o, &pl, 4), 1);
    EXPECT_FLOAT_EQ(pl.w, 100.0f);
    EXPECT_EQ(s1oObjGetPlace(o, &pl, 9), 0);
    s1oObjShow(o, 0);
    EXPECT_EQ(s1oObjIsShown(o), 0);
    s1oPartCreate(l, 3, 0, 0, 0, 1);
    EXPECT_EQ(s1oObjCount(), 2);
    EXPECT_EQ(s1oObjRelease(o), nullptr);
    EXPECT_EQ(s1oObjRelease(o), nullptr);   // a second release does nothing
    s1oSceneClear();
    EXPECT_EQ(s1oObjCount(), 0);
}

}  // namespace
