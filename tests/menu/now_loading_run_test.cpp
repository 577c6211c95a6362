// The Now-Loading screen over a match load through the whole program: the
// README's match script shows the blue spinner in the lower left while the
// teams wait in the tunnel (about frames 500-555), turned between two
// screenshots, and gone once they come out.
#include "program_run.h"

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

TEST(NowLoadingRun, TheSpinnerTurnsDuringAMatchLoadAndGoesBeforeTheMatch) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    mnrun::Run run;
    mnrun::run(&run, "485 cross\n505 cross\n", 580);
    ASSERT_TRUE(run.ok);
    int a = 0, b = 0, after = 0;
    const std::vector<bool> first = spinnerMask(run.shot(510), &a), second = spinnerMask(run.shot(520), &b);
    spinnerMask(run.shot(570), &after);
    EXPECT_GT(a, 40);
    EXPECT_GT(b, 40);
    int moved = 0;
    for (size_t i = 0; i < first.size(); ++i) moved += first[i] != second[i];
    EXPECT_GT(moved, 20) << "the spinner did not turn";
    EXPECT_EQ(after, 0);
}

}  // namespace
