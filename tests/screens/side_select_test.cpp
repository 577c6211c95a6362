#include "football/db_rig.h"
#include "football/user_data.h"
#include "match/match_users.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "screens/setup/menu_state.h"
#include "screens/setup/pad_sides.h"
#include "screens/setup/online_screens.h"
#include "screens/setup/scene_table.h"
#include "screens/setup/side_select.h"
#include "support/console_rig.h"
#include "gfx2d/font.h"
#include "gfx2d/layout.h"
#include "menu/meter.h"
#include "menu_screen_samples.h"
#include "runtime/heap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

u32 gMask = 1;
int mask() { return int(gMask); }

class Sides : public ::testing::Test {
protected:
    void SetUp() override {
        rig::bootConsole(0x09400000, 0x09C00000);
        gMask = 1 | 16;   // pads 0 and 1
        cselSetConnectedSource(mask);
        cselForget();
        gwbSetGameMode(GAME_MODE_EXHIBITION);
        flowSetMode(0, FLOW_MAIN_MENU);
    }
    void TearDown() override {
        cselSetConnectedSource(nullptr);
        cselForget();
        flowSetMode(0, 0);
        gwbSetGameMode(0);
        rig::haltConsole();
    }
    static CselUser& u(int n) { return *cselUser(n); }
    static void press(int pad, u32 event, u32 decision = 0) {
        CselWork* w = cselWork();
        std::memset(w->event, 0, sizeof w->event);
        std::memset(w->decision, 0, sizeof w->decision);
        w->event[pad] = event;
        w->decision[pad] = decision;
    }
};

TEST_F(Sides, SidePageSteps) {
    // Previous from the centre walks the left roles and wraps; next mirrors it.
    const struct { s8 from; u32 ev; s8 to; } cases[] = {
        {0, kCselEvPrev, -1}, {-1, kCselEvPrev, -2}, {-2, kCselEvPrev, -3}, {-3, kCselEvPrev, -1},
        {2, kCselEvPrev, 0},  {0, kCselEvNext, 1},   {3, kCselEvNext, 1},   {-2, kCselEvNext, 0},
        {10, kCselEvPrev, 10}, {-11, kCselEvNext, 10}, {4, kCselEvPrev, 0}};
    for (auto c : cases) {
        u(1).side = c.from;
        press(1, c.ev);
        cselSidePage(1);
        EXPECT_EQ(u(1).side, c.to) << int(c.from) << " " << c.ev;
    }
    // With the two-role switch only 1 and 2 swap.
    cselTwoRoleSet(1);
    u(1).side = -1;
    press(1, kCselEvNext);
    cselSidePage(1);
    EXPECT_EQ(u(1).side, -2);
    u(1).side = 0;
    cselSidePage(1);
    EXPECT_EQ(u(1).side, 0);
}

TEST_F(Sides, OnlyOneRoleThreeASide) {
    u(0).side = -3;
    u(1).side = -2;
    press(1, kCselEvPrev);
    cselSidePage(1);
    EXPECT_EQ(u(0).side, -3);
    EXPECT_EQ(u(1).side, -1);   // the one who moved gives way
    // Placeholders go: 4 to the centre, 11 to the away state.
    u(2).side = 4;
    u(3).side = -11;
    cselFixSides(-1);
    EXPECT_EQ(u(2).side, 0);
    EXPECT_EQ(u(3).side, 10);
}

TEST_F(Sides, MatchUsersSlotsAndTeammates) {
    for (int i = 0; i < kCselUsers; ++i) u(i).side = 0;
    u(0) = CselUser{0, -1, 5, 0, {}, 1, 5};
    u(1) = CselUser{0, -1, 5, 2, {}, 0, 5};
    u(2) = CselUser{0, 3, 10, 0, {}, 0, 0};   // the right side's pad without a user
    u(3) = CselUser{0, 2, 0, 0, {}, 0, 7};    // marked, locked to slot 7
    cselBuildMatchUsers(cselUsers());
    EXPECT_EQ(u(0).slot, 5);
    EXPECT_EQ(u(1).slot, 10);   // the later user of the same slot takes the highest free one
    const MatchUserBlock* b = mchUserBlock();
    EXPECT_EQ(b->users[0].userNo, 0);
    EXPECT_EQ(b->users[0].side, 0);
    EXPECT_EQ(b->users[1].chosenSlot, 10);
    EXPECT_EQ(b->users[1].setupB, 2);           // its mode
    EXPECT_EQ(b->users[0].nextSideUser, 1);     // teammates chain on a side
    EXPECT_EQ(b->users[1].nextSideUser, 0);
    EXPECT_EQ(b->users[2].userNo, 255);         // role 3 has no match user
    EXPECT_EQ(b->sideOwner[1], 2);
    EXPECT_EQ(b->sideOwner[0], 255);
    EXPECT_EQ(b->users[3].secondaryMark, 1);
    EXPECT_EQ(b->users[3].lockedSlot, 7);
    EXPECT_EQ(cselMatchSide(), 3);
    EXPECT_EQ(mstPadSideTable()[0], -1);
    EXPECT_EQ(mstPadSideTable()[3], 1);
    EXPECT_EQ(cselSavedSide(3), 2);
    // A third user on slot 5 of the left: the downward pass serves user 4 first.
    u(4) = CselUser{0, -2, 5, 0, {}, 0, 5};
    u(1).slot = 5;
    cselBuildMatchUsers(cselUsers());
    EXPECT_EQ(u(0).slot, 5);
    EXPECT_EQ(u(4).slot, 10);
    EXPECT_EQ(u(1).slot, 9);
}

