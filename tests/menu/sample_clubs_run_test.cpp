// The clubs page through the whole program: the sample clubs' emblems in
// their colours, the cursor moving to the chosen club, the page scrolling to
// later clubs, and TRIANGLE back to the menu.
#include "program_run.h"

#include <algorithm>

namespace {

struct Rgb {
    int r, g, b;
};
Rgb at(const texw::Picture& p, int x, int y) {
    const u32 c = p.at(x, y);
    return {int(c & 0xff), int(c >> 8 & 0xff), int(c >> 16 & 0xff)};
}
// Yellow cursor rim pixels in a band around a cell.
int rimIn(const texw::Picture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb c = at(p, x, y);
            n += c.r > 90 && c.g > 80 && c.b < 60;   // the rim at any pulse phase
        }
    return n;
}

// The emblem sets the pre-match page's kit step finds in the menu's hands stay
// there: backing out loads nothing twice, and the page then has its emblems.
TEST(SampleClubsRun, EmblemsAfterBackingOutOfThePreMatchPage) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    mnrun::Run r;
    mnrun::runRoad(&r, "back-out", "1300 down\n1310 down\n1320 down\n1330 cross\n", 1500, false, 50);
    ASSERT_TRUE(r.ok);
    const size_t back = r.log.find("setup: back from the pre-match screen"), clubs = r.log.find("menu: clubs opened");
    ASSERT_NE(back, std::string::npos) << r.log;
    ASSERT_NE(clubs, std::string::npos) << r.log;
    EXPECT_LT(back, clubs);
    EXPECT_EQ(r.log.find("did not load"), std::string::npos) << r.log;
    const auto page = r.shot(1500);
    struct { int x, y, r, g, b; } cells[] = {{93, 92, 0x20, 0x60, 0xd0}, {155, 92, 0xd0, 0x30, 0x20}, {217, 92, 0x40, 0xa0, 0x30}, {31, 148, 0xe0, 0xd0, 0x20}};
    for (auto c : cells) {
        const Rgb px = at(page, c.x, c.y);
        EXPECT_NEAR(px.r, c.r, 40) << c.x;
        EXPECT_NEAR(px.g, c.g, 40) << c.x;
        EXPECT_NEAR(px.b, c.b, 40) << c.x;
    }
}

TEST(SampleClubsRun, EmblemsCursorAndScroll) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    mnrun::Run r;
    mnrun::runRoad(&r, "clubs", "", 780);
    ASSERT_TRUE(r.ok);
    const std::string& text = r.log;
    EXPECT_NE(text.find("menu: clubs opened, 135 clubs"), std::string::npos) << text;
    EXPECT_NE(text.find("menu: club 69 chosen"), std::string::npos);
    EXPECT_NE(text.find("menu: club 77 chosen"), std::string::npos);
    // CROSS fades the club's panel in; the first TRIANGLE fades it out, the second leaves the page.
    const size_t panel = text.find("menu: club 77 panel opened"), panelGone = text.find("menu: club panel closed"),
                 closed = text.find("menu: clubs closed");
    ASSERT_NE(panel, std::string::npos);
    ASSERT_NE(closed, std::string::npos);
    EXPECT_LT(panel, panelGone);
    EXPECT_LT(panelGone, closed);
    // Cells of 46 x 40 from (-232, -64) on pitches 62 x 56: screen centres (31 + 62 c, 92 + 56 r).
    auto centre = [](int c, int r) { return std::pair<int, int>{31 + 62 * c, 92 + 56 * r}; };
    const auto first = r.shot(590);
    struct { int cell; int r, g, b; } clubs[] = {{1, 0x20, 0x60, 0xd0}, {2, 0xd0, 0x30, 0x20}, {3, 0x40, 0xa0, 0x30}, {4, 0xe0, 0xd0, 0x20}};
    for (auto c : clubs) {
        const auto [x, y] = centre(c.cell % 4, c.cell / 4);
        const Rgb px = at(first, x, y);
        EXPECT_NEAR(px.r, c.r, 40) << "cell " << c.cell;
        EXPECT_NEAR(px.g, c.g, 40) << "cell " << c.cell;
        EXPECT_NEAR(px.b, c.b, 40) << "cell " << c.cell;
    }
    // The cursor's rim surrounds the chosen cell: first club 67, then 69 after two moves right.
    auto rimAround = [&](const texw::Picture& p, int c, int r) {
        const auto [x, y] = centre(c, r);
        return rimIn(p, x - 31, y - 30, x + 31, y + 30) - rimIn(p, x - 20, y - 16, x + 20, y + 16);
    };
    EXPECT_GT(rimAround(first, 0, 0), 40);
    const auto moved = r.shot(630);
    EXPECT_GT(rimAround(moved, 2, 0), 40);
    EXPECT_LT(rimAround(moved, 0, 0), 10);
    // Two rows down: the page has scrolled one row, club 77 sits in the second row.
    const auto scrolled = r.shot(690);
    EXPECT_GT(rimAround(scrolled, 2, 1), 40);
    const Rgb yellow = at(scrolled, centre(0, 0).first, centre(0, 0).second);   // club 71 now heads the page
    EXPECT_GT(yellow.r, 180);
    EXPECT_GT(yellow.g, 160);
    // The comparison of the chosen club's first two players: labels and both sides' values.
    int lit = 0;
    for (int y = 76; y < 160; ++y)
        for (int x = 250; x < 470; ++x) lit += at(moved, x, y).r > 180;
    EXPECT_GT(lit, 300) << "the comparison rows";
    // The detail panel's card (faded in after the CROSS at 700) lies over the
    // page, which stands on the menu's green backdrop; the page shows through it.
    const auto panelUp = r.shot(720);
    for (auto [x, y] : {std::pair<int, int>{330, 190}, {100, 190}}) {
        EXPECT_GT(at(scrolled, x, y).g, at(scrolled, x, y).b) << x << "," << y;
        EXPECT_GT(at(panelUp, x, y).b, 30) << x << "," << y;
        EXPECT_LT(at(panelUp, x, y).r, 20) << x << "," << y;
    }
    const Rgb outside = at(panelUp, 60, 190), page = at(scrolled, 60, 190);   // outside the card
    EXPECT_EQ(outside.r, page.r);
    EXPECT_EQ(outside.g, page.g);
    EXPECT_EQ(outside.b, page.b);
    const Rgb dimmed = at(panelUp, centre(1, 0).first, centre(1, 0).second);
    EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, 3 * 0x60) << "a cell under the card";
}

}  // namespace

