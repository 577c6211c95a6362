// The road through the pre-match page on the sample disc: the play question
// answered with SQUARE prepares the match in the menu, loads it behind the
// pre-match page, keeps the Now-Loading screen up long enough and plays; a
// second run leaves the page and comes back to the menu with both clubs kept.
#include "support/program_rig.h"

#include "console/ctrl.h"
#include "football/formation_resources.h"
#include "overlays/formation/formation_board.h"
#include "menu/now_loading.h"
#include "players/appearance_steps.h"
#include "runtime/flow_state.h"
#include "screens/setup/main_menu.h"
#include "screens/setup/match_load.h"
#include "screens/setup/setup_flow.h"
#include "stadium/stadium_scene.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Seen {
    u32 cross = 0, triangle = 0;        // frames the page is answered
    u32 pageFrame = 0;                   // the page is up (step 3 of the loading)
    u32 mode5Frame = 0, mode9Frame = 0, menuAgainFrame = 0;   // mode9Frame: the match or its entrance
    u32 loadingFramesInMode5 = 0;        // Now-Loading up after the page
    bool preparedBeforeMode5 = false;
    bool keepMusicSeen = false;
    // at the loading's last step: the scene kept for the match, and how many
    // of the 22 players hold the entry of each appearance pass (2-5)
    bool stadiumKept = false, stadiumBuilt = false;
    int passHeld[4] = {0, 0, 0, 0};
    u16 teams[2] = {0, 0};
    u16 teamsBack[2] = {0, 0};
    // the page's own resources while it is up, and whether any outlived it
    u32 pageLayout = 0;
    s32 pageTexture = -1;
    bool boardUp = false, resAfterPage = false;
    std::string modes;
};
Seen gSeen;

u32 press(u32 frame) {
    if (frame >= 700 && frame < 703) return PSP_CTRL_CROSS;
    if (frame >= 740 && frame < 743) return PSP_CTRL_SQUARE;
    if (gSeen.pageFrame && frame >= gSeen.pageFrame + 60 && frame < gSeen.pageFrame + 63)
        return gSeen.triangle ? PSP_CTRL_TRIANGLE : PSP_CTRL_CROSS;
    return 0;
}

void hook(u32 frame) {
    ctrl::setInput(press(frame), 128, 128);
    const s32 mode = flowGetMode(0);
    if (gSeen.modes.empty() || gSeen.modes.back() != char('a' + mode)) gSeen.modes += char('a' + mode);
    const MstLoadState* l = mstLoadState();
    if (mode == FLOW_MATCH_PREP && !gSeen.mode5Frame) {
        gSeen.mode5Frame = frame;
        // The menu's start step has prepared the match: the officials are drawn.
        gSeen.preparedBeforeMode5 = l->fullRoad == 1 && mstSetup()->officials[0] != 0;
        gSeen.teams[0] = mstSetup()->teamId[0];
        gSeen.teams[1] = mstSetup()->teamId[1];
    }
    if (mode == FLOW_MATCH_PREP && l->loadStepNo == 3 && !gSeen.pageFrame) gSeen.pageFrame = frame;
    if (gSeen.pageFrame && frame == gSeen.pageFrame + 30) {
        gSeen.pageLayout = mtdFormationResLayout();
        gSeen.pageTexture = mtdFormationResTextureSlot();
        gSeen.boardUp = fmoBoardPart(0) != nullptr;
    }
    if (gSeen.pageFrame && (mode != FLOW_MATCH_PREP || l->loadStepNo >= 4) && mtdFormationResShown())
        gSeen.resAfterPage = true;
    if (mode == FLOW_MATCH_PREP && l->loadStepNo >= 4 && l->loadStepNo <= 5 && mnNowLoadingIsActive())
        gSeen.loadingFramesInMode5++;
    if (mode == FLOW_MATCH_PREP && mstKeepMusicGet()) gSeen.keepMusicSeen = true;
    if (mode == FLOW_MATCH_PREP && l->loadStepNo == 5) {
        gSeen.stadiumKept = mstSetup()->prepDone == 1;
        gSeen.stadiumBuilt = stsIsBuilt() == 1;
        for (int pass = 2; pass <= 5; ++pass) {
            gSeen.passHeld[pass - 2] = 0;
            for (int actor = 1; actor <= 22; ++actor) gSeen.passHeld[pass - 2] += chrAppearancePassHeld(actor, pass);
        }
    }
    // The sample options put the teams' entrance before the match.
    if ((mode == FLOW_MATCH || mode == FLOW_ENTER) && !gSeen.mode9Frame) gSeen.mode9Frame = frame;
    if (gSeen.mode5Frame && mode == FLOW_MAIN_MENU && !gSeen.menuAgainFrame) gSeen.menuAgainFrame = frame;
    if (gSeen.menuAgainFrame && frame == gSeen.menuAgainFrame + 40) {
        gSeen.teamsBack[0] = mstSetup()->teamId[0];
        gSeen.teamsBack[1] = mstSetup()->teamId[1];
    }
}

