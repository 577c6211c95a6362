// The main menu's shared data on the sample disc: they come in once the menu's
// own screen is up, the menu shows their pictures, and a match chosen in the
// menu takes none of them along.
#include "support/program_rig.h"

#include "console/ctrl.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "menu/sample_menu.h"
#include "overlays/select1/select1_pictures.h"
#include "runtime/flow_state.h"
#include "screens/setup/main_menu.h"

#include <gtest/gtest.h>

namespace {

struct Seen {
    u32 menuOpen = 0, dataIn = 0, entered = 0;
    int pictureLayer[3] = {-1, -1, -1};   // 20574 of slot 280, 20595 of the title slot, 20073 of slot 312
    bool madePicture = false, lateLayout = false, messages = false;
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
        // the late requests are out as the data count as in
        if (s.dataIn && frame == s.dataIn + 15) s.lateLayout = lytFind(66676) != nullptr && lytFind(66712) == nullptr;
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
    EXPECT_TRUE(s.messages);
    EXPECT_FALSE(s.residentInMatch);
    EXPECT_EQ(s1oPictureLayer(280, 20574), -1) << "the pictures went back with the data";
}

}  // namespace
