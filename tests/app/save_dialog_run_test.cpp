// The save after a match: the match has gone from the screen when its save
// runs, and the save window stands on its own backdrop, so that the frames it
// is up are a picture, not black.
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
    // Stops on the frame the window opens; the one screenshot is of that frame.
    const std::string cmd = (kBin / "qal2010_psp").string() + " --disc " + (kBin / "disc").string() + " --ms " +
                            (dir / "card").string() + " --frames 9000 --pad-script " + pad.string() + " --log " + log.string() +
                            " --until 'game: full time: ' --until 'memorycard: the save window is open'" + " --shots " +
                            shots.string() + " --shot-every 100000 >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string said = sharedrun::slurp(log);
    const size_t opened = said.find("memorycard: the save window is open");
    ASSERT_NE(opened, std::string::npos) << "no save window after the match";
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
    fs::remove_all(dir);
}

}  // namespace
