// The ending's predicates and where flow mode 14 returns, the entrance's wait
// in the training modes, the scene table's slot checks, the overlay picture's
// fade and the small set-up helpers.
#include "menu/menu_rig.h"

#include "console/wlan.h"
#include "gfx2d/sprite.h"
#include "gfx3d/model_passes.h"
#include "match/match_host.h"
#include "menu/menu_task.h"
#include "menu/now_loading.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "screens/setup/ending.h"
#include "screens/setup/entrance.h"
#include "screens/setup/overlay_picture.h"
#include "screens/setup/scene_table.h"
#include "screens/setup/setup_helpers.h"
#include "stadium/scene_conditions.h"

#include <span>

namespace {

// The sequences under test keep their state in globals, so the ending phase, the flow mode and the
// overlay picture would outlive a test. Set-up and tear-down therefore both put phase and flow
// back to 0, and tear-down deletes the picture before the base class takes the menu down.
struct Sequences : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        mnTaskListsCreate();
        mstEndingPhaseSet(0);
        flowSetMode(0, 0);
    }
    void TearDown() override {
        mstOverlayPicDelete();
        mstEndingPhaseSet(0);
        flowSetMode(0, 0);
        // SmallHelpers sets the switch to 1 and then 0; -1 is neither, so no test inherits a
        // forced answer.
        wlanSetSwitch(-1);
        MenuTest::TearDown();
    }
};

TEST_F(Sequences, FocusSettersKeepSidesZeroOrOne) {
    // A side of 3 reads back as 0, while the 1 passed further down is kept. This setter also
    // writes actor 7 as both A and B, whereas the kind 2 setter leaves B at 255, which is also
    // what a reset leaves in A.
    mstEndingFocusSet(7, 3);
    EXPECT_EQ(mstEndingFocus()->kind, 0);
    EXPECT_EQ(mstEndingFocus()->actorA, 7);
    EXPECT_EQ(mstEndingFocusActorB(), 7);
    EXPECT_EQ(mstEndingSide(), 0);
    mstEndingFocusSetActor(2, 9, 1);
    EXPECT_EQ(mstEndingFocus()->kind, 2);
    EXPECT_EQ(mstEndingFocusActorB(), 255);
    EXPECT_EQ(mstEndingSide(), 1);
    mstEndingReset(5);
    EXPECT_EQ(mstEndingFocus()->actorA, 255);
    EXPECT_EQ(mstEndingSide(), 0);
}

TEST_F(Sequences, TheEndingsQueriesFollowItsPhase) {
    for (u8 phase : {0, 6}) {
        mstEndingPhaseSet(phase);
        EXPECT_EQ(mstEndingIsRunning(), 0);
        EXPECT_EQ(mstEndingAskDone(), 0);
        EXPECT_EQ(mstEndingAsk(), 0);
    }
    mstEndingPhaseSet(8);
    EXPECT_EQ(mstEndingIsRunning(), 1);
    // After the scene the answers are "done" without asking the overlay.
    for (u8 phase : {9, 10}) {
        mstEndingPhaseSet(phase);
        EXPECT_EQ(mstEndingIsRunning(), 0);
        EXPECT_EQ(mstEndingAskDone(), 1);
        EXPECT_EQ(mstEndingAskDone2(), 1);
    }
}

// Each case enters at phase 11, where a single call picks the destination. Kind 1 goes to the hub
// even with actor 5 set; otherwise actor 255 leads to the league flow, and kind 0 with a real
// actor to the main menu.
TEST_F(Sequences, FlowModeFourteenReturnsByItsFocus) {
    struct Case {
        u8 kind, actorA;
        s32 flow;
        u8 mode;
    } cases[] = {{1, 5, FLOW_MODE_A_HUB, GAME_MODE_CAREER},
                 {0, 255, FLOW_LEAGUE_PROG, GAME_MODE_CUP},
                 {2, 255, FLOW_LEAGUE_PROG, GAME_MODE_CUP},
                 {0, 5, FLOW_MAIN_MENU, GAME_MODE_EXHIBITION}};
    for (const Case& c : cases) {
        // Two cases in a row expect the cup mode, so without this reset the second would pass on
        // the first one's leftover.
        gwbSetGameMode(GAME_MODE_EXHIBITION);
        flowSetMode(0, FLOW_ENDING);
        mstEndingFocus()->kind = c.kind;
        mstEndingFocus()->actorA = c.actorA;
        mstEndingPhaseSet(11);
        flowModeEnding();
        EXPECT_EQ(flowGetMode(0), c.flow) << int(c.kind) << " " << int(c.actorA);
        EXPECT_EQ(gwbGameMode(), c.mode);
        EXPECT_EQ(mstEndingPhase(), 0);
    }
    // An unknown phase clears the sequence.
    mstEndingScene()[0] = mstEndingScene()[1] = 1;
    mstEndingPhaseSet(13);
    flowModeEnding();
    EXPECT_EQ(mstEndingPhase(), 0);
    EXPECT_EQ(mstEndingScene()[0] + mstEndingScene()[1], 0);
}

