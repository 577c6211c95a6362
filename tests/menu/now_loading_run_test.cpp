// The Now-Loading screen over a match load through the whole program, on
// the README's match script: the screen is up over the match's loads and
// closes as the entrance begins (the match still starts on its frame), so
// the probe takes a screenshot of every frame around its last ones. Then the
// goal's replay lights the replay control panel after the buttons held.
#include "program_run.h"

#include <algorithm>

namespace {

// Spinner pixels (blue well above red) in the screen's lower-left corner.
std::vector<bool> spinnerMask(const texw::Picture& p, int* count) {
    std::vector<bool> m;
    *count = 0;
    for (int y = 210; y < 272; ++y)
        for (int x = 0; x < 80; ++x) {
            const u32 c = p.at(x, y);
            const bool on = (c >> 16 & 0xff) > 60 && (c >> 16 & 0xff) > 2 * (c & 0xff) + 20;
            m.push_back(on);
            *count += on;
        }
    return m;
}

TEST(NowLoadingRun, TheSpinnerTurnsBetweenTwoScreenshotsOfAMatchLoad) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    mnrun::Run run;
    mnrun::run(&run, "485 cross\n505 cross\n", 520, false, 1);
    ASSERT_TRUE(run.ok);
    // The match load sets the information panels up, so the screen shows the
    // panel picture (lit all over) or, before it comes, the spinner; when the
    // spinner shows on two frames or more it turns between them.
    std::vector<std::vector<bool>> shown;
    int panelFrames = 0;
    for (int f = 480; f <= 520; ++f) {
        int n = 0;
        const texw::Picture p = run.shot(f);
        std::vector<bool> m = spinnerMask(p, &n);
        if ((p.at(240, 20) & 0xffffff) != 0 && (p.at(470, 260) & 0xffffff) != 0) ++panelFrames;
        else if (n > 40) shown.push_back(std::move(m));
    }
    ASSERT_GE(shown.size() + size_t(panelFrames), 2u) << "the screen is not up over the load";
    int moved = 0;
    for (size_t i = 1; i < shown.size(); ++i) {
        int d = 0;
        for (size_t k = 0; k < shown[i].size(); ++k) d += shown[i][k] != shown[i - 1][k];
        moved = std::max(moved, d);
    }
    if (shown.size() >= 2) {
        EXPECT_GT(moved, 4) << "the spinner did not turn";
    }
    int after = 0;
    spinnerMask(run.shot(520), &after);
    EXPECT_EQ(after, 0) << "the screen stays up over the entrance";
}

// Yellow replay-bar pixels along the panel's bar row.
int barLength(const texw::Picture& p) {
    int n = 0;
    for (int y = 230; y < 245; ++y)
        for (int x = 0; x < 480; ++x) {
            const u32 c = p.at(x, y);
            n += (c & 0xff) > 150 && (c >> 8 & 0xff) > 130 && (c >> 16 & 0xff) < 90;
        }
    return n;
}

TEST(ReplayPanelRun, TheGoalsReplayShowsThePanelLitByTheHeldButtons) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    const std::string road = "485 cross\n505 cross\n";
    // The friendly's first goal, from a run with no more presses (the run is
    // the same up to them).
    int g = -1;
    {
        mnrun::Run first;
        mnrun::runScript(&first, "446 start\n" + road, 6000, false, 0, {"game: goal for team "});
        ASSERT_TRUE(first.ok);
        g = mnrun::frameOfLine(first.log, "game: goal for team ");
        ASSERT_GT(g, 0) << "no goal in the friendly";
    }
    // The goal replays from three and a half seconds on (about 105 to 150
    // frames after it): L held, then CIRCLE added.
    const auto at = [&](int d) { return std::to_string(g + d); };
    mnrun::Run run;
    mnrun::run(&run, road + at(98) + "-" + at(158) + " l\n" + at(128) + "-" + at(138) + " circle\n", g + 190);
    ASSERT_TRUE(run.ok);
    const size_t goal = run.log.find("game: goal for team "), shown = run.log.find("replay: panel shown, frames ");
    ASSERT_NE(goal, std::string::npos);
    ASSERT_NE(shown, std::string::npos);
    EXPECT_LT(goal, shown);
    // L lights instances 4 and 12 beside the play light (2); CIRCLE adds 0.
    EXPECT_NE(run.log.find("lit 0x1014", shown), std::string::npos);
    EXPECT_NE(run.log.find("lit 0x1015", shown), std::string::npos);
    EXPECT_NE(run.log.find("replay: panel hidden", shown), std::string::npos);
    // The bar over the ring grows during the replay and goes with the panel.
    const auto down = [&](int d) { return (g + d) / 10 * 10; };
    const auto up = [&](int d) { return (g + d + 9) / 10 * 10; };
    const int before = barLength(run.shot(down(83))), early = barLength(run.shot(up(113))),
              late = barLength(run.shot(up(113) + 20)), gone = barLength(run.shot(up(173)));
    EXPECT_EQ(before, 0);
    EXPECT_GT(early, 0);
    EXPECT_GT(late, early);
    EXPECT_EQ(gone, 0);
}

}  // namespace
