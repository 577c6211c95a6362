// The main menu's sample screen through the whole program on the sample disc:
// a pad script moves the chosen row, and the screenshots show it move.
#include "texture_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Highlight pixels (the chosen row's orange rim) in the band of screen rows [y0, y1).
// Bright pixels (texts, bars) in a band of screen rows.
int brightIn(const texw::Picture& p, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < 480; ++x) {
            const u32 c = p.at(x, y);
            if ((c & 0xff) > 180 && (c >> 8 & 0xff) > 180 && (c >> 16 & 0xff) > 180) ++n;
        }
    return n;
}

int yellowIn(const texw::Picture& p, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 120; x < 360; ++x) {
            const u32 c = p.at(x, y);
            if ((c & 0xff) > 200 && (c >> 8 & 0xff) > 100 && (c >> 16 & 0xff) < 100) ++n;
        }
    return n;
}

TEST(SampleMenuRun, APadScriptMovesTheChosenRowAndTheScreenshotsShowIt) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    char tmpl[] = "/tmp/qal-menu-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, shots = dir / "shots", log = dir / "run.log", pad = dir / "menu.pad";
    std::ofstream(pad) << "446 start\n540 down\n600 up\n610 triangle\n";
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (dir / "card").string() +
                            " --frames 660 --shots " + shots.string() + " --shot-every 30 --pad-script " + pad.string() +
                            " --log " + log.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("menu: sample menu open, 14 rows"), std::string::npos) << text;
    EXPECT_NE(text.find("menu: row 1 chosen"), std::string::npos);
    EXPECT_NE(text.find("menu: row 0 chosen"), std::string::npos);
    EXPECT_NE(text.find("menu: cancel"), std::string::npos);
    // Fourteen rows close up from the top: row 0 starts on screen row 40, row 1 on row 54; the
    // chosen row's rim runs along its top rows, the other row shows at most its sides there.
    struct { const char* shot; bool firstChosen; } cases[] = {
        {"shot_00510.png", true}, {"shot_00570.png", false}, {"shot_00630.png", true}};
    for (auto c : cases) {
        texw::Picture p;
        ASSERT_TRUE(texw::readPng((shots / c.shot).string(), &p)) << c.shot;
        const int first = yellowIn(p, 40, 43), second = yellowIn(p, 54, 57);
        EXPECT_GT(c.firstChosen ? first : second, 100) << c.shot;
        EXPECT_LT(c.firstChosen ? second : first, 50) << c.shot;
        EXPECT_GT(brightIn(p, 4, 22), 20) << c.shot;      // the header's title
        EXPECT_GT(brightIn(p, 236, 252), 50) << c.shot;   // the EasyHelp line
        EXPECT_GT(brightIn(p, 256, 272), 20) << c.shot;   // the button guide
    }
    fs::remove_all(dir);
}

}  // namespace
