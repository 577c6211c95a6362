/*
 * Drives the main menu's ways out and its re-entry one step at a time. A test posts a request with
 * mstMenuExitSet and runs mstMenuExitStep, which answers 1 once the menu has been left and 0 while
 * it stays; the flow mode and the request still posted show what happened. The re-entry tests fill
 * the load state with a pending return and check what reaches the set-up and the menu state. These
 * states are global, so the fixture resets the menu and load states and puts back the exhibition
 * mode and the main-menu flow.
 */
#include "football/db_rig.h"

#include "net/online.h"
#include "net/session_data.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "screens/setup/main_menu.h"
#include "screens/setup/match_load.h"
#include "screens/setup/setup_flow.h"
#include "screens/setup/setup_services.h"
#include "screens/setup/kit_choice.h"
#include "screens/setup/side_select.h"
#include "football/kits.h"

namespace {

class MainMenu : public dbrig::Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        mstMenuStateResetForTest();
        mstLoadStateResetForTest();
        gwbSetGameMode(GAME_MODE_EXHIBITION);
        flowSetMode(0, FLOW_MAIN_MENU);
    }
};

TEST_F(MainMenu, LeavingForTheEditModeSetsWinter) {
    mstSetup()->winter = 0;
    mstMenuExitSet(MST_EXIT_EDIT);
    EXPECT_EQ(mstMenuExitStep(), 1);
    EXPECT_EQ(mstSetup()->winter, 1);
    EXPECT_EQ(flowGetMode(0), FLOW_EDIT);
    EXPECT_EQ(mstMenuExit(), 0);
}

// A request without a way out is not cleared: the step answers 0 and the same number is still
// posted afterwards.
TEST_F(MainMenu, AnUnknownRequestStaysInTheMenu) {
    for (u16 request : {u16(3), u16(4), u16(15), u16(200)}) {
        mstMenuExitSet(request);
        EXPECT_EQ(mstMenuExitStep(), 0) << request;
        EXPECT_EQ(flowGetMode(0), FLOW_MAIN_MENU) << request;
        EXPECT_EQ(mstMenuExit(), request);
    }
}

// The network ways out: the online session begins of its kind in its flow
// mode; the session mode waits for the Now-Loading screen.
TEST_F(MainMenu, TheNetworkRequestsLeaveForTheirSessions) {
    struct {
        u16 request;
        s32 flow, kind;
    } cases[] = {{MST_EXIT_ONLINE, FLOW_ONLINE_A, 0}, {MST_EXIT_ONLINE_B, FLOW_ONLINE_B, 2}};
    for (auto c : cases) {
        flowSetMode(0, FLOW_MAIN_MENU);
        // Raised first, so that the 0 read after the step shows that leaving for a session clears
        // the option.
        onlSetMatchOption1(1);
        mstMenuExitSet(c.request);
        EXPECT_EQ(mstMenuExitStep(), 1) << c.request;
        EXPECT_EQ(flowGetMode(0), c.flow);
        EXPECT_EQ(onlGetKind(), c.kind);
        EXPECT_EQ(onlGetMatchOption1(), 0);
        EXPECT_EQ(mstMenuExit(), 0);
        onlSetOnline(0);
    }
    flowSetMode(0, FLOW_MAIN_MENU);
    sessSetStartWord(5);
    mstMenuExitSet(MST_EXIT_NET_SESSION);
    EXPECT_EQ(mstMenuExitStep(), 0) << "no Now-Loading screen yet";
    EXPECT_EQ(flowGetMode(0), FLOW_MAIN_MENU);
    EXPECT_EQ(sessGetStartWord(), 5);
    // The session request is still waiting for its screen, so it is withdrawn before the test
    // ends.
    mstMenuExitSet(0);
}

// A backed-out match comes back to the screen its return kind asks for, with
// both clubs and kit bytes restored over the menu entry's blanks.
TEST_F(MainMenu, TheReturnFromTheLoadingRestoresBothClubs) {
    // Within kind 0 the argument matters: 1 gives level 3 and flag 1, while 0 and 3 give level 5
    // and 255. The kind chooses the screen and the back kind, so kind 3 leads to screen 3 and back
    // kind 9.
    struct {
        u8 kind, arg;
        u8 screenId;
        u16 level;
        u8 flagC;
        int back;
    } cases[] = {{0, 0, 0, 5, 255, 2}, {0, 1, 0, 3, 1, 2}, {0, 3, 0, 5, 255, 2}, {3, 0, 3, 5, 255, 9}, {12, 2, 12, 5, 255, 0}};
    for (auto c : cases) {
        mstMenuStateResetForTest();
        // The fourth row leaves back kind 9 and the fifth expects 0, so the back state must not
        // carry over between rows.
        mstBackClear();
        MstLoadState* l = mstLoadState();
        l->returnPending = 1;
        l->returnPair[0] = 68;
        l->returnPair[1] = 69;
        l->returnKit[0] = 0;
        l->returnKit[1] = 1;
        MatchSetup* s = mstSetup();
        // Both clubs are blanked so that 68 and 69 can only come from the returned pair. For the
        // kits only side 1 can show a change, since side 0 is 0 before and after.
        s->teamId[0] = s->teamId[1] = 0xffff;
        s->sideKitChoice[0] = s->sideKitChoice[1] = 0;
        *mstReturnKindPtr() = c.kind;
        mstMenuState()->returnArg = c.arg;
        mstMenuReentry();
        EXPECT_EQ(s->teamId[0], 68);
        EXPECT_EQ(s->teamId[1], 69);
        EXPECT_EQ(s->sideKitChoice[1], 1);
        EXPECT_EQ(l->returnPending, 0);
        EXPECT_EQ(mstMenuState()->screen, c.screenId) << int(c.kind);
        EXPECT_EQ(mstMenuState()->level, c.level) << int(c.kind) << " " << int(c.arg);
        EXPECT_EQ(mstMenuState()->flagC, c.flagC);
        EXPECT_EQ(mstMenuState()->menuState, c.arg);
        EXPECT_EQ(mstBackKind(), c.back) << int(c.kind);
    }
}

