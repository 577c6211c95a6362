#include "console/io.h"
#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "football/attract_demo.h"
#include "football/match_conditions.h"
#include "football/user_data.h"
#include "gfx2d/sprite.h"
#include "football/user_record.h"
#include "gfx2d/char_flags.h"
#include "gfx2d/message_files.h"
#include "gfx2d/widget.h"
#include "gfx3d/busy_indicator.h"
#include "menu/menu_resources.h"
#include "gfx3d/display_core.h"
#include "gfx3d/fade.h"
#include "football/match_situation.h"
#include "menu/menu_task.h"
#include "menu/now_loading.h"
#include "console/ctrl.h"
#include "console/utility_osk.h"
#include "menu/edit_mode.h"
#include "menu/text_input.h"
#include "overlays/edit/edit.h"
#include "screens/misc/emblem_editor.h"
#include "overlays/ime/ime.h"
#include "players/character_resource.h"
#include "runtime/flow_state.h"
#include "runtime/memory_areas.h"
#include "overlay_image.h"
#include "overlays/common/standin.h"
#include "overlays/game/game.h"
#include "overlays/overlay_rig.h"
#include "packed_writer.h"
#include "players/character_record.h"
#include "players/match_characters.h"
#include "players/player_pose.h"
#include "program/hooks.h"
#include "runtime/file_loader.h"
#include "program/flow.h"
#include "program/frame.h"
#include "program/game_work_setup.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"
#include "runtime/pad.h"
#include "runtime/settings.h"
#include "program/startup.h"
#include "runtime/sys_utils.h"
#include "screens/setup/setup_flow.h"
#include "screens/setup/ending.h"
#include "sound/misc/title_steps.h"

#include "console/umd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A console with heaps, the loader on the host direct device and the overlay
// manager, with the stand-in images written as files.
class FlowRig : public ovlrig::Rig {
protected:
    void SetUp() override {
        ovlrig::Rig::SetUp();
        sceUmdActivate(1, "disc0:");   // the intro's movie reads the disc
        prgInstallHooks();
        u32 n = 0;
        const StandIn* const* all = stiAll(&n);
        for (u32 i = 0; i < n; i++)
            if (ovlGetFileId(all[i]->overlay) != 0xFFFFFFFFu) putStandIn(*all[i]);
        padInit();
        flowResetForTest();
        gwbReset();
        // The picture faded in, as after the boot.
        while (!fadeRequest(0, 255)) fadeRequestTask();
        mnNowLoadingClose(0);
    }

    void TearDown() override {
        press(0);
        padShutdown();
        ovlrig::Rig::TearDown();
    }

    static void press(u16 held) {
        PadState* p = const_cast<PadState*>(padGetState(0));
        p->status = 0;
        p->buttons = u16(~held);
        p->leftX = p->leftY = p->rightX = p->rightY = 128;
        padDerive(0);
    }

    // One frame of the flow with the loader's frame service and the fade task.
    static void frame() {
        flowFrame();
        fadeRequestTask();
        for (int n = 0; n < 50 && !fileAllDone(); n++) fileFrameService();
    }

};

using FlowModes = FlowRig;

TEST_F(FlowModes, HandOverInsideAModeStartsTheNextModeAtFrameOne) {
    static bool handOver = false;
    flowSetUserHook([] {
        if (handOver) flowSetMode(0, 555);  // no mode function: runs nothing
    });
    flowSetMode(0, FLOW_USER_HOOK);
    flowSetMode(1, 7);
    flowSetMode(2, 9);
    EXPECT_EQ(flowGetMode(2), 9);
    flowSetMode(1, 8);
    EXPECT_EQ(flowGetMode(2), 0);  // a level's change clears the deeper ones
    flowFrame();
    EXPECT_EQ(flowGetFrames(0), 1);
    EXPECT_EQ(flowGetFrames(1), 1);
    handOver = true;
    flowFrame();
    handOver = false;
    EXPECT_EQ(flowGetMode(0), 555);
    EXPECT_EQ(flowGetFrames(0), 1);
    EXPECT_EQ(flowGetMode(1), 0);
    flowFrame();
    EXPECT_EQ(flowGetMode(0), 555);
    EXPECT_EQ(flowGetFrames(0), 2);
    flowNextMode(0);
    EXPECT_EQ(flowGetMode(0), 556);
    EXPECT_EQ(flowGetFrames(0), 0);
    // Out-of-range levels are ignored.
    flowSetMode(3, 1);
    flowSetMode(-1, 1);
    EXPECT_EQ(flowGetMode(3), 0);
    EXPECT_EQ(flowGetMode(0), 556);
    flowReset();
    for (int l = 0; l < kFlowLevels; l++) {
        EXPECT_EQ(flowGetMode(l), 0);
        EXPECT_EQ(flowGetFrames(l), 0);
    }
}

