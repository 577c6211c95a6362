// The menu's match through the set-up screens on the sample disc: with
// --team-select the match chosen in the menu opens the team select on the
// clubs, the cursor moves right to the second club and takes it, the away
// select moves down and right, the side select (through its runner, with its
// header and button guide over its backdrop) moves pad 0 to the centre and
// back to the left, raises its control level on the level page, opens and
// closes its scroll help, loads the settings the card holds (the level goes
// back to the card's), and the match kicks off with the chosen clubs.
#include "picture_count.h"
#include "support/roads.h"
#include "texture_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool white(u32 c) { return (c & 0xff) > 180 && (c >> 8 & 0xff) > 180 && (c >> 16 & 0xff) > 180; }
bool yellow(u32 c) { return (c & 0xff) > 120 && (c >> 8 & 0xff) > 100 && (c >> 16 & 0xff) < 90; }
bool bright(u32 c) { return (c & 0xff) + (c >> 8 & 0xff) + (c >> 16 & 0xff) > 400; }

using picture::count;

// The white pixels of a region cut to their bounding box, as rows of 0/1.
std::vector<std::string> mask(const texw::Picture& p, int x0, int y0, int x1, int y1) {
    int bx0 = x1, by0 = y1, bx1 = x0, by1 = y0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (white(p.at(x, y))) bx0 = std::min(bx0, x), by0 = std::min(by0, y), bx1 = std::max(bx1, x), by1 = std::max(by1, y);
    std::vector<std::string> m;
    for (int y = by0; y <= by1; ++y) {
        std::string row;
        for (int x = bx0; x <= bx1; ++x) row += white(p.at(x, y)) ? '#' : '.';
        m.push_back(row);
    }
    return m;
}

