// The whole program: a match started from the menu shows the stadium in
// every frame, and the first goal sets the nets moving inside the goals.
#include "stadium_rig.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

using strig::Rig;

struct MatchScene : Rig {};

bool near(u32 a, u32 b) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int(a >> s & 255) - int(b >> s & 255)) > 8) return false;
    return true;
}
struct Look {
    u32 sky, grass;
    bool shown(const texw::Picture& p) const { return near(p.at(240, 6), sky) && near(p.at(250, 150), grass); }
};

TEST_F(MatchScene, AGoalSetsTheNetsMovingInTheMatch) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    // Where the goals lie on the screen of the broadcast view.
    ASSERT_TRUE(startSample({0, false, 38, {0, 0}}));
    scnr::frame();
    const texw::Picture alone = scnr::grab();
    const Look look{alone.at(240, 6), alone.at(250, 150)};
    strig::ScreenBox goals[2];
    ASSERT_TRUE(strig::goalBoxes(goals));
    char tmpl[] = "/tmp/qal-scene-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, pad = dir / "match.pad", shots = dir / "shots", log = dir / "run.log";
    std::ofstream(pad) << "460 cross\n";
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (dir / "card").string() +
                            " --frames 1900 --shots " + shots.string() + " --shot-every 6 --pad-script " + pad.string() +
                            " --log " + log.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_NE(text.find("scene: base file 74445"), std::string::npos);
    ASSERT_NE(text.find("game: goal for team "), std::string::npos) << "no goal in 1900 frames";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(shots)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    int matchShots = 0, moving = 0, outside = 0;
    bool steady = false;   // the shot before was the stadium at full brightness
    texw::Picture prev;
    for (const fs::path& f : files) {
        texw::Picture p;
        ASSERT_TRUE(texw::readPng(f.string(), &p));
        if (!look.shown(p)) {
            steady = false;   // the menus, and the fades around a goal
            continue;
        }
        ++matchShots;
        if (steady) {
            bool changed = false;
            for (int y = 40; y < 272; ++y)   // below the busy indicator's corner
                for (int x = 0; x < 480; ++x) {
                    if (p.at(x, y) == prev.at(x, y)) continue;
                    changed = true;
                    if (!goals[0].holds(x, y) && !goals[1].holds(x, y)) ++outside;
                }
            moving += changed;
        }
        steady = true;
        prev = p;
    }
    EXPECT_GT(matchShots, 100);   // from the kick-off on
    EXPECT_GT(moving, 2);      // the nets bulge after the goal
    EXPECT_EQ(outside, 0);     // and nothing else moves: the stadium stands still
    fs::remove_all(dir);
}

}  // namespace
