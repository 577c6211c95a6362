// The friendlies road from the menu: nine friendlies one after another, and in
// them the commentator speaks of the open play: kicks long and short, passes
// kept and lost, a side keeping the ball, take-overs, the follow of a won
// ball, kicks at goal, pressure on a flank, a ball carried into the goal
// area, a kick's outcome at a stoppage. The road made twice says the same.
#include "support/shared_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> saidLines(const std::string& log) {
    std::vector<std::string> out;
    const std::regex re("cmt: said event [^\\n]*");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

sharedrun::Run friendlies(int n) {
    std::vector<std::string> options;
    for (int i = 0; i < 9; ++i) options.insert(options.end(), {"--until", "game: full time: "});
    return sharedrun::get("friendlies-" + std::to_string(n), {roads::script("friendlies"), 90000, options});
}

TEST(CommentaryPlayRun, TheFriendliesSpeakOfTheOpenPlay) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    // the two runs side by side: each is nine whole matches
    std::future<sharedrun::Run> second = std::async(std::launch::async, [] { return friendlies(2); });
    const sharedrun::Run runs[2] = {friendlies(1), second.get()};
    std::string logs[2];
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(runs[run].status, 0) << runs[run].file("out.txt");
        logs[run] = runs[run].log();
    }
    ASSERT_NE(logs[0].find("the --until lines logged"), std::string::npos) << "nine friendlies were not played";
    const std::vector<std::string> lines = saidLines(logs[0]);
    EXPECT_EQ(lines, saidLines(logs[1])) << "the same road says the same";
    std::set<unsigned> said;
    const std::regex ev("cmt: said event (\\d+)");
    for (const std::string& l : lines) {
        std::smatch m;
        if (std::regex_search(l, m, ev)) said.insert(unsigned(std::stoul(m[1].str())));
    }
    // 2 and 172 a long ball and its reception, 8, 9, 10 a pass played, kept and lost,
    // 13 a side keeping the ball, 14 a take-over with room, 15 a kick's outcome at a
    // stoppage, 18 the follow of a won ball, 19 and 22 a kick at goal and its shot,
    // 25 pressure on a flank, 26 a ball carried into the goal area
    for (unsigned e : {2u, 8u, 9u, 10u, 13u, 14u, 15u, 18u, 19u, 22u, 25u, 26u, 172u})
        EXPECT_TRUE(said.count(e)) << "event " << e << " never said";
}

}  // namespace