// Modes whose functions stay where they are, and values outside the table:
// the mode stays and every level's frame counter advances.
TEST_F(FlowModes, DispatchKeepsTheModeAndCountsFrames) {
    for (s32 mode : {4, 8, 11, 12, 14, 15, 16, 17, 18, 19, 20, 99, 102, -1, 1000}) {
        SCOPED_TRACE(mode);
        const u32 menuFrames = mstMenuFrames();
        flowSetMode(0, mode);
        flowSetMode(1, 3);
        flowSetMode(2, 4);
        flowFrame();
        flowFrame();
        EXPECT_EQ(flowGetMode(0), mode);
        EXPECT_EQ(flowGetMode(1), 3);
        for (int l = 0; l < kFlowLevels; l++) EXPECT_EQ(flowGetFrames(l), 2);
        EXPECT_EQ(mstMenuFrames() - menuFrames, mode == FLOW_MAIN_MENU ? 2u : 0u);
    }
}

// Step 0 of the start hub at every position of its cycle, with the skip flag
// clear and set.
TEST_F(FlowModes, StartHubCycle) {
    struct Case {
        u32 pass;
        u8 skip;
        s32 mode, step;   // after the frame
        u8 itemKind, demoKind, skipAfter, demoCountAdded;
    };
    const Case cases[] = {
        {0, 0, 3, 1, 1, 3, 0, 0},   {1, 0, 3, 1, 4, 3, 0, 0},  {2, 0, 3, 1, 2, 3, 0, 0},
        {3, 0, 13, 0, 4, 0, 0, 0},  {4, 0, 13, 0, 4, 2, 0, 0}, {5, 0, 3, 1, 4, 3, 0, 1},
        {6, 0, 3, 1, 1, 3, 0, 0},   {7, 0, 3, 1, 4, 3, 0, 0},  {8, 0, 13, 0, 4, 0, 0, 0},
        {9, 0, 13, 0, 4, 2, 0, 0},  {10, 0, 3, 1, 4, 3, 0, 1}, {11, 0, 3, 1, 1, 3, 0, 0},
        {12, 0, 3, 1, 4, 3, 0, 0},  {13, 0, 13, 0, 4, 0, 0, 0}, {14, 0, 13, 0, 4, 2, 0, 0},
        {15, 0, 3, 1, 4, 3, 0, 1},  {16, 0, 3, 1, 1, 3, 0, 0},
        // With the skip flag set, titles and demonstrations restart the hub;
        // a movie item clears the flag and plays.
        {0, 1, 3, 0, 1, 3, 1, 0},   {2, 1, 3, 0, 2, 3, 1, 0},  {3, 1, 3, 0, 4, 0, 1, 0},
        {4, 1, 3, 0, 4, 2, 1, 0},   {1, 1, 3, 1, 4, 3, 0, 0},  {5, 1, 3, 1, 4, 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pass " << c.pass << " skip " << int(c.skip));
        flowSetMode(0, FLOW_START_HUB);
        FlowHubState& h = flowHub();
        h.passCount = c.pass;
        h.skipFlag = c.skip;
        h.demoCount = 0;
        flowFrame();
        EXPECT_EQ(flowGetMode(0), c.mode);
        EXPECT_EQ(flowGetMode(1), c.step);
        EXPECT_EQ(h.passCount, c.pass + 1);
        EXPECT_EQ(h.itemKind, c.itemKind);
        EXPECT_EQ(h.demoKind, c.demoKind);
        EXPECT_EQ(h.skipFlag, c.skipAfter);
        EXPECT_EQ(h.demoCount, c.demoCountAdded);
    }
}

TEST_F(FlowModes, AttractModeTakesStartOrCrossAsSkip) {
    flowSetAttractOn(0);
    struct Case { u16 button; u8 skip; };
    const Case cases[] = {{0, 0}, {PAD_CIRCLE, 0}, {PAD_START, 1}, {PAD_CROSS, 1}};
    for (const Case& c : cases) {
        flowSetMode(0, FLOW_ATTRACT);
        flowHub().skipFlag = 0;
        press(0);
        press(c.button);
        flowFrame();
        EXPECT_EQ(flowHub().skipFlag, c.skip) << c.button;
        // The demonstration ends at once and hands back to the hub.
        EXPECT_EQ(flowGetMode(0), FLOW_START_HUB);
    }
    flowSetAttractOn(1);
}

// Under the attract switch the kind picks the variant: 1 and 3 the playback,
// 4 and above none (the mode ends in its first frame with the kind at 1).
TEST_F(FlowModes, AttractKindsPickTheirVariants) {
    flowSetAttractOn(1);
    struct Case { u8 kind; u8 variant; bool ends; u8 kindAfter; };
    const Case cases[] = {{0, ATR_ENTRANCE, false, 0}, {1, ATR_PLAYBACK, false, 1}, {2, ATR_MATCH, false, 2},
                          {3, ATR_PLAYBACK, false, 3}, {4, ATR_NONE, true, 1}, {9, ATR_NONE, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        atrResetForTest();
        flowSetMode(0, FLOW_ATTRACT);
        flowHub().demoKind = c.kind;
        flowFrame();
        EXPECT_EQ(atrState().variant, c.variant);
        EXPECT_EQ(flowGetMode(0), c.ends ? FLOW_START_HUB : FLOW_ATTRACT);
        EXPECT_EQ(flowHub().demoKind, c.kindAfter);
    }
    flowSetAttractOn(1);
    atrResetForTest();
}

// The match variant's play step: frames count while the engine's play runs
// (flow level 0 at 4) and no replay, level-1 step 12 or situation 5 holds it;
// START is ignored in those frames; the end comes in the frame the count
// reaches 70 times the logic rate plus 1.
TEST_F(FlowModes, TheMatchDemonstrationEndsAfterItsPlayTimeOrOnStart) {
    ASSERT_EQ(loadNow(kGmoOverlay), 1);
    static int matchFrames = 0;
    atrSetHooks(AtrHooks{[] { ++matchFrames; }, nullptr, nullptr});
    GameWorkBlock* g = gwbGet();
    g->logicFrameRate = 30;
    auto playStep = [&] {
        atrResetForTest();
        atrState().step = 8;
        matchFrames = 0;
        g->run.situation = 0;
        g->run.frameModeByte = 0;
        gmoFlowSet(1, 0);
    };
    playStep();
    gmoFlowSet(0, 3);   // before play: nothing counted
    for (int i = 0; i < 50; ++i) atrMatchDemo();
    EXPECT_EQ(atrState().playFrames, 0);
    gmoFlowSet(0, 4);
    int frames = 0;
    while (atrState().step == 8 && frames < 5000) {
        atrMatchDemo();
        ++frames;
    }
    EXPECT_EQ(frames, 70 * 30 + 1);
    EXPECT_EQ(atrState().step, 9);
    EXPECT_EQ(g->run.frameModeByte, 1);
    EXPECT_EQ(matchFrames, frames + 50);

    // START while situation 5 or step 12 holds the play is not seen.
    for (int hold = 0; hold < 2; ++hold) {
        SCOPED_TRACE(hold);
        playStep();
        if (hold == 0) g->run.situation = 5;
        else gmoFlowSet(1, 12);
        press(0);
        press(PAD_START);
        atrMatchDemo();
        EXPECT_EQ(atrState().step, 8);
        EXPECT_EQ(atrState().playFrames, 0);
        g->run.situation = 0;
        gmoFlowSet(1, 0);
        press(0);
        press(PAD_START);
        atrMatchDemo();
        EXPECT_EQ(atrState().step, 9);
    }
    press(0);
    prgInstallHooks();
    atrResetForTest();
}

TEST_F(FlowModes, DebugMenuCursorWrapsAndCrossStarts) {
    flowSetMode(0, FLOW_DEBUG_MENU);
    struct Case { s32 from; u16 button; s32 to; };
    const Case cases[] = {{0, PAD_UP, 15}, {15, PAD_DOWN, 0}, {3, PAD_DOWN, 4}, {3, PAD_UP, 2}, {3, PAD_UP | PAD_DOWN, 2}};
    for (const Case& c : cases) {
        flowDebugSetCursor(c.from);
        press(0);
        press(c.button);
        flowFrame();
        EXPECT_EQ(flowDebugCursor(), c.to) << c.from << " " << c.button;
        EXPECT_EQ(flowGetMode(0), FLOW_DEBUG_MENU);
    }
    // CROSS on "TRAINING": chosen, then back to the entry choice.
    flowDebugSetCursor(6);
    press(0);
    press(PAD_CROSS);
    flowFrame();
    press(0);
    flowFrame();
    EXPECT_EQ(flowGetMode(0), FLOW_DEBUG_MENU);
    // A second frame without CROSS does not start anything.
    flowFrame();
    EXPECT_EQ(flowGetMode(0), FLOW_DEBUG_MENU);
    // CROSS on "SELECT" leads to the main menu.
    flowDebugSetCursor(7);
    press(PAD_CROSS);
    flowFrame();
    press(0);
    flowFrame();
    EXPECT_EQ(flowGetMode(0), FLOW_MAIN_MENU);
}

TEST_F(FlowModes, DebugMenuEntries) {
    struct Case { const char* name; s32 mode, level1; u8 gameMode; };
    const Case cases[] = {
        {"GAME", 9, 0, 0},   {"DEMO", 100, 0, 0},     {"ENTER", 10, 10, 0},   {"ENDING", 14, 0, 0},
        {"DY", 7, 0, 4},     {"CUP", 7, 0, 1},        {"TRAINING", 100, 0, 0}, {"SELECT", 4, 0, 0},
        {"EDIT", 100, 0, 0}, {"NETWORK", 100, 0, 0},  {"ADHOC", 100, 0, 0},   {"MEMORYCARD", 100, 0, 0},
        {"MOVIE", 100, 0, 0}, {"USER", 101, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto at = std::find_if(std::begin(kFlowDebugEntryNames), std::end(kFlowDebugEntryNames),
                                     [&](const char* n) { return std::string(n) == c.name; });
        ASSERT_NE(at, std::end(kFlowDebugEntryNames));
        gwbGet()->gameMode = 0;
        cndSetMatchFlag(9);
        *mstSetup() = MatchSetup{};
        flowSetMode(0, FLOW_DEBUG_MENU);
        flowDebugSetCursor(s32(at - std::begin(kFlowDebugEntryNames)));
        press(0);
        press(PAD_CROSS);
        flowFrame();
        press(0);
        flowFrame();
        EXPECT_EQ(flowGetMode(0), c.mode);
        EXPECT_EQ(flowGetMode(1), c.level1);
        EXPECT_EQ(gwbGet()->gameMode, c.gameMode);
        if (c.mode == FLOW_MATCH) {
            EXPECT_EQ(cndGetMatchFlag(), 0);
        }
        if (c.mode == FLOW_ENTER) {
            EXPECT_EQ(mstSetup()->stadium, 1);
        }
        if (c.mode == FLOW_ENDING) {
            EXPECT_EQ(mstSetup()->night, 1);
            EXPECT_EQ(mstEndingFocus()->actorA, 5);
            EXPECT_EQ(mstEndingFocus()->actorB, 5);
            EXPECT_EQ(mstEndingFocus()->byte3, 12);
        }
        if (c.mode == FLOW_DEBUG_MENU) {
            // Back to the choice: the next frame without CROSS stays.
            flowFrame();
            EXPECT_EQ(flowGetMode(0), FLOW_DEBUG_MENU);
        }
    }
}

// Mode 6 lays out the edit memory, loads the edit and text-input overlays,
// runs the edit overlay (the emblem page) and goes back to the menu.
TEST_F(FlowModes, EditModeRunsTheEditOverlayAndGoesBackToTheMenu) {
    ctrl::reset();
    utility::resetOsk();
    logCapture(true);
    logClearCaptured();
    const u32 requests = chrLoadRequests();
    flowSetMode(0, FLOW_EDIT);
    frame();
    EXPECT_EQ(mnEditModeStep(), 1);
    EXPECT_EQ(marEditLayoutActive(), 1);
    EXPECT_EQ(chrResourceSlots()[0].fileId, 5u);
    EXPECT_EQ(chrLoadRequests(), requests + 1);
    int n = 0;
    while (mnEditModeStep() != 3 && n++ < 20) frame();
    ASSERT_EQ(mnEditModeStep(), 3);
    EXPECT_EQ(ovlGetAreaOverlay(kEdoArea), kEdoOverlay);
    EXPECT_EQ(ovlGetAreaOverlay(kImoArea), kImoOverlay);
    for (n = 0; n < 20 && !emdIsRunning(); ++n) frame();   // the page's textures are asked for first
    EXPECT_TRUE(logContains("edit: emblem page open"));
    EXPECT_EQ(emdIsRunning(), 1);
    press(PSP_CTRL_START);   // saves (no store here) and leaves
    frame();
    press(0);
    for (n = 0; n < 10 && flowGetMode(0) == FLOW_EDIT; ++n) frame();
    EXPECT_EQ(flowGetMode(0), FLOW_MAIN_MENU);
    EXPECT_TRUE(logContains("edit: emblem page closed"));
    EXPECT_EQ(emdIsOpen(), 0);
    EXPECT_EQ(ovlGetAreaOverlay(kEdoArea), -1);
    EXPECT_EQ(ovlGetAreaOverlay(kImoArea), -1);
    EXPECT_EQ(marEditLayoutActive(), 0);
    EXPECT_EQ(mnEditModeStep(), 0);
    logCapture(false);
    ctrl::reset();
}

// The sequences: record n % 7 of ten files to the edit overlay when it is in
// its area, and the hook's two transitions.
TEST_F(FlowModes, EditSequencesAndTheirHook) {
    logCapture(true);
    logClearCaptured();
    ASSERT_NE(loadNow(kEdoOverlay), 0);
    struct { s32 n; u32 first; } cases[] = {{0, 0x12362}, {3, 0x12362 + 30}, {9, 0x12362 + 20}, {-1, 0x12362 + 60}};
    for (auto c : cases) {
        mnEditStartSequence(c.n);
        EXPECT_EQ(edoSequenceFirstFile(), c.first) << c.n;
    }
    ovlClearArea(kEdoArea);
    mnEditStartSequence(1);   // neither the edit overlay nor the match engine: refused
    EXPECT_TRUE(logContains("gmoPlaybackStart: not resident"));
    logCapture(false);

    static std::vector<std::pair<int, int>> calls;
    calls.clear();
    mnEditSetTransition([](int d, int s) { calls.push_back({d, s}); return 1; });
    mnEditSequenceHook(0, 5, 5, 40);    // closes
    mnEditSequenceHook(0, 24, 5, 40);   // opens
    mnEditSequenceHook(0, 6, 5, 40);    // neither
    mnEditSetTransition(flowTransition);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 32}, {1, 32}}));
}

