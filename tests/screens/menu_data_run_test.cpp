// The main menu's shared data on the sample disc: they come in once the menu's
// own screen is up, the menu shows their pictures, and a match chosen in the
// menu takes none of them along.
#include "support/program_rig.h"

#include "console/ctrl.h"
#include "gfx2d/font.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "menu/sample_menu.h"
#include "overlays/select1/select1_pictures.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "menu/header.h"
#include "menu/menu_resources.h"
#include "runtime/game_work.h"
#include "players/special_match.h"
#include "screens/misc/loading_panels.h"

#include <string>
#include "screens/setup/main_menu.h"
#include "screens/setup/setup_services.h"

#include <gtest/gtest.h>

namespace {

struct Seen {
    u32 menuOpen = 0, dataIn = 0, entered = 0;
    int pictureLayer[3] = {-1, -1, -1};   // 20574 of slot 280, 20595 of the title slot, 20073 of slot 312
    bool madePicture = false, lateLayout = false, messages = false, backdrop = false;
    bool residentInMatch = true;
    u32 presses = 0;   // 1: choose the match once the data are in
};
Seen gSeen;

void hook(u32 frame) {
    Seen& s = gSeen;
    if (flowGetMode(0) == FLOW_MAIN_MENU) {
        if (!s.menuOpen && mnSampleMenuIsOpen()) s.menuOpen = frame;
        if (!s.entered && mstMenuExit() == MST_EXIT_MENU) s.entered = frame;
        if (!s.dataIn && mstMenuState()->dataResident) {
            s.dataIn = frame;
            s.pictureLayer[0] = s1oPictureLayer(280, 20574);
            s.pictureLayer[1] = s1oPictureLayer(282, 20595);
            s.pictureLayer[2] = s1oPictureLayer(312, 20073);
            s.madePicture = txhFind(20574) != nullptr && txhFind(20230) == nullptr;
            s.messages = msgFindTable(langFileId(20)) != nullptr;
        }
        // the late requests are out as the data count as in; the backdrop pane's layout came with the data
        if (s.dataIn && frame == s.dataIn + 15) {
            s.lateLayout = lytFind(66676) != nullptr;
            s.backdrop = lytFind(66712) != nullptr && txhFind(20563) != nullptr && mstBackKind() == 8;
        }
    }
    if (flowGetMode(0) == FLOW_MATCH_PREP) s.residentInMatch = mstMenuState()->dataResident != 0;
    u32 press = 0;
    if (s.presses && s.dataIn && (frame == s.dataIn + 20 || frame == s.dataIn + 60)) press = PSP_CTRL_CROSS;
    ctrl::setInput(press, 128, 128);
}

TEST(MenuDataRun, TheMenuDataComeInBehindTheOpenMenuAndStayOutOfTheMatch) {
    if (rig::sampleDisc().empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    gSeen.presses = 1;
    ctrl::reset();
    ASSERT_EQ(rig::runProgram(rig::sampleDisc(), 700, hook), 0);
    ctrl::reset();
    const Seen& s = gSeen;
    ASSERT_NE(s.menuOpen, 0u);
    ASSERT_NE(s.entered, 0u) << "requests 0 and 1 ran";
    EXPECT_LE(s.entered, s.menuOpen);
    ASSERT_NE(s.dataIn, 0u);
    EXPECT_GT(s.dataIn, s.menuOpen) << "the menu's own screen first";
    EXPECT_EQ(s.pictureLayer[0], 9);
    EXPECT_EQ(s.pictureLayer[1], 23);
    EXPECT_EQ(s.pictureLayer[2], 10);
    EXPECT_TRUE(s.madePicture) << "shown pictures are made, the backdrops wait for their kind";
    EXPECT_TRUE(s.lateLayout);
    EXPECT_TRUE(s.backdrop) << "the menu stands on its backdrop pane";
    EXPECT_TRUE(s.messages);
    EXPECT_FALSE(s.residentInMatch);
    EXPECT_EQ(s1oPictureLayer(280, 20574), -1) << "the pictures went back with the data";
    EXPECT_EQ(s1oPictureLayer(312, 20563), -1);
    EXPECT_EQ(lytFind(66712), nullptr);
}

}  // namespace

namespace {

// The panel sets of the special match kinds find their files on the disc:
// kind 16's plates, kind 18's plates and its stage picture, and every layout.
struct PanelSeen {
    int kind = -1;
    int step = 0;   // 0 start the next kind, 1 loading
    int next = 0;
    std::string missing;
    int loaded = 0;
};
PanelSeen gPanels;

void checkSet() {
    const LdpPanelSet* set = ldpSetCurrent();
    for (int i = 0; set && i < set->count; ++i) {
        const LdpResEntry& e = set->list[i];
        bool in = true;
        if (e.type == MN_RES_TEXFILE) in = txhFileFind(langTexFileId(int(e.value))) != nullptr;
        if (e.type == MN_RES_LAYOUT) in = lytFind(e.value) != nullptr;
        if (e.type == MN_RES_MSGFILE) in = msgFindTable(langFileId(int(e.value))) != nullptr;
        if (e.type == MN_RES_FONT) in = fontIsLoaded(int(e.value)) == 1;
        if (!in) gPanels.missing += std::to_string(set->kind) + ":" + std::to_string(e.type) + ":" + std::to_string(e.value) + " ";
    }
}

void panelHook(u32 frame) {
    PanelSeen& p = gPanels;
    if (flowGetMode(0) != FLOW_MAIN_MENU || frame < 600 || p.next > 2) return;
    if (p.step == 0) {
        const int flags[3][2] = {{0, 0}, {1, 0}, {0, 1}};   // kinds 3, 16 and 18
        mmsSetSpecialFlagA(u8(flags[p.next][0]));
        mmsSetSpecialFlagB(u8(flags[p.next][1]));
        ldpSetStart(3);
        p.step = 1;
        return;
    }
    if (!ldpSetLoadStep() || !fileAllDone()) return;
    checkSet();
    p.loaded++;
    ldpSetFree();
    p.step = 0;
    p.next++;
}

TEST(MenuDataRun, ThePanelSetsOfEveryMatchKindFindTheirFiles) {
    if (rig::sampleDisc().empty()) GTEST_SKIP() << "no sample disc";
    gPanels = {};
    ASSERT_EQ(rig::runProgram(rig::sampleDisc(), 760, panelHook), 0);
    mmsSetSpecialFlagA(0);
    mmsSetSpecialFlagB(0);
    EXPECT_EQ(gPanels.loaded, 3);
    EXPECT_EQ(gPanels.missing, "");
}

}  // namespace

namespace {

// Game mode 12's unload keeps the header's picture-style layout: the menu
// holds it past the unload, the next load finds it held, the header draws
// its picture styles with it, and the next unload in another mode gives it
// back once; the load after that asks for it afresh.
constexpr u32 kHeaderLayout = kMnHeaderLayoutAB;
struct Held {
    bool loaded = false;
    int uses = -1, kept = -1;
};
Held heldNow() { return {lytFind(kHeaderLayout) != nullptr, mnResUseCount(MN_RES_LAYOUT, kHeaderLayout), mstMenuHeaderLayoutKept()}; }

struct KeepSeen {
    int phase = 0;   // 0 wait, 1 unload in mode 12, 2 reload, 3 unload in mode 0, 4 reload, 5 done
    u32 dataIn = 0;
    Held afterKeep, reloaded, afterRelease, loadedAgain;
    int headerStyle = -1;
    bool headerBar = false;
};
KeepSeen gKeep;

void keepHook(u32 frame) {
    KeepSeen& k = gKeep;
    ctrl::setInput(0, 128, 128);
    if (flowGetMode(0) != FLOW_MAIN_MENU) return;
    const bool resident = mstMenuState()->dataResident != 0;
    switch (k.phase) {
    case 0:
        if (resident && !k.dataIn) k.dataIn = frame;
        if (k.dataIn && frame == k.dataIn + 20) {
            gwbSetGameMode(12);
            k.phase = 1;
        }
        break;
    case 1:
    case 3:
        if (mstMenuDataUnloadStep() != 1) break;
        (k.phase == 1 ? k.afterKeep : k.afterRelease) = heldNow();
        k.phase++;
        break;
    case 2:
        if (!resident) break;
        k.reloaded = heldNow();
        mnHeaderSetBasis(6, 0x12C0019, 1);
        k.headerStyle = mnHeaderState()->style;
        k.headerBar = mnHeaderInst(4) != nullptr;
        gwbSetGameMode(GAME_MODE_EXHIBITION);
        k.phase = 3;
        break;
    case 4:
        if (!resident) break;
        k.loadedAgain = heldNow();
        k.phase = 5;
        break;
    default: break;
    }
}

TEST(MenuDataRun, GameModeTwelveKeepsTheHeadersLayoutUntilAnotherModesUnload) {
    if (rig::sampleDisc().empty()) GTEST_SKIP() << "no sample disc";
    gKeep = {};
    ctrl::reset();
    ASSERT_EQ(rig::runProgram(rig::sampleDisc(), 900, keepHook), 0);
    gwbSetGameMode(GAME_MODE_EXHIBITION);
    const KeepSeen& k = gKeep;
    ASSERT_EQ(k.phase, 5);
    EXPECT_TRUE(k.afterKeep.loaded) << "game mode 12's unload keeps it";
    EXPECT_EQ(k.afterKeep.uses, 1);
    EXPECT_EQ(k.afterKeep.kept, 1);
    EXPECT_TRUE(k.reloaded.loaded);
    EXPECT_EQ(k.reloaded.uses, 1) << "the load finds it held and asks for no second copy";
    EXPECT_EQ(k.headerStyle, 6);
    EXPECT_TRUE(k.headerBar) << "the header's picture style draws with the kept layout";
    EXPECT_FALSE(k.afterRelease.loaded) << "another mode's unload gives it back";
    EXPECT_EQ(k.afterRelease.uses, 0);
    EXPECT_EQ(k.afterRelease.kept, 0);
    EXPECT_TRUE(k.loadedAgain.loaded);
    EXPECT_EQ(k.loadedAgain.uses, 1) << "the list holds it again, once";
    EXPECT_EQ(k.loadedAgain.kept, 0);
}

}  // namespace
