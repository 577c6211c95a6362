// A match from the menu, read from inside: the match's name texts exist in
// play, its release frees every list, and the menu makes its digit pictures
// again, so the next match builds its texts afresh.
#include "support/program_rig.h"

#include "console/ctrl.h"
#include "football/name_text_lists.h"
#include "runtime/flow_state.h"

#include <gtest/gtest.h>

namespace {

struct Seen {
    bool menuDigits = false;       // before the match
    bool matchTexts = false;       // the stadium name and player names in play
    bool backAtMenu = false;
    bool freedAtMenu = false;      // on the first frame back at the menu
    bool digitsAgain = false;
    u32 backFrame = 0;
};
Seen gSeen;
bool gInMatch = false, gPlayed = false;

void hook(u32 frame) {
    const bool press = (frame >= 485 && frame < 488) || (frame >= 505 && frame < 508);
    ctrl::setInput(press ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    const s32 mode = flowGetMode(0);
    if (!gPlayed && mode == FLOW_MAIN_MENU && ntxListCount(ntxHudList(0)) == 10) gSeen.menuDigits = true;
    if (mode == FLOW_MATCH) {
        gInMatch = gPlayed = true;
        if (ntxStadiumNameItem() && ntxPlayerNameItem(0, 0)) gSeen.matchTexts = true;
        return;
    }
    if (!gPlayed || mode != FLOW_MAIN_MENU) return;
    if (gInMatch) {
        gInMatch = false;
        gSeen.backAtMenu = true;
        gSeen.backFrame = frame;
        bool freed = !ntxPlayerList(0) && !ntxPlayerList(3);
        for (int n = 2; n < kNtxHudLists; ++n) freed = freed && !ntxHudList(n);
        gSeen.freedAtMenu = freed;
    }
    if (!gSeen.digitsAgain && ntxListCount(ntxHudList(0)) == 10 && ntxListCount(ntxHudList(1)) == 10) {
        gSeen.digitsAgain = true;
        sysSetFrameLimit(frame);   // seen all: the run ends with this frame
    }
}

TEST(MatchTextsRun, TheMatchsReleaseFreesEveryListAndTheMenuMakesItsDigitsAgain) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    gInMatch = gPlayed = false;
    // a cap well beyond the friendly's full time; the hook ends the run once back at the menu
    EXPECT_EQ(rig::runProgramUndrawn(disc, 12000, hook), 0);
    EXPECT_TRUE(gSeen.menuDigits);
    EXPECT_TRUE(gSeen.matchTexts);
    ASSERT_TRUE(gSeen.backAtMenu) << "the match never handed back to the menu";
    EXPECT_TRUE(gSeen.freedAtMenu) << "lists of the last match outlive it (frame " << gSeen.backFrame << ")";
    EXPECT_TRUE(gSeen.digitsAgain);
}

}  // namespace