TEST_F(FlowModes, DebugBootsetRunsTheOverlayAndComesBack) {
    flowSetMode(0, FLOW_DEBUG_MENU);
    flowDebugSetCursor(14);  // BOOTSET
    bsoSetCaller(9);
    press(PAD_CROSS);
    frame();
    press(0);
    EXPECT_EQ(flowDebugStep(), 1);
    int n = 0;
    while (flowDebugStep() == 1 && n++ < 50) frame();
    EXPECT_LT(n, 50);
    EXPECT_EQ(flowGetFrames(0), 1);   // the hand-over to the same mode restarted it
    EXPECT_EQ(flowGetMode(0), FLOW_DEBUG_MENU);
    EXPECT_EQ(bsoGetCaller(), 9);  // from the debug menu: the previous code
    EXPECT_EQ(ovlGetAreaOverlay(9), -1);  // cleared once finished
    frame();
    EXPECT_EQ(flowGetMode(0), FLOW_DEBUG_MENU);
}

TEST_F(FlowModes, UserHookRunsOnlyWhenSet) {
    static int calls = 0;
    flowSetMode(0, FLOW_USER_HOOK);
    flowFrame();
    EXPECT_EQ(calls, 0);
    flowSetUserHook([] { calls++; });
    flowFrame();
    flowFrame();
    EXPECT_EQ(calls, 2);
}