TEST_F(MainMenu, NoPendingReturnKeepsTheSetUp) {
    mstSetup()->teamId[0] = 70;
    mstMenuReentry();
    EXPECT_EQ(mstSetup()->teamId[0], 70);
}

TEST_F(MainMenu, UnloadingTheMenuDataTwiceUnloadsOnce) {
    mstMenuState()->dataResident = 1;
    // Preset 5 is a marker: an unload that does its work replaces it with 40, and one that finds
    // nothing resident leaves it. Both answer 1, so a repeated call still counts as done.
    mstGuidePreset(5);
    EXPECT_EQ(mstMenuDataUnloadStep(), 1);
    EXPECT_EQ(mstGuidePresetNow(), 40);
    EXPECT_EQ(mstMenuState()->dataResident, 0);
    mstGuidePreset(5);
    EXPECT_EQ(mstMenuDataUnloadStep(), 1);
    EXPECT_EQ(mstGuidePresetNow(), 5) << "nothing resident: nothing cleared";
}

// Neither value decides alone: mode 0 gives a partial unload on screen 0 but a full one on screen
// 17, while mode 13 is full even on screen 0.
TEST_F(MainMenu, TheMenuDataFullUnloadFollowsTheMode) {
    struct {
        u8 mode, screen;
        int full;
    } cases[] = {{0, 0, 0}, {12, 3, 0}, {0, 17, 1}, {13, 0, 1}, {1, 0, 1}};
    for (auto c : cases) {
        gwbSetGameMode(c.mode);
        mstMenuState()->screen = c.screen;
        EXPECT_EQ(mstMenuDataFull(), c.full) << int(c.mode);
    }
}

}  // namespace

namespace {

// Requests 0 and 1 carry the menu's set-up and entry: the entry clears what a
// visit starts without (kept music, the skipped entrance, the winter flag,
// the special kits), puts the side select's users back, runs the re-entry
// and hands over to the select overlay's menu step.
TEST_F(MainMenu, TheSetUpAndTheEntryLeadToTheMenuStep) {
    // Each step posts the next request itself, from set-up to enter to menu, and answers 0
    // throughout because the menu is never left.
    mstMenuExitSet(MST_EXIT_SET_UP);
    EXPECT_EQ(mstMenuExitStep(), 0);
    EXPECT_EQ(mstMenuExit(), MST_EXIT_ENTER) << "screen 0, preparation and begin with the loader idle";
    mstKeepMusicSet(1);
    mstLoadState()->skipEntrance = 1;
    tkitSetSpecialKit(1, 3);
    mstSetup()->winter = 1;
    // The kit choice carries the set-up's winter byte into the kit winter flag. The assertion
    // makes sure the flag was really up, so the 0 after the entry means something.
    kitChooseAll();
    ASSERT_EQ(kitWinterFlag(), 1);
    // User 3 is moved off its resting side to make the reset visible: the entry puts user 0 at -1
    // and user 3 at 0.
    if (CselUser* u = cselUser(3)) u->side = 2;
    MstLoadState* l = mstLoadState();
    l->returnPending = 1;
    l->returnPair[0] = 68;
    l->returnPair[1] = 69;
    flowSetMode(1, 4);
    EXPECT_EQ(mstMenuExitStep(), 0);
    EXPECT_EQ(mstMenuExit(), MST_EXIT_MENU);
    EXPECT_EQ(mstKeepMusicGet(), 0);
    EXPECT_EQ(l->skipEntrance, 0);
    EXPECT_EQ(kitWinterFlag(), 0);
    EXPECT_EQ(tkitSpecialKit(1), 0);
    EXPECT_EQ(cselUser(0)->side, -1);
    EXPECT_EQ(cselUser(3)->side, 0);
    EXPECT_EQ(mstMenuState()->flagC, 255);
    EXPECT_EQ(flowGetMode(1), 0);
    EXPECT_EQ(l->returnPending, 0) << "the re-entry ran";
    EXPECT_EQ(mstSetup()->teamId[0], 68);
    mstSetup()->winter = 0;
}

}  // namespace
