// The sample screen's popups through the whole program: the scrolling help
// opens, scrolls and closes; "Play a match" asks first, "no" stays on the
// menu and "yes" starts the match.
#include "program_run.h"

#include <algorithm>

namespace {

int luma(u32 c) { return int((c & 0xff) + (c >> 8 & 0xff) + (c >> 16 & 0xff)) / 3; }

// Mean row of the scroll bar's light thumb in the column band right of the help text.
double thumbRow(const texw::Picture& p) {
    double sum = 0;
    int n = 0;
    for (int y = 40; y < 240; ++y)
        for (int x = 380; x < 396; ++x)
            if (luma(p.at(x, y)) > 150) sum += y, ++n;
    return n ? sum / n : -1;
}

int brightIn(const texw::Picture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += luma(p.at(x, y)) > 180;
    return n;
}

int lumaIn(const texw::Picture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += luma(p.at(x, y));
    return n;
}

TEST(SamplePopupsRun, HelpScrollsAndThePlayQuestionAnswersBothWays) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    mnrun::Run r;
    // The help road, then the play question answered both ways.
    mnrun::runRoad(&r, "help", "760 up\n770 up\n780 cross\n800 down\n810 cross\n840 cross\n860 cross\n", 880);
    ASSERT_TRUE(r.ok);
    const std::string& text = r.log;
    const size_t help = text.find("menu: help opened");
    ASSERT_NE(help, std::string::npos) << text;
    // "No" stays on the menu with no match; "yes" starts it.
    const size_t refused = text.find("menu: play refused"), confirmed = text.find("menu: play confirmed");
    ASSERT_NE(refused, std::string::npos);
    ASSERT_NE(confirmed, std::string::npos);
    const size_t match = text.find("setup: match chosen");
    EXPECT_LT(refused, confirmed);
    EXPECT_GT(match, confirmed);
    // While the help is up the screen beneath takes no move: the only row changes are the script's ups.
    EXPECT_EQ(text.find("menu: row 3 chosen"), std::string::npos);

    // The framed popup stands where the rows were, and its thumb moves down as the text scrolls.
    const auto before = r.shot(530), open = r.shot(590), scrolled = r.shot(650), closed = r.shot(750);
    EXPECT_GT(brightIn(open, 78, 34, 84, 244), 100) << "the popup's frame";
    EXPECT_LT(brightIn(before, 78, 34, 84, 244), 20);
    const double top = thumbRow(open), lower = thumbRow(scrolled);
    ASSERT_GT(top, 0);
    EXPECT_GT(lower, top + 20) << "the thumb moved down";
    EXPECT_LT(brightIn(closed, 78, 34, 84, 244), 20) << "closed again";
    // The question's two choices, the second chosen after the move.
    const auto asked = r.shot(800);
    // Compared by their light: the unlit box's lines lie just above the bright threshold.
    EXPECT_GT(lumaIn(asked, 60, 166, 420, 184), lumaIn(asked, 60, 144, 420, 162) + 1000) << "the chosen 'no' is the lit box";
}

// The popup's cues in the captured sound, as the difference from a run that
// only moves the menu's cursor (the menu's music is the same in both): the
// open press sounds at once, the moves inside the popup are silent (the menu
// beneath is locked), the close press sounds, and nothing follows.
TEST(SamplePopupsRun, HelpPopupCuesInTheSound) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    mnrun::Run base, r;
    mnrun::run(&base, "540 down\n550 down\n", 760, true, 0);
    mnrun::run(&r, "540 down\n550 down\n560 cross\n600 down\n620 up\n700 triangle\n", 760, true, 0);
    ASSERT_TRUE(r.ok && base.ok);
    ASSERT_NE(r.log.find("menu: help opened"), std::string::npos) << r.log;
    struct { int from, to; bool loud; const char* what; } windows[] = {
        {520, 559, false, "the same cursor moves"}, {560, 564, true, "the help opens"},
        {572, 699, false, "the moves inside the popup"}, {700, 704, true, "the help closes"},
        {712, 760, false, "after closing"},
    };
    for (auto w : windows) {
        if (w.loud) EXPECT_GT(r.peak(w.from, w.to, &base), 2000) << w.what;
        else EXPECT_LT(r.peak(w.from, w.to, &base), 200) << w.what;
    }
}

}  // namespace
