// The save after a match: the match has gone from the screen when its save
// runs, and the save window stands on its own backdrop with its text in a
// face still loaded, so that the frames it is up are a picture, not black.
#include "support/roads.h"
#include "support/shared_run.h"
#include "texture_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kBin = QAL_BINARY_DIR;

TEST(SaveDialogRun, TheWindowAfterTheMatchStandsOnALitScreen) {
    if (!fs::exists(kBin / "qal2010_psp") || !fs::is_directory(kBin / "disc")) GTEST_SKIP() << "program or sample disc not built";
    char tmpl[] = "/tmp/qal-savedlg-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, pad = dir / "friendly.pad", shots = dir / "shots", log = dir / "run.log";
    std::ofstream(pad) << roads::script("friendly");
    // Stops on the frame the window tells the outcome; the one screenshot is of that frame.
    const std::string cmd = (kBin / "qal2010_psp").string() + " --disc " + (kBin / "disc").string() + " --ms " +
                            (dir / "card").string() + " --frames 9000 --pad-script " + pad.string() + " --log " + log.string() +
                            " --until 'game: full time: ' --until 'memorycard: the save window says'" + " --shots " +
                            shots.string() + " --shot-every 100000 >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string said = sharedrun::slurp(log);
    const size_t opened = said.find("memorycard: the save window is open"), says = said.find("memorycard: the save window says");
    ASSERT_NE(says, std::string::npos) << "the save never told its outcome";
    EXPECT_LT(said.find("result: the match is over"), opened);
    EXPECT_EQ(said.find("memorycard: the save window is closed"), std::string::npos);   // still up
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(shots)) files.push_back(e.path());
    ASSERT_FALSE(files.empty());
    const fs::path last = *std::max_element(files.begin(), files.end());
    texw::Picture p;
    ASSERT_TRUE(texw::readPng(last.string(), &p));
    // Every part of the screen is lit: the corners (the backdrop) and the middle (the window).
    int dark = 0, probes = 0;
    for (int y = 4; y < 272; y += 16)
        for (int x = 4; x < 480; x += 16) {
            const u32 c = p.at(x, y);
            dark += int(c & 255) + int(c >> 8 & 255) + int(c >> 16 & 255) < 60;
            ++probes;
        }
    EXPECT_LT(dark, probes / 10) << last;
    // and the window tells what it does: its text's light pixels in the window's middle
    int text = 0;
    for (int y = 80; y < 180; ++y)
        for (int x = 50; x < 430; ++x) {
            const u32 c = p.at(x, y);
            text += (c & 255) > 200 && (c >> 8 & 255) > 200 && (c >> 16 & 255) > 200;
        }
    EXPECT_GT(text, 300) << last;
    fs::remove_all(dir);
}

}  // namespace