// A wireless match leaves its lock bytes in the records: 255 (none) and squad
// order bytes above 10 are no slot of this screen and read as 10, never as
// the goalkeeper's 0.
TEST_F(Sides, SlotBytesLeftByANetworkLockReadAsTen) {
    for (int i = 0; i < kCselUsers; ++i) u(i).side = 0;
    u(0) = CselUser{0, -1, 0, 0, {}, 0, -1};
    u(1) = CselUser{0, 1, 0, 0, {}, 0, 17};
    cselBuildMatchUsers(cselUsers());
    for (int n : {0, 1}) {
        EXPECT_EQ(u(n).slot, 10) << n;
        EXPECT_EQ(mchUserBlock()->users[n].lockedSlot, 10) << n;
    }
}

TEST_F(Sides, MainPadAndControllerRecords) {
    gMask = 0;
    EXPECT_EQ(cselMainPad(), 0);
    gMask = 16;   // pad 1 alone
    EXPECT_EQ(cselMainPad(), 1);
    gwbSetGameMode(GAME_MODE_TRAINING);
    EXPECT_EQ(cselMainPad(), 0);
    // The pad that paused, while the pause is a user's and the pad is there.
    MatchRunState& run = gwbGet()->run;
    run.pausePad = 1;
    for (s8 state : {s8(1), s8(3)}) {
        run.pauseState = state;
        EXPECT_EQ(cselMainPad(), state == 1 ? 1 : 0) << int(state);
    }
    gMask = 0;
    run.pauseState = 1;
    EXPECT_EQ(cselMainPad(), 0) << "a paused pad that went";
    run.pauseState = 0;
    run.pausePad = 0;
}

TEST_F(Sides, PadsComeAndGo) {
    cselDefaults();
    EXPECT_EQ(u(0).side, -1);   // pad 0's saved side
    EXPECT_EQ(u(1).side, 0);    // pad 1 had none
    EXPECT_EQ(u(0).page, CSEL_DONE);
    EXPECT_EQ(u(1).page, CSEL_SIDE);
    u(1).side = 2;
    gMask = 1;
    cselTrackPad(1);
    EXPECT_EQ(u(1).side, 10);
    EXPECT_EQ(cselPresence(1), -1);
    cselApply(cselUsers());   // the gone pad's state is what is saved
    u(1).side = 10;
    gMask = 1 | 16;
    cselTrackPad(1);
    EXPECT_EQ(u(1).side, 0);   // a saved 10 comes back in the centre
}

TEST_F(Sides, MenuPageItems) {
    cselDefaults();
    CselWork* w = cselWork();
    u(1).page = CSEL_MENU;
    u(1).side = -1;
    u(1).level = 0;
    w->state[1] = 0;
    const int expect[] = {2, 4, 0, 2};   // item 1 never, item 3 skipped at level 0
    for (int e : expect) {
        press(1, kCselEvNext);
        cselMenuPage(1);
        EXPECT_EQ(w->state[1], e);
    }
    // Centre users have only the side item.
    u(1).side = 0;
    press(1, kCselEvNext);
    cselMenuPage(1);
    EXPECT_EQ(w->state[1], 0);
    press(1, 0, kCselDecide);
    cselMenuPage(1);
    EXPECT_EQ(u(1).page, CSEL_SIDE);
}

