// The whole program: a match started from the menu shows the stadium in
// every frame, the opening's mascot walks, and the first goal sets the nets
// moving inside the goals; the friendly's full time throws the confetti in
// both teams' colours and its final page stands over the match.
#include "stadium_rig.h"
#include "support/shared_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

using strig::Rig;

struct MatchScene : Rig {};

TEST_F(MatchScene, TheStadiumStandsThroughTheMatchAndTheNetTakesTheGoal) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    char tmpl[] = "/tmp/qal-scene-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, pad = dir / "match.pad", shots = dir / "shots", log = dir / "run.log";
    std::ofstream(pad) << "446 start\n485 cross\n";
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (dir / "card").string() +
                            " --frames 3600 --shots " + shots.string() + " --shot-every 100 --pad-script " + pad.string() +
                            " --log " + log.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t scene = text.find("scene: base file 74445"), goal = text.find("game: goal for team ");
    ASSERT_NE(scene, std::string::npos);
    ASSERT_NE(goal, std::string::npos) << "no goal in 3600 frames";
    // The opening presentation's mascot walks while the sweep plays and leaves before the match's effects start.
    const size_t walks = text.find("game: the mascot walks"), leaves = text.find("game: the mascot leaves");
    ASSERT_NE(walks, std::string::npos);
    EXPECT_LT(walks, leaves);
    // it is a character built from the caches in its costume, before it leaves
    const size_t built = text.find("stadium: the mascot is built: character 23 of kind 4 in kit model 264", walks);
    EXPECT_LT(built, leaves);
    EXPECT_LT(leaves, text.find("game: the match's stadium effects start"));
    // The opening sweep plays its whole set, and every effect it asks for finds its room.
    const size_t sweep = text.find("camera: the stadium sweep ends after ");
    ASSERT_NE(sweep, std::string::npos);
    EXPECT_GE(std::stoi(text.substr(sweep + 37)), 100);
    EXPECT_EQ(text.find("(its guard)"), std::string::npos);
    EXPECT_EQ(text.find("not created"), std::string::npos);
    // The goal's command wakes the resting net, which settles again.
    const size_t struck = text.find("scene: the goal net is struck", goal);
    EXPECT_NE(struck, std::string::npos);
    EXPECT_EQ(text.find("scene: the goal net is struck"), struck);   // not before the goal
    EXPECT_NE(text.find("scene: the goal net is still again", struck), std::string::npos);
    // While the match is on (the menu is back by frame 3600), the camera shows the pitch's grass.
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(shots)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    int grass = 0;
    for (const fs::path& f : files) {
        texw::Picture p;
        ASSERT_TRUE(texw::readPng(f.string(), &p));
        int green = 0;
        for (int y = 100; y < 272; y += 17)
            for (int x = 0; x < 480; x += 24) {
                const u32 c = p.at(x, y);
                green += int(c >> 8 & 255) > int(c & 255) + 30 && int(c >> 8 & 255) > int(c >> 16 & 255) + 30;
            }
        grass += green > 12;
    }
    EXPECT_GT(grass, 20) << "of " << files.size() << " shots";
    fs::remove_all(dir);
}

// The friendly's full time: the confetti goes up in two colours, and the
// final result's page brings the picture back over the match before it ends.
TEST(MatchSceneFriendly, FullTimeThrowsConfettiAndTheFinalPageStandsOverTheMatch) {
    const sharedrun::Run r = sharedrun::friendly(1);
    ASSERT_EQ(r.status, 0) << r.file("out.txt");
    const std::string text = r.log();
    const size_t end = text.find("game: full time: ");
    ASSERT_NE(end, std::string::npos);
    const std::string said = "scene: confetti thrown in ";
    const size_t thrown = text.find(said, end);
    ASSERT_NE(thrown, std::string::npos);
    unsigned c[6] = {};
    ASSERT_EQ(std::sscanf(text.c_str() + thrown + said.size(), "%u %u %u and %u %u %u", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]), 6);
    EXPECT_TRUE(c[0] != c[3] || c[1] != c[4] || c[2] != c[5]) << "one colour for both teams";
    const size_t page = text.find("result: shows \"Full time\"", thrown), back = text.find("result: the page fades in over the match", thrown),
                 over = text.find("result: the match is over", thrown);
    ASSERT_NE(page, std::string::npos);
    ASSERT_NE(over, std::string::npos);
    EXPECT_LT(page, back);
    EXPECT_LT(back, over);
}

}  // namespace
