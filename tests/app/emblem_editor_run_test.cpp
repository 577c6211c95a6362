// The emblem editor through the whole program on the sample disc: a pad
// script opens it from the main menu, paints, fills, undoes and redoes,
// imports the sample emblem through the screen capture and saves on a fresh
// card; the screenshots follow each step, qal-db lists and exports the
// emblem, and a second run opens the editor on it.
#include "support/roads.h"
#include "texture_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Script {
    std::ostringstream text;
    int frame = 600;   // the emblem page is open by now
    Script() { text << "446 start\n"; }   // START at the title
    void press(const char* button, int times = 1) {
        for (int i = 0; i < times; ++i, frame += 3) text << frame << " " << button << "\n";
    }
    // A frame after the last press at which a screenshot shows its result.
    int checkpoint() {
        frame = (frame / 10 + 2) * 10;
        const int at = frame;
        frame += 2;
        return at;
    }
};

// The canvas at actual size: 64 x 64 pixels centred on screen (42, 208), 74 units wide for 64.
u32 canvasPixel(const texw::Picture& p, int px, int py) {
    const int x = int(std::floor(42.0 + (px + 0.5 - 32) * 1.15625)), y = 208 + py - 32;
    return p.at(x, y);
}

bool near(u32 c, int r, int g, int b) {
    return std::abs(int(c & 0xff) - r) < 24 && std::abs(int(c >> 8 & 0xff) - g) < 24 && std::abs(int(c >> 16 & 0xff) - b) < 24;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(EmblemEditorRun, PaintsImportsSavesAndExports) {
    const fs::path bin = QAL_BINARY_DIR, exe = bin / "qal2010_psp", db = bin / "qal-db", disc = bin / "disc";
    if (!fs::exists(exe) || !fs::exists(db) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    char tmpl[] = "/tmp/qal-emblem-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, card = dir / "card";

    Script s;
    s.frame = 485;
    s.press("down", 8);
    s.press("cross");   // Edit emblem
    s.frame = 600;
    s.press("select", 3);   // pen colour 4: green
    s.press("square");      // the line
    s.press("right", 10), s.press("down", 10);
    s.press("cross");
    s.press("down", 20);
    s.press("cross");
    const int afterLine = s.checkpoint();
    s.press("square");   // the filled ellipse from (30, 30) to (50, 50)
    s.press("right", 20);
    s.press("cross");
    s.press("right", 20), s.press("down", 20);
    s.press("cross");
    const int afterEllipse = s.checkpoint();
    s.press("square");   // the fill, on the navy below the diagonal at (20, 58)
    s.press("left", 30), s.press("down", 8);
    s.press("select", 13);   // pen colours 5..15, 0, then 1: gold
    s.press("cross");
    const int afterFill = s.checkpoint();
    s.press("l");
    const int afterUndo = s.checkpoint();
    s.press("l");
    const int afterRedo = s.checkpoint();
    s.press("square");      // the box from (36, 6) to (56, 22) in green
    s.press("select", 3);
    s.press("right", 16), s.press("up", 52);
    s.press("cross");
    s.press("right", 20), s.press("down", 16);
    s.press("cross");
    const int afterBox = s.checkpoint();
    s.press("square", 3);   // the selection: the box's left part, (36, 6) to (46, 22)
    s.press("left", 20), s.press("up", 16);
    s.press("cross");
    s.press("right", 10), s.press("down", 16);
    s.press("cross");
    s.press("square", 2);   // move it to (10, 40)
    s.press("cross");
    s.press("left", 36), s.press("down", 18);
    s.press("cross");
    const int afterMove = s.checkpoint();
    s.press("square");      // and flip it left to right there
    s.press("cross");
    const int afterFlip = s.checkpoint();
    s.press("square", 2);   // a quarter turn clockwise: 11 x 17 becomes 17 x 11 at (7, 43)
    s.press("cross");
    const int afterTurn = s.checkpoint();
    s.press("square", 2);   // clear the turned selection
    s.press("cross");
    const int afterClear = s.checkpoint();
    s.press("circle");
    s.frame += 30;
    const int afterImport = s.checkpoint();
    s.press("start");
    const int end = s.frame + 60;
    // The emblem road is this script, so the checkpoints above are its frames.
    const std::string road = roads::script("emblem");
    ASSERT_EQ(road.substr(road.find('\n') + 1), s.text.str());
    std::ofstream(dir / "e.pad") << road;

    auto runProgram = [&](const std::string& log, const std::string& shots, int frames) {
        const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + card.string() + " --frames " +
                                std::to_string(frames) + " --shots " + (dir / shots).string() +
                                " --shot-every 10 --pad-script " + (dir / "e.pad").string() + " --log " +
                                (dir / log).string() + " >/dev/null 2>&1";
        return std::system(cmd.c_str());
    };
    ASSERT_EQ(runProgram("one.log", "one", end), 0);
    const std::string log = slurp(dir / "one.log");
    EXPECT_NE(log.find("edit: emblem page open"), std::string::npos) << log;
    EXPECT_NE(log.find("edit: emblem imported"), std::string::npos);
    EXPECT_NE(log.find("edit: emblem stored as 354"), std::string::npos);
    EXPECT_NE(log.find("edit: card written"), std::string::npos);

    auto shot = [&](const char* run, int frame) {
        texw::Picture p;
        char name[32];
        std::snprintf(name, sizeof name, "shot_%05d.png", frame);
        EXPECT_TRUE(texw::readPng((dir / run / name).string(), &p)) << name;
        return p;
    };
    // The screen is 15-bit and the canvas sprite filtered: colours are told apart by their kind.
    enum Kind { kGold, kNavy, kGreen, kRed, kWhite };
    auto is = [](u32 c, Kind k) {
        const int r = int(c & 0xff), g = int(c >> 8 & 0xff), b = int(c >> 16 & 0xff);
        switch (k) {
        case kGold: return r > 170 && g > 120 && b < 100;
        case kNavy: return b > 90 && b > r + 50 && b > g + 40;
        case kRed: return r > 150 && g < 80 && b < 80;
        case kWhite: return r > 200 && g > 200 && b > 200;
        default: return g > 150 && g > r + 80 && g > b + 80;
        }
    };
    texw::Picture p = shot("one", afterLine);
    // The screen's texts: the title and the tool's name, which changes with the tool.
    auto lit = [](const texw::Picture& q, int y0, int y1) {
        std::vector<u32> v;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 150; ++x) v.push_back((q.at(x, y) & 0xffffff) > 0x808080 ? 1u : 0u);
        return v;
    };
    const auto title = lit(p, 2, 20), lineName = lit(p, 22, 40);
    EXPECT_GT(std::count(title.begin(), title.end(), 1u), 40);
    EXPECT_GT(std::count(lineName.begin(), lineName.end(), 1u), 20);
    EXPECT_EQ(log.find("layout or texts are missing"), std::string::npos);
    EXPECT_TRUE(is(canvasPixel(p, 10, 20), kGreen));   // the line down column 10
    EXPECT_TRUE(is(canvasPixel(p, 11, 20), kNavy));
    p = shot("one", afterEllipse);
    EXPECT_EQ(lit(p, 2, 20), title);
    EXPECT_NE(lit(p, 22, 40), lineName);
    EXPECT_TRUE(is(canvasPixel(p, 40, 40), kGreen));   // the ellipse's middle
    EXPECT_TRUE(is(canvasPixel(p, 31, 32), kNavy));    // its corner stays
    p = shot("one", afterFill);
    EXPECT_TRUE(is(canvasPixel(p, 5, 58), kGold));     // the navy below the diagonal, filled
    EXPECT_TRUE(is(canvasPixel(p, 58, 5), kGold));
    p = shot("one", afterUndo);
    EXPECT_TRUE(is(canvasPixel(p, 5, 58), kNavy));
    p = shot("one", afterRedo);
    EXPECT_TRUE(is(canvasPixel(p, 5, 58), kGold));
    p = shot("one", afterBox);
    EXPECT_TRUE(is(canvasPixel(p, 36, 14), kGreen));   // the box's sides and top
    EXPECT_TRUE(is(canvasPixel(p, 56, 14), kGreen));
    EXPECT_TRUE(is(canvasPixel(p, 46, 6), kGreen));
    EXPECT_TRUE(is(canvasPixel(p, 46, 14), kGold));    // not its inside
    p = shot("one", afterMove);
    EXPECT_TRUE(is(canvasPixel(p, 10, 48), kGreen));   // the left side, moved
    EXPECT_TRUE(is(canvasPixel(p, 15, 40), kGreen));   // and the top
    EXPECT_FALSE(is(canvasPixel(p, 20, 48), kGreen));
    EXPECT_FALSE(is(canvasPixel(p, 36, 14), kGreen));  // gone from where it was
    EXPECT_TRUE(is(canvasPixel(p, 56, 14), kGreen));   // the rest stays
    p = shot("one", afterFlip);
    EXPECT_TRUE(is(canvasPixel(p, 20, 48), kGreen));   // the side, now on the right
    EXPECT_TRUE(is(canvasPixel(p, 10, 48), kGold));    // the inside's column in its place
    EXPECT_TRUE(is(canvasPixel(p, 15, 40), kGreen));
    p = shot("one", afterTurn);
    EXPECT_TRUE(is(canvasPixel(p, 7, 48), kGreen));    // the bottom, now on the left
    EXPECT_TRUE(is(canvasPixel(p, 23, 48), kGreen));   // the top on the right
    EXPECT_TRUE(is(canvasPixel(p, 15, 53), kGreen));   // the right side at the bottom
    EXPECT_TRUE(is(canvasPixel(p, 15, 46), kGold));
    EXPECT_TRUE(near(canvasPixel(p, 12, 41), 0, 0, 0));   // left behind outside the turned box
    p = shot("one", afterClear);
    EXPECT_TRUE(near(canvasPixel(p, 15, 48), 0, 0, 0));
    EXPECT_TRUE(near(canvasPixel(p, 8, 44), 0, 0, 0));
    EXPECT_TRUE(is(canvasPixel(p, 56, 14), kGreen));   // outside the selection
    p = shot("one", afterImport);
    // The disc's sample emblem, shrunk to 48 x 48 in the middle: its red and white quarters, the gold band.
    EXPECT_TRUE(is(canvasPixel(p, 20, 14), kRed));
    EXPECT_TRUE(is(canvasPixel(p, 44, 14), kWhite));
    EXPECT_TRUE(is(canvasPixel(p, 20, 30), kGold));
    EXPECT_TRUE(near(canvasPixel(p, 2, 2), 0, 0, 0));  // the margin: transparent

    const std::string list = (dir / "list.txt").string(), png = (dir / "e.png").string();
    ASSERT_EQ(std::system((db.string() + " emblems list --ms " + card.string() + " >" + list).c_str()), 0);
    EXPECT_NE(slurp(list).find("    0   354  large"), std::string::npos) << slurp(list);
    ASSERT_EQ(std::system((db.string() + " emblems export 0 " + png + " --ms " + card.string() + " >/dev/null").c_str()), 0);
    texw::Picture e;
    ASSERT_TRUE(texw::readPng(png, &e));
    EXPECT_EQ(e.w, 64);
    EXPECT_EQ(e.h, 64);
    EXPECT_EQ(e.at(1, 1) >> 24, 0u);   // the margin's entry has alpha 0
    EXPECT_TRUE(is(e.at(20, 14), kRed));
    EXPECT_TRUE(is(e.at(44, 14), kWhite));
    EXPECT_NE(std::system((db.string() + " emblems export 1 " + png + ".2 --ms " + card.string() + " 2>/dev/null").c_str()), 0);
    EXPECT_FALSE(fs::exists(png + ".2"));
    // A damaged card image is named and refused.
    const fs::path bad = dir / "bad" / "PSP/SAVEDATA/QAL2010DATA";
    fs::create_directories(bad);
    fs::copy_file(card / "PSP/SAVEDATA/QAL2010DATA/DATABASE.BIN", bad / "DATABASE.BIN");
    fs::resize_file(bad / "DATABASE.BIN", 1000);
    EXPECT_NE(std::system((db.string() + " emblems list --ms " + (dir / "bad").string() + " >/dev/null 2>&1").c_str()), 0);

    // A second run finds the emblem on the card and opens the editor on it.
    ASSERT_EQ(runProgram("two.log", "two", afterLine), 0);
    p = shot("two", afterLine);
    EXPECT_TRUE(near(canvasPixel(p, 2, 2), 0, 0, 0));
    EXPECT_TRUE(is(canvasPixel(p, 20, 14), kRed));
    if (::testing::Test::HasFailure()) std::printf("kept %s\n", dir.c_str());
    else fs::remove_all(dir);
}

}  // namespace