TEST_F(FlowModes, TransitionClosesTheLoadingScreenOrFades) {
    mnTaskListsCreate();
    auto step = [] {
        mnTaskRunBeginList();
        fadeRequestTask();
        fadeStep();
    };
    int n = 0;
    while (!mnNowLoadingOpen(0) && n++ < 100) step();
    ASSERT_EQ(mnNowLoadingIsShown(), 1);
    // Another direction while the screen is up: its shown state, no fade of its own.
    EXPECT_EQ(flowTransition(1, 8), 1);
    // Direction 0 closes it: 0 while it goes, 1 once closed with a clear picture.
    EXPECT_EQ(flowTransition(0, 0x1ff), 0);
    n = 0;
    while (!flowTransition(0, 0) && n++ < 200) step();
    EXPECT_EQ(mnNowLoadingIsActive(), 0);
    EXPECT_EQ(flowPictureClear(), 1);
    fadeRequest(1, 8);   // picture covered
    step();
    EXPECT_EQ(flowTransition(0, 8), 0);
    flowResetFade();
    step();
    EXPECT_EQ(flowTransition(0, 8), 1);
    // Fades take frames: 255 / 8 steps of the fade task cover the picture.
    int frames = 0;
    while (!flowTransition(1, 8) && frames < 100) {
        fadeRequestTask();
        ++frames;
    }
    EXPECT_EQ(frames, 32);
    EXPECT_EQ(flowPictureClear(), 0);
    EXPECT_EQ(flowTransition(-1, 8), 0);
    fadeRequestTask();
    EXPECT_EQ(flowTransition(-1, 8), 1);
    EXPECT_EQ(flowFadeInDone(), 0);
}

