// The ending through the whole program: flow mode 14 entered from the main
// menu (as the debug start enters it; no menu row asks for it yet) loads the
// engine and the ending overlay and starts the commentary; the award scene
// takes the screen, its moments start the ending rows in table order, the
// commentator's last word ends the scene, and the menu comes back.
#include "console/log.h"
#include "menu/sample_menu.h"
#include "runtime/flow_state.h"
#include "screens/setup/ending.h"
#include "screens/setup/main_menu.h"
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr u32 kMenuUp = 700, kCap = 4500;
u32 gOver = 0, gAsked = 0;

void hook(u32 frame) {
    if (!gAsked && frame >= kMenuUp && flowGetMode(0) == FLOW_MAIN_MENU && mstMenuExit() == MST_EXIT_MENU) {
        gAsked = frame;
        mstEndingFocusSet(5, 0);   // the home side's award, back to the menu after it
        mnSampleMenuClose();
        flowSetMode(0, FLOW_ENDING);
    }
    if (gAsked && !gOver && frame > gAsked + 10 && flowGetMode(0) == FLOW_MAIN_MENU) gOver = frame;
}

size_t lineOf(const std::vector<std::string>& lines, const std::string& text, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return i;
    return std::string::npos;
}

TEST(EndingRun, TheAwardSceneStartsTheEndingRowsInOrder) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gOver = gAsked = 0;
    logClearCaptured();
    logCapture(true);
    EXPECT_EQ(rig::runProgramUndrawn(disc, kCap, hook), 0);
    logCapture(false);
    const std::vector<std::string> log = logCaptured();
    logClearCaptured();
    size_t at = lineOf(log, "setup: ending sequence");
    ASSERT_NE(at, std::string::npos);
    at = lineOf(log, "ending: the award scene begins", at);
    ASSERT_NE(at, std::string::npos);
    std::vector<u32> rows;
    for (size_t i = at; i < log.size(); ++i)
        if (log[i].rfind("cmt: ending row ", 0) == 0) rows.push_back(u32(std::stoul(log[i].substr(16))));
    EXPECT_EQ(rows, (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7, 10, 11}));
    const size_t end = lineOf(log, "ending: the award scene ends after", at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(log[end].find("without the last word"), std::string::npos) << log[end];
    EXPECT_NE(lineOf(log, "setup: ending over, flow mode 4", end), std::string::npos);
    EXPECT_GT(gOver, gAsked);
}

}  // namespace