TEST_F(Sides, CareerModeMovesPadZeroAlone) {
    u(0).side = -1;
    u(1).side = 1;
    cselBuildMatchUsers(cselUsers());
    u(1).side = 0;
    cselBuildMatchUsers(cselUsers());
    ASSERT_EQ(cselMatchSide(), 1);
    gwbSetGameMode(GAME_MODE_CAREER);
    cselDefaults();
    EXPECT_EQ(u(0).side, -2);
    EXPECT_EQ(u(0).level, 0);
    EXPECT_EQ(u(0).slot, 10);
    for (int i = 1; i < kCselUsers; ++i) EXPECT_EQ(u(i).side, 10) << i;
    // Pad 1's presses are not read; pad 0 leaves with its decision.
    press(1, kCselEvPrev, kCselDecide);
    EXPECT_EQ(cselInputStep(), 0);
    EXPECT_EQ(u(1).side, 10);
    press(0, 0, kCselDecide);
    EXPECT_EQ(cselInputStep(), 2);
    EXPECT_EQ(u(0).side, -2);
}

TEST_F(Sides, MainUserWalksToItsSideAndLeaves) {
    cselDefaults();
    // From the finish up to its own row, open the side page, step left, back, down, decide.
    press(0, kCselEvSelUp);
    EXPECT_EQ(cselInputStep(), 0);
    EXPECT_EQ(cselWork()->selected, 1);   // pad 1 is connected
    press(0, kCselEvSelUp);
    cselInputStep();
    EXPECT_EQ(cselWork()->selected, 0);
    EXPECT_EQ(u(0).page, CSEL_MENU);
    press(0, 0, kCselDecide);
    cselInputStep();
    EXPECT_EQ(u(0).page, CSEL_SIDE);
    press(0, kCselEvNext);
    cselInputStep();
    EXPECT_EQ(u(0).side, 0);
    press(0, kCselEvPrev);
    cselInputStep();
    EXPECT_EQ(u(0).side, -1);
    press(0, 0, kCselCancel);
    cselInputStep();
    EXPECT_EQ(u(0).page, CSEL_MENU);
    press(0, kCselEvSelDown);
    cselInputStep();
    press(0, kCselEvSelDown);
    cselInputStep();
    EXPECT_EQ(cselWork()->selected, 8);
    EXPECT_EQ(u(0).page, CSEL_DONE);
    press(0, 0, kCselDecide);
    EXPECT_EQ(cselInputStep(), 2);
}

TEST_F(Sides, SingleUserCheck) {
    cselDefaults();
    CselWork* w = cselWork();
    for (auto& c : w->copy) c.side = 0;
    w->copy[0].side = -1;
    const struct { s8 s0, s1; int fires; } cases[] = {{-1, 0, 0}, {-1, 1, 1}, {0, 0, 1}, {-2, 10, 0}};
    for (auto c : cases) {
        u(0).side = c.s0;
        u(1).side = c.s1;
        EXPECT_EQ(cselSingleUserCheck(), c.fires) << int(c.s0) << " " << int(c.s1);
    }
    w->copy[1].side = 1;   // two users at entry: never fires
    u(0).side = 0;
    EXPECT_EQ(cselSingleUserCheck(), 0);
}

TEST_F(Sides, MarkAnchors) {
    cselDefaults();
    s32 l, r;
    u(1).page = CSEL_SIDE;
    const struct { s8 side; s32 l, r; } cases[] = {{-1, 3, 11}, {0, 11, 19}, {1, 19, 27}, {10, -1, -1}, {-11, -1, 11}, {11, 19, -1}};
    for (auto c : cases) {
        u(1).side = c.side;
        cselMarkAnchors(1, &l, &r);
        EXPECT_EQ(l, c.l) << int(c.side);
        EXPECT_EQ(r, c.r) << int(c.side);
    }
    u(1).page = CSEL_LEVEL;
    u(1).level = 0;
    cselMarkAnchors(1, &l, &r);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(r, 59);
    u(1).page = CSEL_MODE;
    cselMarkAnchors(1, &l, &r);
    EXPECT_EQ(l, 36);
    EXPECT_EQ(r, 37);
    u(0).page = CSEL_DONE;
    cselMarkAnchors(0, &l, &r);
    EXPECT_EQ(l, -1);
}

TEST_F(Sides, ScreenStepsToALeave) {
    cselWork()->step = 0;
    EXPECT_EQ(cselScreenStep(), 0);
    EXPECT_EQ(cselWork()->step, 1);
    cselScreenStep();
    EXPECT_EQ(cselWork()->step, 2);
    EXPECT_EQ(cselScreenStep(), 0);   // no pad pressed: the screen stays
    EXPECT_EQ(cselWork()->step, 2);
    // A decision: step 10 notes the check, 11 leaves with the records applied.
    u(0).side = -2;
    u(0).level = 3;
    cselWork()->result = 2;
    cselWork()->step = 10;
    int r = 0;
    for (int f = 0; f < 4 && r == 0; ++f) r = cselScreenStep();
    EXPECT_EQ(r, 2);
    EXPECT_EQ(cselWork()->step, 0);
    EXPECT_EQ(mchUserBlock()->users[0].secondaryMark, 1);
    EXPECT_EQ(mchUserBlock()->users[0].switchMode, 3);
    EXPECT_EQ(mstMenuFlagC(), 2);   // the leave kind, for the menu
    // A cancel puts the sides of the entry back (a 10 there becomes the centre).
    cselScreenStep();
    cselWork()->copy[1].side = 10;
    u(1).side = 1;
    cselWork()->result = 1;
    cselWork()->step = 10;
    r = 0;
    for (int f = 0; f < 4 && r == 0; ++f) r = cselScreenStep();
    EXPECT_EQ(r, 1);
    EXPECT_EQ(u(1).side, 0);
}

