// The sample screen's popups through the whole program: the scrolling help
// opens, scrolls and closes; "Play a match" asks first, "no" stays on the
// menu and "yes" starts the match.
#include "texture_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

texw::Picture shot(const fs::path& dir, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "shot_%05d.png", frame);
    texw::Picture p;
    EXPECT_TRUE(texw::readPng((dir / name).string(), &p)) << name;
    return p;
}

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

TEST(SamplePopupsRun, HelpScrollsAndThePlayQuestionAnswersBothWays) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    char tmpl[] = "/tmp/qal-popups-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, shots = dir / "shots", log = dir / "run.log", pad = dir / "p.pad";
    std::ofstream(pad) << "540 down\n550 down\n560 cross\n600 down\n610 down\n620 down\n700 triangle\n"
                          "760 up\n770 up\n780 cross\n800 down\n810 cross\n840 cross\n860 cross\n";
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (dir / "card").string() +
                            " --frames 880 --shots " + shots.string() + " --shot-every 10 --pad-script " + pad.string() +
                            " --log " + log.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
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
    const auto before = shot(shots, 530), open = shot(shots, 590), scrolled = shot(shots, 650), closed = shot(shots, 750);
    EXPECT_GT(brightIn(open, 78, 34, 84, 244), 100) << "the popup's frame";
    EXPECT_LT(brightIn(before, 78, 34, 84, 244), 20);
    const double top = thumbRow(open), lower = thumbRow(scrolled);
    ASSERT_GT(top, 0);
    EXPECT_GT(lower, top + 20) << "the thumb moved down";
    EXPECT_LT(brightIn(closed, 78, 34, 84, 244), 20) << "closed again";
    // The question's two choices, the second chosen after the move.
    const auto asked = shot(shots, 800);
    EXPECT_GT(brightIn(asked, 60, 166, 420, 184), brightIn(asked, 60, 144, 420, 162)) << "the chosen 'no' is the lit box";
    fs::remove_all(dir);
}

}  // namespace