TEST_F(Sequences, TheEndingPlaysLetterBoxedInTheStadium) {
    flowSetMode(0, FLOW_ENDING);
    // These three are switched off first so that the checks below prove phase 7 turned them on.
    mdiSet3dOn(0);
    stsSetDrawEnabled(0);
    stsSetEffectsEnabled(0);
    mstEndingPhaseSet(7);
    flowModeEnding();
    EXPECT_EQ(mstEndingPhase(), 8);
    EXPECT_NE(mnNowLoadingCinescoTask(), nullptr);
    EXPECT_EQ(mdiIs3dOn(), 1);
    EXPECT_EQ(stsConditions()->drawEnabled, 1);
    EXPECT_EQ(stsConditions()->effectsEnabled, 1);
    EXPECT_EQ(stsConditions()->updateFlag, 1);
    // Phase 11 has to remove the letterbox task that phase 7 made.
    mstEndingPhaseSet(11);
    flowModeEnding();
    EXPECT_EQ(mnNowLoadingCinescoTask(), nullptr);
}

TEST_F(Sequences, TheEntranceWaitsInTheTrainingModes) {
    for (u8 mode : {GAME_MODE_TRAINING, GAME_MODE_FULL_LOAD}) {
        gwbSetGameMode(mode);
        flowSetMode(0, FLOW_ENTER);
        // Repeated calls must leave flow slot 1 at step 2 and slot 0 on the entrance; the
        // hand-over happens from step 8, which is never reached here.
        for (int i = 0; i < 3; ++i) flowModeEnter();
        EXPECT_EQ(flowGetMode(0), FLOW_ENTER);
        EXPECT_EQ(flowGetMode(1), 2) << int(mode);
        EXPECT_EQ(mstEntranceWords()[0], 11);
        EXPECT_EQ(mstEntranceWords()[1], 2);
    }
}

// The hand-over raises the first and third flags the match names (the second
// stays), passes over empty entries and clears the entrance word.
TEST_F(Sequences, TheEntranceHandsOverWithTheMatchsFlags) {
    u8 flags[2] = {0, 0};
    u8** table = mchFlagPointerTable();
    table[0] = &flags[0];
    table[1] = &flags[1];
    table[2] = nullptr;
    mchSetEntranceWord(5);
    flowSetMode(0, FLOW_ENTER);
    // Starting at step 8 makes one call enough to reach the hand-over.
    flowSetMode(1, 8);
    flowModeEnter();
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(mchGetEntranceWord(), 0);
    EXPECT_EQ(flowGetMode(0), FLOW_MATCH);
    // The table is global but points at this test's local flags, so the entries must be nulled
    // before those go out of scope. The loop variable is a reference to the pointer; a copy would
    // leave the table unchanged.
    for (u8*& p : std::span(table, kMchFlagPointers)) p = nullptr;
}

