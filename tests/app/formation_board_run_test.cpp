// SELECT during the sample match opens the formation screen over its own
// files: layout 0x1026F and the board texture of language slot 79. The board
// stands in the middle of the screen with a mark for each of the home side's
// eleven at its formation place (Harbour Rovers play 4-4-2).
#include "picture_count.h"
#include "texture_writer.h"
#include "support/roads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool yellow(u32 c) { return (c & 0xff) > 200 && (c >> 8 & 0xff) > 170 && (c >> 16 & 0xff) < 90; }
bool green(u32 c) { return (c >> 8 & 0xff) > 120 && (c & 0xff) < 70 && (c >> 16 & 0xff) < 90; }

using picture::count;

TEST(FormationBoardRun, TheFormationScreenShowsItsBoardWithTheElevenPlaces) {
    const fs::path bin = QAL_BINARY_DIR, exe = bin / "qal2010_psp", disc = bin / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc / "PSP_GAME")) GTEST_SKIP() << "program or sample disc not built";
    char tmpl[] = "/tmp/qal-board-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    std::ofstream(dir / "s.pad") << roads::script("friendly") << "2600 select\n";
    // the run stops on the frame that puts the board up: its last picture shows it
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (dir / "card").string() +
                            " --frames 6000 --until 'formation: board up' --shots " + (dir / "s").string() +
                            " --shot-every 6000 --pad-script " + (dir / "s.pad").string() + " --log " +
                            (dir / "s.log").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string log = slurp(dir / "s.log");
    EXPECT_NE(log.find("file: 0x00030082"), std::string::npos) << "the board's texture file";
    EXPECT_NE(log.find("file: 0x0001026f"), std::string::npos) << "the screen's layout";
    ASSERT_NE(log.find("formation: board up"), std::string::npos);
    std::vector<fs::path> shots;
    for (const auto& f : fs::directory_iterator(dir / "s")) shots.push_back(f.path());
    ASSERT_EQ(shots.size(), 1u) << "one picture, of the last frame";
    texw::Picture p;
    ASSERT_TRUE(texw::readPng(shots[0].string(), &p));
    fs::remove_all(dir);
    // The board, 208 x 128 round the centre, and nothing of it outside.
    EXPECT_GT(count(p, 140, 76, 340, 196, green), 15000);
    EXPECT_EQ(count(p, 0, 0, 130, 272, green), 0) << "the match view is off behind the screen";
    // Eleven marks of about 70 pixels: the keeper on the goal line's middle,
    // two lines of four and two forwards.
    EXPECT_GT(count(p, 136, 72, 344, 200, yellow), 11 * 35);
    EXPECT_LT(count(p, 136, 72, 344, 200, yellow), 11 * 70);
    EXPECT_GT(count(p, 138, 130, 150, 142, yellow), 40) << "the keeper";
    // The 4-4-2 in columns: four marks at the back, four in midfield, two up front.
    auto marksIn = [&](int x0, int x1) {
        std::vector<char> seen(size_t(p.w * p.h), 0);
        int n = 0;
        for (int y = 72; y < 200; ++y)
            for (int x = x0; x < x1; ++x) {
                if (seen[size_t(y * p.w + x)] || !yellow(p.at(x, y))) continue;
                n++;
                std::vector<std::pair<int, int>> todo{{x, y}};
                seen[size_t(y * p.w + x)] = 1;
                while (!todo.empty()) {
                    const auto [cx, cy] = todo.back();
                    todo.pop_back();
                    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= p.w || ny >= p.h || seen[size_t(ny * p.w + nx)] || !yellow(p.at(nx, ny))) continue;
                        seen[size_t(ny * p.w + nx)] = 1;
                        todo.push_back({nx, ny});
                    }
                }
            }
        return n;
    };
    EXPECT_EQ(marksIn(136, 344), 11);
    EXPECT_EQ(marksIn(150, 200), 4);
    EXPECT_EQ(marksIn(200, 280), 4);
    EXPECT_EQ(marksIn(290, 330), 2);
}

}  // namespace