Seen runRoad(bool leave, u32 frames) {
    gSeen = {};
    gSeen.triangle = leave;
    ctrl::reset();
    EXPECT_EQ(rig::runProgramUndrawn(rig::sampleDisc(), frames, hook), 0);
    ctrl::reset();
    return gSeen;
}

TEST(MatchRoadRun, ThePreMatchPageLeadsThroughNowLoadingToTheMatch) {
    if (rig::sampleDisc().empty()) GTEST_SKIP() << "no sample disc";
    const Seen s = runRoad(false, 1400);
    ASSERT_NE(s.mode5Frame, 0u) << s.modes;
    EXPECT_TRUE(s.preparedBeforeMode5);
    ASSERT_NE(s.pageFrame, 0u);
    ASSERT_NE(s.mode9Frame, 0u) << s.modes;
    EXPECT_GT(s.mode9Frame, s.pageFrame + 60 + kMstNowLoadingMinFrames);
    EXPECT_GE(s.loadingFramesInMode5, u32(kMstNowLoadingMinFrames));
    EXPECT_FALSE(s.keepMusicSeen);
    EXPECT_EQ(s.menuAgainFrame, 0u);
    EXPECT_EQ(mstLoadState()->fullRoad, 0) << "the road is handed over once";
    // The background passes did their work behind the page.
    EXPECT_TRUE(s.stadiumKept);
    EXPECT_TRUE(s.stadiumBuilt);
    for (int pass = 2; pass <= 5; ++pass) EXPECT_EQ(s.passHeld[pass - 2], 22) << "pass " << pass;
    // The page loads its resources (the exhibition's picture, the usual
    // layout) and draws its board on them; they go when the page does.
    EXPECT_EQ(s.pageLayout, kFormationLayout);
    EXPECT_EQ(s.pageTexture, 79);
    EXPECT_TRUE(s.boardUp);
    EXPECT_FALSE(s.resAfterPage);
}

TEST(MatchRoadRun, LeavingThePageComesBackWithBothClubsKept) {
    if (rig::sampleDisc().empty()) GTEST_SKIP() << "no sample disc";
    const Seen s = runRoad(true, 1100);
    ASSERT_NE(s.pageFrame, 0u) << s.modes;
    EXPECT_EQ(s.mode9Frame, 0u) << "no match after leaving";
    ASSERT_NE(s.menuAgainFrame, 0u) << s.modes;
    EXPECT_TRUE(s.keepMusicSeen);
    EXPECT_TRUE(s.boardUp);
    EXPECT_FALSE(s.resAfterPage) << "the page's resources go when it is left";
    EXPECT_FALSE(mstKeepMusicGet()) << "the menu entry clears it";
    EXPECT_EQ(mstLoadState()->returnPending, 0) << "the re-entry took the pair";
    EXPECT_NE(s.teams[0], 0xffff);
    EXPECT_EQ(s.teamsBack[0], s.teams[0]);
    EXPECT_EQ(s.teamsBack[1], s.teams[1]);
}

}  // namespace