TEST(TeamSelectRun, MenuMatchThroughTeamAndSideSelect) {
    const fs::path bin = QAL_BINARY_DIR, exe = bin / "qal2010_psp", disc = bin / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    char tmpl[] = "/tmp/qal-teamsel-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    std::ofstream(dir / "w.pad") << roads::script("team-select");
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (dir / "card").string() +
                            " --frames 1870 --team-select --shots " + (dir / "s").string() +
                            " --shot-every 10 --shots-until 1270 --pad-script " + (dir / "w.pad").string() + " --log " +
                            (dir / "run.log").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string log = slurp(dir / "run.log");
    EXPECT_NE(log.find("team select: home team 68 decided (Harbour Rovers)"), std::string::npos) << log;
    EXPECT_NE(log.find("team select: cursor on slot 5 of category 5"), std::string::npos);
    EXPECT_NE(log.find("team select: away team 73 decided"), std::string::npos);
    EXPECT_NE(log.find("setup: side select runner, texture slot 326"), std::string::npos);
    EXPECT_NE(log.find("setup: side select runner done"), std::string::npos);
    EXPECT_NE(log.find("side select: help of pad 0 (1P: Harbour Rovers)"), std::string::npos);
    // The load gives back what the card holds: the level the screen opened with.
    const size_t loaded = log.find("memorycard: side select settings loaded (user 0: level 0, flag 0, mode 0, slot 0)");
    EXPECT_NE(loaded, std::string::npos);
    EXPECT_LT(loaded, log.find("side select: settings loaded from the card (pad 0 level 0)"));
    EXPECT_NE(log.find("memorycard: the load window is closed"), std::string::npos);
    EXPECT_NE(log.find("side select: pad 0 side -1, level 0"), std::string::npos);
    EXPECT_NE(log.find("setup: the match users come from the side select"), std::string::npos);
    EXPECT_NE(log.find("setup: match prepared: teams 68 v 73"), std::string::npos);
    EXPECT_NE(log.find("game: kick-off to team 68"), std::string::npos);

    auto shot = [&](int frame) {
        texw::Picture p;
        char name[32];
        std::snprintf(name, sizeof name, "shot_%05d.png", frame);
        EXPECT_TRUE(texw::readPng((dir / "s" / name).string(), &p)) << name;
        return p;
    };
    // The team pane: four rows of club names; the cursor on the first club, then on the second.
    const texw::Picture before = shot(550), after = shot(570);
    ASSERT_GT(before.w, 0);
    ASSERT_GT(after.w, 0);
    for (int row = 0; row < 4; ++row) EXPECT_GT(count(before, 20, 100 + 26 * row, 460, 116 + 26 * row, white), 150) << row;
    auto cursorOn = [&](const texw::Picture& p, int cell) {
        const int x0 = 40 + 88 * cell;   // the middle of the cell's top and bottom edges
        return count(p, x0, 90, x0 + 40, 128, yellow);
    };
    // The category's icon beside its title: a blue disc crossed by a light band.
    auto blue = [](u32 c) { return (c >> 16 & 0xff) > 180 && (c & 0xff) < 100; };
    EXPECT_GT(count(before, 118, 60, 138, 80, blue), 40);
    EXPECT_GT(count(before, 118, 60, 138, 80, white), 10);
    EXPECT_GT(cursorOn(before, 0), 60);
    EXPECT_LT(cursorOn(before, 1), 10);
    EXPECT_GT(cursorOn(after, 1), 60);
    EXPECT_LT(cursorOn(after, 0), 10);
    // The name under the cursor is the chosen club's, as the grid draws it
    // (cell 1 before the cursor came, when nothing lay over it).
    const auto inGrid = mask(before, 108, 98, 194, 120), below = mask(after, 30, 205, 230, 228);
    ASSERT_FALSE(inGrid.empty());
    ASSERT_EQ(inGrid.size(), below.size());
    ASSERT_EQ(inGrid[0].size(), below[0].size());
    int differ = 0, total = 0;
    for (size_t y = 0; y < inGrid.size(); ++y)
        for (size_t x = 0; x < inGrid[y].size(); ++x) differ += inGrid[y][x] != below[y][x], total++;
    EXPECT_LT(differ * 50, total) << "the two renderings differ in " << differ << " of " << total;   // edge pixels at the threshold
    // The side select: pad 0's marks in the centre columns, then on the left.
    const texw::Picture centre = shot(750), left = shot(770);
    EXPECT_EQ(count(centre, 44, 50, 60, 68, bright), 0);
    EXPECT_GT(count(centre, 290, 50, 306, 68, bright), 4);
    EXPECT_GT(count(left, 44, 50, 60, 68, bright), 4);
    EXPECT_EQ(count(left, 290, 50, 306, 68, bright), 0);
    // The side select's header title and its button guide (the details,
    // the help, beside the hidden decide and back): neither on the team
    // select before it nor after it on the way to the match (the loading
    // screen, before the entrance's close shots fill the picture).
    const texw::Picture gone = shot(1210);
    auto title = [&](const texw::Picture& p) { return count(p, 10, 4, 110, 22, white); };
    auto guide = [&](const texw::Picture& p) { return count(p, 60, 256, 112, 272, white); };
    EXPECT_GT(title(centre), 80) << title(centre);
    EXPECT_GT(guide(centre), 25) << guide(centre);
    for (const texw::Picture* p : {&before, &gone}) {
        EXPECT_EQ(title(*p), 0);
        EXPECT_EQ(guide(*p), 0);
    }
    // The runner's texture file: the plum backdrop round the card.
    auto plum = [](u32 c) { return (c & 0xff) > 60 && (c >> 16 & 0xff) > 90 && (c >> 8 & 0xff) < 70; };
    EXPECT_GT(count(centre, 0, 100, 28, 200, plum), 2000);
    // The level page: pad 0's number and meter on its row, none on the other rows;
    // the meter's bar grows with the level and both go with the page.
    const texw::Picture level0 = shot(810), level3 = shot(860), closed = shot(890);
    EXPECT_GT(count(level3, 266, 48, 290, 66, bright), 12) << count(level3, 266, 48, 290, 66, bright);
    EXPECT_EQ(count(level3, 266, 70, 290, 220, bright), 0);
    const int bar0 = count(level0, 322, 54, 384, 64, bright), bar3 = count(level3, 322, 54, 384, 64, bright);
    EXPECT_GT(bar3, bar0 + 20) << bar0 << " " << bar3;
    EXPECT_EQ(count(closed, 266, 48, 290, 66, bright), 0);
    EXPECT_LT(count(closed, 322, 54, 384, 64, bright), bar0 + 5);
    // After the load the level page shows the card's level: the number drawn
    // as at level 0, not as at 3, and the meter back where it started.
    const texw::Picture reloaded = shot(1110);
    const auto digit = [&](const texw::Picture& p) { return mask(p, 266, 48, 290, 66); };
    EXPECT_EQ(digit(reloaded), digit(level0));
    EXPECT_NE(digit(reloaded), digit(level3));
    EXPECT_LT(count(reloaded, 322, 54, 384, 64, bright), bar0 + 5);
    // Pad 0's scroll help over the screen: the window's light rim round its
    // pages, gone once SELECT closed it.
    const texw::Picture help = shot(920), shut = shot(960);
    EXPECT_GT(count(help, 60, 60, 420, 64, white), 300);
    EXPECT_GT(count(help, 80, 76, 200, 92, white), 40) << "the pad's team line";
    EXPECT_LT(count(shut, 60, 60, 420, 64, white), 20);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
