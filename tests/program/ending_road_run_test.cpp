// The ending road: from boot the debug menu's ENDING enters flow mode 14 by pad
// presses alone; the award scene's moments fire the ending rows in table
// order, each row's line is said, and the menu comes back.
#include "support/roads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(EndingRoadRun, TheDebugMenusEndingSaysEachRowsLine) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    const std::string script = roads::script("ending");
    std::smatch run;
    ASSERT_TRUE(std::regex_search(script, run, std::regex("# run: ([^\n]*)"))) << "the road gives its options";
    char tmpl[] = "/tmp/qal-ending-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, pad = dir / "ending.pad", log = dir / "run.log";
    std::ofstream(pad) << script;
    const std::string cmd = exe.string() + " " + run[1].str() + " --disc " + disc.string() + " --ms " +
                            (dir / "card").string() + " --no-draw --frames 3600 --pad-script " + pad.string() + " --log " +
                            log.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(log, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    fs::remove_all(dir);

    const size_t scene = text.find("ending: the award scene begins");
    ASSERT_NE(scene, std::string::npos) << text;
    ASSERT_LT(text.find("flow: mode 100"), scene);
    // each row that says a line says its event right after it fires
    const int said[] = {-1, 107, 108, 109, 110, 111, 112, 113, 114, -1, 145, 142};
    const std::regex fires("cmt: ending row (\\d+) fires[^\n]*\n(cmt: said event (\\d+))?");
    std::vector<int> rows;
    for (auto it = std::sregex_iterator(text.begin() + long(scene), text.end(), fires); it != std::sregex_iterator();
         ++it) {
        const int row = std::stoi((*it)[1].str());
        rows.push_back(row);
        if (said[row] > 0) {
            ASSERT_TRUE((*it)[3].matched) << "row " << row << " said nothing";
            EXPECT_EQ(std::stoi((*it)[3].str()), said[row]) << "row " << row;
        }
    }
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 10, 11}));
    const size_t end = text.find("ending: the award scene ends after", scene);
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(text.find("setup: ending over, flow mode 4", end), std::string::npos);
}