// A network session that closes to the menu leaves the picture covered when
// no Now-Loading screen is up; the menu lifts the cover then, and only then.
TEST_F(FlowModes, TheMenuUncoversAPictureANetworkSessionLeftCovered) {
    for (const s32 from : {s32(FLOW_MULTI_SESSION), s32(FLOW_ONLINE_A), s32(FLOW_NET_SESSION), s32(FLOW_USER_HOOK)}) {
        SCOPED_TRACE(from);
        flowResetForTest();
        while (!fadeRequest(1, 255)) fadeRequestTask();
        ASSERT_EQ(flowPictureClear(), 0);
        flowSetMode(0, from);
        flowState().level[1].mode = 99;   // past every step: the mode's frame does nothing
        frame();
        flowSetMode(0, FLOW_MAIN_MENU);
        for (int n = 0; n < 40; ++n) frame();
        EXPECT_EQ(flowPictureClear(), from == FLOW_USER_HOOK ? 0 : 1);
    }
}

// ---- the boot modes, through to the start hub and the menu

TEST_F(FlowModes, BootModesReachTheHubThenTheMenuOnAPress) {
    flowReset();
    const u32 ranges = cflgRangeCount();
    int n = 0;
    while (flowGetMode(0) != FLOW_START_HUB && n++ < 200) frame();
    ASSERT_EQ(flowGetMode(0), FLOW_START_HUB);
    EXPECT_EQ(bsoGetCaller(), 4);   // last run from the boot checks
    EXPECT_EQ(ovlGetAreaOverlay(9), 30);   // the boot settings' area cleared, then the title's logo
    EXPECT_EQ(gwbGet()->logicFrameRate, 30);  // the default data step reset the block
    EXPECT_EQ(gfxBusyIndicatorIsOn(), 1);
    EXPECT_EQ(cflgRangeCount() - ranges, 6u);
    EXPECT_EQ(wgtFrameTexture(), 0x4e4fu);
    EXPECT_EQ(msgIsLoaded(langFileId(1)), 0);   // unloaded once the data set was built
    EXPECT_EQ(rtcGetPlaySeconds(), dbUserPlayTime());
    EXPECT_EQ(urecIsEnabled(), 1);
    // The title comes first; START on its step makes the choice, the hub skips
    // to the next movie item, and the movie's result leads to the menu.
    while (flowGetMode(1) != 1 && n++ < 300) frame();
    press(PAD_START);
    while (flowGetMode(1) != 0 && n++ < 300) frame();   // the title's pass ends
    press(0);
    EXPECT_EQ(flowHub().passCount, 1u);
    EXPECT_EQ(flowHub().itemKind, 1);
    EXPECT_EQ(flowHub().skipFlag, 1);
    while (flowGetMode(0) == FLOW_START_HUB && n++ < 400) frame();
    EXPECT_EQ(flowGetMode(0), FLOW_MAIN_MENU);
    const std::vector<std::string> expect = {
        "load 31", "mode 1", "mode 2", "load 42", "load 31", "mode 3", "mode 4",
    };
    EXPECT_EQ(flowTraceLines(), expect);
}