TEST_F(Sequences, SceneSlotsOutsideTheTableAreSpares) {
    mstSceneWord(kMstSlotKeyRunner) = 4;
    EXPECT_EQ(mstSceneWord(kMstSlotKeyRunner), 4);
    for (int bad : {-1, 0, 15, 65, 1000}) {
        // The accessor returns a reference even for a bad slot, so the write has somewhere to
        // land. The next access must read 0 again, or one caller's stray value would reach
        // another.
        mstSceneWord(bad) = 9;
        EXPECT_EQ(mstSceneWord(bad), 0) << bad;
    }
    for (int bad : {-1, 16, 64}) {
        // The address is just a non-null marker and must not be followed; the read after it has to
        // give null.
        mstSceneHandle(bad) = reinterpret_cast<S1oObj*>(0x1000);
        EXPECT_EQ(mstSceneHandle(bad), nullptr) << bad;
        mstSceneStatIcon(bad, 0);   // nothing made, nothing overrun
    }
    EXPECT_EQ(mstSceneIsVisible(3), 0);
    // The fixture does not reset scene slots, so the test clears the one it used.
    mstSceneWord(kMstSlotKeyRunner) = 0;
}

TEST_F(Sequences, TheOverlayPictureFadesUpInEightFrames) {
    mstOverlayPicCreateB();
    mstOverlayPicCreateA();   // replaces the first: one task steps one picture
    ASSERT_NE(mstOverlayPic(), nullptr);
    mstOverlayPicSetMode(1);
    mnTaskRunBeginList();   // the new task's first pass starts it
    EXPECT_EQ(mstOverlayPic()->alpha, 0);
    for (int f = 1; f <= 8; ++f) {
        mnTaskRunBeginList();
        // Alpha rises by 16 a pass, giving 112 at the seventh; the eighth would give 128 and is
        // held at 125.
        EXPECT_EQ(mstOverlayPic()->alpha, f < 8 ? 16 * f : 125) << f;
    }
    EXPECT_EQ(mstOverlayPic()->visible, 1);
    EXPECT_EQ(sprListIsVisible(mstOverlayPic()->list), 1);
    mstOverlayPicSetMode(0);
    for (int f = 0; f < 8; ++f) mnTaskRunBeginList();
    EXPECT_EQ(mstOverlayPic()->alpha, 0);
    // Alpha is checked at 0 after eight passes, and hiding is checked after one more, so the
    // picture may stay visible for a pass at zero alpha.
    mnTaskRunBeginList();
    EXPECT_EQ(mstOverlayPic()->visible, 0);
    mstOverlayPicDelete();
    EXPECT_EQ(mstOverlayPicExists(), 0);
    mstOverlayPicSetMode(1);   // without a picture: nothing
    EXPECT_EQ(mstOverlayPic(), nullptr);
}

TEST_F(Sequences, SmallHelpers) {
    for (int v : {2, 5, 14, 15, 34, 35, 36}) EXPECT_EQ(mstIsListedId(v), 1) << v;
    for (int v : {0, 3, 33, 37, -2}) EXPECT_EQ(mstIsListedId(v), 0) << v;
    EXPECT_EQ(mstRegionTeamFlagBit(354), 0);
    EXPECT_EQ(mstRegionTeamFlagBit(-1), 0);
    wlanSetSwitch(1);
    EXPECT_EQ(mstWlanSwitchOn(), 1);
    wlanSetSwitch(0);
    EXPECT_EQ(mstWlanSwitchOn(), 0);
    ListWidget w{};
    w.itemCount = 10;
    w.visibleCount = 4;
    w.step = 10.0f;
    w.position = 30.0f;
    const f32 rect[4] = {0, 0, 8, 100};
    // Four of ten items show, so the bar is 4/10 of the height 100, which is 40. The scroll range
    // is (10 - 4) * 10 = 60, and position 30 lies halfway along it, giving 0.5.
    mstListWidgetUpdateBar(&w, rect, 0.0f);
    EXPECT_FLOAT_EQ(w.barSize[1], 40.0f);
    EXPECT_FLOAT_EQ(w.barPos, 0.5f);
    // With four items and four visible the scroll range is 0, so there is nothing to divide by.
    // The bar keeps its earlier 0.5 even though the position is now 0.
    w.itemCount = 4;   // all fit: nothing moves
    w.position = 0.0f;
    mstListWidgetUpdateBar(&w, rect, 0.0f);
    EXPECT_FLOAT_EQ(w.barPos, 0.5f);
    // A null first argument comes back as null, and the null query below answers 0.
    EXPECT_EQ(mstListWidgetCopyFlags(nullptr, &w), nullptr);
    EXPECT_EQ(mstIsNonZeroAt(nullptr), 0);
}

}  // namespace
