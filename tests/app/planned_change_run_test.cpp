// SQUARE on the formation screen that SELECT opens early in the sample match
// plans a change for the home side ten minutes on; the engine makes it at the
// first stoppage from that minute (the kick-off after the goal), the
// commentary tells it once play is under way again, and the engine's
// half-time change for that side does not follow it.
#include "support/roads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(PlannedChangeRun, TheFormationScreensPlanIsMadeAtTheFirstStoppageFromItsMinute) {
    const fs::path bin = QAL_BINARY_DIR, exe = bin / "qal2010_psp", disc = bin / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc / "PSP_GAME")) GTEST_SKIP() << "program or sample disc not built";
    char tmpl[] = "/tmp/qal-plan-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    std::ofstream(dir / "s.pad") << roads::script("friendly") << "1330 select\n1350 square\n";
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (dir / "card").string() +
                            " --no-draw --frames 6000 --until 'game: period 1 begins' --pad-script " + (dir / "s.pad").string() + " --log " +
                            (dir / "s.log").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string log = slurp(dir / "s.log");
    fs::remove_all(dir);

    std::smatch plan, made;
    ASSERT_TRUE(std::regex_search(log, plan, std::regex("formation: change planned: (.+) on for (.+) at (\\d+)'")))
        << log;
    const std::string on = plan[1], off = plan[2];
    const int minute = std::stoi(plan[3]);
    EXPECT_GT(minute, 10);   // ten minutes on from the screen's minute
    const std::regex madeLine("game: change for team 68: " + on + " on for " + off + " \\(planned for " +
                              std::to_string(minute) + "', made at (\\d+)'\\) at position 10");
    ASSERT_TRUE(std::regex_search(log, made, madeLine)) << log;
    EXPECT_GE(std::stoi(made[1]), minute);
    // this script's first stoppage after the planned minute is its first goal
    const size_t goal = log.find("game: goal for team "), at = size_t(made.position(0));
    ASSERT_NE(goal, std::string::npos);
    EXPECT_GT(at, goal) << "no stoppage before the goal's kick-off";
    const size_t kick = log.find("game: kick-off to team ", goal);
    EXPECT_GT(kick, at) << "made while play waits for the kick-off";
    // the commentary tells it once the kick-off is taken
    const size_t told = log.find("cmt: said event 56,", at);
    EXPECT_GT(told, kick);
    EXPECT_LT(told, log.find("game: period 1 begins")) << "the change is told in the first half";
    // one change for the home side: the engine's own at half time is not made
    const size_t halfTime = log.find("game: period 1 begins");
    ASSERT_NE(halfTime, std::string::npos);
    EXPECT_EQ(log.find("game: change for team 68", at + 1), std::string::npos);
    EXPECT_NE(log.find("game: change for team 69"), std::string::npos) << "the other side's is";
}

}  // namespace