TEST_F(FlowModes, StartHubMovieSkipLeadsToTheMenu) {
    flowSetMode(0, FLOW_START_HUB);
    flowHub().passCount = 1;   // a movie item
    int n = 0;
    while (flowGetMode(1) != 3 && n++ < 100) frame();
    ASSERT_EQ(flowGetMode(1), 3);
    frame();
    frame();
    EXPECT_EQ(flowGetMode(1), 3);   // still playing
    press(PAD_CROSS);
    frame();
    press(0);
    frame();
    EXPECT_EQ(flowGetMode(0), FLOW_MAIN_MENU);
    // Unskipped, a movie goes back to the hub.
    flowSetMode(0, FLOW_START_HUB);
    flowHub().passCount = 7;
    frame();
    n = 0;
    while (flowGetMode(1) != 0 && n++ < 200) frame();
    EXPECT_GE(n, 20);
    EXPECT_EQ(flowGetMode(0), FLOW_START_HUB);
    EXPECT_EQ(flowHub().passCount, 8u);
}

TEST_F(FlowModes, BootFinishLoadsTheLeagueOverlaysAndSeedsTheStreams) {
    flowSetMode(0, FLOW_MAIN_MENU);
    for (int i = 0; i < 5; i++) flowFrame();   // level-0 frames: 5
    int n = 0, r = 0;
    while ((r = sysBootFinish()) == 0 && n++ < 100) {
        for (int k = 0; k < 200 && !fileAllDone(); k++) fileFrameService();
    }
    ASSERT_EQ(r, 1);
    EXPECT_EQ(ovlGetAreaOverlay(5), 17);
    EXPECT_EQ(ovlGetAreaOverlay(6), 19);
    EXPECT_EQ(mnPartsReady(), 1);
    EXPECT_EQ(rndGetState(0), wrapMul(5u, 142970932u));
    EXPECT_EQ(rndGetState(1), wrapMul(5u, 142970932u));
    // Done: it answers 1 from then on.
    EXPECT_EQ(sysBootFinish(), 1);
}