// The side select scene keeps its step in slot 40 while the screen stands;
// only the screen's decision ends it: a cancel starts the screen again.
TEST_F(Sides, TheSideStepEndsOnlyOnTheSideSelectsDecision) {
    cselWork()->step = 0;
    mstSceneWord(kMstSlotOnlineSide) = 0;
    EXPECT_EQ(mstOnlineSideStep(), 0);
    EXPECT_EQ(mstSceneWord(kMstSlotOnlineSide), 1);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(mstOnlineSideStep(), 0) << "no pad pressed: the screen stands";
    EXPECT_EQ(mstSceneWord(kMstSlotOnlineSide), 2);
    EXPECT_EQ(cselWork()->step, 2);
    cselWork()->result = 1;
    cselWork()->step = 10;
    for (int n = 0; n < 8; ++n) EXPECT_EQ(mstOnlineSideStep(), 0) << "a cancel is not the scene's end";
    EXPECT_EQ(mstSceneWord(kMstSlotOnlineSide), 2);
    EXPECT_EQ(cselWork()->step, 2) << "the screen is up again";
    cselWork()->result = 2;
    cselWork()->step = 10;
    int done = 0;
    for (int n = 0; n < 8 && !done; ++n) done = mstOnlineSideStep();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(mstSceneWord(kMstSlotOnlineSide), 0);
}

class SidesDb : public dbrig::Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        install();
        cselForget();
        gwbSetGameMode(GAME_MODE_EXHIBITION);
    }
    void TearDown() override {
        cselForget();
        Rig::TearDown();
    }
};

TEST_F(SidesDb, ControllerRecordsAreClamped) {
    CselUser* u = cselUsers();
    u8* c = dbUserDataControllerRecord(0);
    ASSERT_NE(c, nullptr);
    c[0] = 200;
    c[1] = 1;
    c[2] = 7;
    c[3] = 99;
    cselFillNames(u);
    EXPECT_EQ(u[0].level, 10);
    EXPECT_EQ(u[0].mode, 0);
    EXPECT_EQ(u[0].slot, 10);
    EXPECT_EQ(u[0].levelFlag, 1);
    // Applying writes the settings back in the record's order.
    u[0].level = 4;
    u[0].mode = 2;
    u[0].slot = 3;
    cselApply(u);
    EXPECT_EQ(c[0], 4);
    EXPECT_EQ(c[2], 2);
    EXPECT_EQ(c[3], 3);
}

}  // namespace

namespace {

// The screen on the disc's layout: one level meter a pad, its bar the level
// over 10, shown with the pad's level page only.
TEST_F(Sides, LevelMetersFollowTheLevels) {
    // an earlier test's fonts lie in the console memory the fixture has reset
    fontSysInit(0);
    lytResetLists();
    const auto bytes = lytw::oneLayout(lytw::sideSelectLayoutText());
    void* block = memAllocAny(u32(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    ASSERT_NE(lytRegister(66673, block, u32(bytes.size()), memGetCurrentHeap()), nullptr);
    cselDefaults();
    u(0).level = 7;
    u(1).level = 10;
    u(0).page = CSEL_LEVEL;
    cselScreenBuild();
    cselScreenDraw();
    for (int p = 0; p < 8; ++p) ASSERT_NE(cselLevelMeter(p), nullptr) << p;
    EXPECT_FLOAT_EQ(mnMeterScale(cselLevelMeter(0)), 0.7f);
    EXPECT_FLOAT_EQ(mnMeterScale(cselLevelMeter(1)), 1.0f);
    EXPECT_TRUE(cselLevelMeter(0)->bar->visible);
    EXPECT_FALSE(cselLevelMeter(1)->bar->visible) << "pad 1 is not on its level page";
    u(0).level = 0;
    cselScreenDraw();
    EXPECT_FLOAT_EQ(mnMeterScale(cselLevelMeter(0)), 0.0f);
    cselScreenClose();
    EXPECT_EQ(cselLevelMeter(0), nullptr);
    lytUnload(66673);
}

}  // namespace