namespace {

// The chosen club's player stands in 3D in the page's window (screen
// 390-469 x 162-233) once his files are in; nothing of him is drawn round it,
// and another club's player takes his place when the choice moves. Beside him
// the club's first kit: from the club's kit picture (club 67) or composed from
// the design sheets (club 69, whose shirt has stripes of layer 1's colour).
TEST(SampleClubsRun, PlayerModelAndKitBesideIt) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    mnrun::Run r;
    mnrun::run(&r, "540 down\n550 down\n560 down\n570 cross\n600 right\n620 right\n", 700);
    ASSERT_TRUE(r.ok);
    const size_t first = r.log.find("menu: model of club 67 shown"), last = r.log.find("menu: model of club 69 shown");
    ASSERT_NE(first, std::string::npos) << r.log;
    ASSERT_NE(last, std::string::npos);
    EXPECT_LT(first, last);
    EXPECT_NE(r.log.find("menu: kit of club 67 shown"), std::string::npos);
    EXPECT_NE(r.log.find("menu: kit of club 69 shown"), std::string::npos);
    const auto inWindow = [](int x, int y) { return x >= 390 && x < 470 && y >= 162 && y < 234; };
    // 580: the page is up and the model still loading; 590: the model is shown.
    const auto before = r.shot(580), shown = r.shot(590), later = r.shot(690);
    int inside = 0, ring = 0, lit = 0;
    for (int y = 140; y < 264; ++y)
        for (int x = 382; x < 480; ++x) {
            const bool changed = before.at(x, y) != shown.at(x, y);
            (inWindow(x, y) ? inside : ring) += changed;
            if (inWindow(x, y)) lit += (before.at(x, y) != later.at(x, y));
        }
    EXPECT_GT(inside, 100) << "the figure in its window";
    EXPECT_EQ(ring, 0) << "nothing of it outside";
    EXPECT_GT(lit, 100) << "the third club's player";
    // The figure is whole: its rows span most of the window's height.
    int top = 272, bottom = 0;
    for (int y = 162; y < 234; ++y)
        for (int x = 390; x < 470; ++x)
            if (before.at(x, y) != shown.at(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_GT(bottom - top, 50);
    // Club 67's kit record: shirt and socks red (200, 24, 32), shorts white, as 5-5-5 colours.
    const Rgb shirt = at(shown, 365, 174), shorts = at(shown, 359, 191), socks = at(shown, 359, 220);
    for (const Rgb& c : {shirt, socks}) {
        EXPECT_NEAR(c.r, 200, 8);
        EXPECT_NEAR(c.g, 24, 8);
        EXPECT_NEAR(c.b, 32, 8);
    }
    EXPECT_GT(std::min({shorts.r, shorts.g, shorts.b}), 230);
    EXPECT_LT(at(before, 365, 174).r, 100) << "not before the picture is in";
    // Club 69's shirt: a stripe of the white layer beside one of the dark base.
    const Rgb dark = at(later, 365, 174), light = at(later, 366, 174);
    EXPECT_LT(dark.g, 80);
    EXPECT_GT(light.g, 150);
    EXPECT_GT(at(later, 359, 191).g, 150) << "white shorts";
}

}  // namespace

namespace {

// The page's 3D scene gives its memory back: a match played after the page
// (TRIANGLE out, up to "Play a match") loads and kicks off.
TEST(SampleClubsRun, AMatchAfterThePageKicksOff) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    mnrun::Run r;
    // run until the kick-off, with room for the match's start to move
    mnrun::runScript(&r, "446 start\n540 down\n550 down\n560 down\n570 cross\n640 triangle\n680 up\n690 up\n700 up\n720 cross\n740 cross\n",
                     3000, false, 700, {"game: kick-off to team 68"});
    ASSERT_TRUE(r.ok);
    const size_t shown = r.log.find("menu: model of club 67 shown"), closed = r.log.find("menu: clubs closed"),
                 kickoff = r.log.find("game: kick-off to team 68");
    ASSERT_NE(shown, std::string::npos);
    ASSERT_NE(closed, std::string::npos);
    ASSERT_NE(kickoff, std::string::npos) << r.log.substr(r.log.size() > 2000 ? r.log.size() - 2000 : 0);
    EXPECT_LT(closed, kickoff);
}

}  // namespace