// ---- the match

class FlowMatch : public FlowRig {
protected:
    void startMatch(u8 gameMode, u8 matchFlag) {
        ASSERT_EQ(loadNow(kGmoOverlay), 1);  // as the match preparation leaves it
        gwbReset();
        gwbGet()->gameMode = gameMode;
        cndSetMatchFlag(matchFlag);
        flowResetMatchStep();
        flowSetMode(0, FLOW_MATCH);
    }
    // Frames until the match step reaches `step` (or the mode is left).
    int runToStep(s32 step, int max = 100) {
        int n = 0;
        while (flowGetMode(0) == FLOW_MATCH && flowGetMatchStep() != step && n++ < max) frame();
        return n;
    }
};

TEST_F(FlowMatch, HandsOverByGameModeAfterTheMatch) {
    struct Case { u8 gameMode; u8 returnToMenu; s32 next; };
    const Case cases[] = {
        {0, 0, 4}, {1, 0, 7}, {2, 0, 7}, {4, 0, 7}, {14, 0, 7}, {13, 0, 8}, {7, 0, 4}, {10, 0, 4}, {3, 0, 4},
        {2, 1, 4}, {13, 1, 4},
    };
    logCapture(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "game mode " << int(c.gameMode) << " return " << int(c.returnToMenu));
        startMatch(c.gameMode, 0);
        runToStep(8);
        ASSERT_EQ(flowGetMatchStep(), 8);
        EXPECT_EQ(gwbGet()->run.setupByte, 210);
        GmoRecords* r = gmoRecords();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->lastStep, 8);   // the frame tail hands the step to the engine
        frame();
        frame();
        EXPECT_EQ(flowGetMatchStep(), 8);   // play goes on until the match is over
        gwbGet()->run.matchOver = 1;
        gwbGet()->run.returnToMenu = c.returnToMenu;
        runToStep(-1, 50);
        EXPECT_EQ(flowGetMode(0), c.next);
        EXPECT_EQ(flowGetMatchStep(), 0);
        EXPECT_EQ(gwbGet()->run.returnToMenu, 0);
        EXPECT_EQ(flowHub().demoFinished, 0);
        EXPECT_EQ(ovlGetAreaRecord(10)->state, OVL_AREA_FREE);   // the engine's area released
        ovlClearArea(10);
    }
    // Every engine entry was called while the engine was in its area.
    EXPECT_FALSE(logContains("not resident"));
    logCapture(false);
}

// The full loading sets the characters' kinds: referee, two goalkeepers,
// outfield players; the referee's model is made again.
TEST_F(FlowMatch, TheFullLoadingSetsTheActorsModelKinds) {
    pmdInit();
    for (u32 a = 0; a < 23; ++a) chrMatchCharacter(a)->kind = 9;
    chrMatchCharacter(0)->modelState = 2;
    startMatch(0, 0);
    runToStep(6);
    ASSERT_EQ(flowGetMatchStep(), 6);
    for (u32 a = 0; a < 23; ++a) EXPECT_EQ(chrMatchCharacter(a)->kind, a == 0 ? 2 : a == 1 || a == 12 ? 0 : 1) << a;
    // released (its instance gone), then asked for again with the officials
    EXPECT_EQ(chrMatchCharacter(0)->instance.get(), nullptr);
    EXPECT_EQ(chrMatchCharacter(0)->modelState, 1);
}

TEST_F(FlowMatch, DemonstrationStaysInTheMatchModeAtStepZero) {
    startMatch(0, kMatchFlagDemo);
    runToStep(8);
    ASSERT_EQ(flowGetMatchStep(), 8);
    gwbGet()->run.matchOver = 1;
    int n = 0;
    while (!flowHub().demoFinished && n++ < 50) frame();
    EXPECT_EQ(flowHub().demoFinished, 1);
    EXPECT_EQ(flowGetMode(0), FLOW_MATCH);
    EXPECT_EQ(flowGetMatchStep(), 0);
}

TEST_F(FlowMatch, ReplayAnswerAndUserSideAndBackdrop) {
    dbSetSlot(static_cast<u8*>(mem::staticAlloc(dbSlotSize(0))), 0);
    dbUserDataSettings()->optionWord = 1u << 9;
    dbUserDataSettings()->flagByte = 0xff;
    msitSetRequestBit(1, 1);
    startMatch(0, 0);
    runToStep(8);
    ASSERT_EQ(flowGetMatchStep(), 8);
    EXPECT_EQ(gmoRecords()->userSide, 1);
    ASSERT_NE(flowMatchBackdrop(), nullptr);   // the black backdrop
    EXPECT_EQ(sprListGetCount(flowMatchBackdrop()), 1);
    EXPECT_EQ(sprListGetLayer(flowMatchBackdrop()), 3);
    gwbGet()->run.matchOver = 1;
    runToStep(10);
    EXPECT_EQ(dbUserDataSettings()->flagByte & 2, (gmoReplayAnswer() & 1) << 1);
    msitSetRequestBit(1, 0);
}

TEST_F(FlowMatch, WorkBlockResetAndStartValuesReachTheResidentEngine) {
    ASSERT_EQ(loadNow(kGmoOverlay), 1);
    GmoRecords* r = gmoRecords();
    ASSERT_NE(r, nullptr);
    std::memset(r->setup, 0x5a, sizeof r->setup);
    std::memset(r->sideTable, 0x5a, sizeof r->sideTable);
    gwbReset();
    EXPECT_TRUE(std::all_of(std::begin(r->setup), std::end(r->setup), [](u8 b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(std::begin(r->sideTable), std::end(r->sideTable), [](u32 w) { return w == 0; }));
    struct Case { int net; s32 netSetup; };
    for (const Case c : {Case{0, -1}, Case{1, 573}}) {
        if (c.net) sysNetSessionBegin(1, 0);
        r->eventNode = 5;
        r->replayStart = 0;
        r->startAnswer = 7;
        r->netSetup = 0;
        EXPECT_EQ(gwbStartValues(), 1);
        EXPECT_EQ(r->eventNode, 0u);
        EXPECT_EQ(r->replayStart, 1);
        EXPECT_EQ(r->netSetup, c.netSetup);
        EXPECT_EQ(r->startAnswer, gmoStartQuery(0));
        sysNetSessionEnd();
    }
}

// ---- the whole program on the sample disc

std::vector<s32> gModes;
u32 gMenuFrame = 0;
void recordMode(u32 frame) {
    const s32 m = flowGetMode(0);
    if (gModes.empty() || gModes.back() != m) gModes.push_back(m);
    if (m == FLOW_MAIN_MENU && !gMenuFrame) {
        gMenuFrame = frame;
        sysRequestExit();
    }
}

TEST(FlowProgram, StartupWalksTheBootModesToTheMenu) {
    std::filesystem::path disc = std::filesystem::path(QAL_BINARY_DIR) / "disc";
    if (!std::filesystem::exists(disc / "PSP_GAME")) GTEST_SKIP() << "no sample disc in " << disc;
    mem::init();
    mem::reset();
    kernel::boot();
    io::reset();
    io::setRoot("disc0:", disc.string());
    sysStartupResetForTest();
    sysSettingsResetForTest();
    flowResetForTest();
    gModes.clear();
    gMenuFrame = 0;
    sysSetHostFrameHook(recordMode);
    sysSetFrameLimit(1200);
    flowSetAttractOn(0);   // the title's own choice on its eighth pass
    EXPECT_EQ(sysMain(), 0);
    flowSetAttractOn(1);
    sysSetHostFrameHook(nullptr);
    sysSetFrameLimit(0);
    kernel::halt();
    ASSERT_FALSE(gModes.empty());
    EXPECT_EQ(gModes.back(), FLOW_MAIN_MENU);
    // Unattended, the title makes its choice on its eighth pass.
    EXPECT_GT(gMenuFrame, 0u);
    EXPECT_LT(gMenuFrame, 600u);
    RecordProperty("menuFrame", int(gMenuFrame));
    ASSERT_GE(gModes.size(), 5u);
    EXPECT_EQ(std::vector<s32>(gModes.begin(), gModes.begin() + 4), (std::vector<s32>{0, 1, 2, 3}));
    for (size_t i = 3; i + 1 < gModes.size(); i++)
        EXPECT_TRUE(gModes[i] == FLOW_START_HUB || gModes[i] == FLOW_ATTRACT) << i << ": " << gModes[i];
    // The overlay loads of the boot modes, in order (the title's own steps load the title).
    std::vector<std::string> loads;
    for (const std::string& l : flowTraceLines())
        if (l.rfind("load ", 0) == 0) loads.push_back(l);
    ASSERT_GE(loads.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(loads.begin(), loads.begin() + 3),
              (std::vector<std::string>{"load 31", "load 42", "load 31"}));
}

}  // namespace
