// A whole match between two sample clubs from a pad script, through the game
// flow, with goals and the kick-offs after them, to its end and back to the
// main menu; the same script twice gives the same log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The match's own lines of the log.
std::string gameLines(const std::string& log) {
    std::istringstream in(log);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("game:", 0) == 0 || line.rfind("setup:", 0) == 0) out += line + "\n";
    return out;
}

TEST(MatchRun, APadScriptPlaysAWholeMatchTheSameWayTwice) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    char tmpl[] = "/tmp/qal-match-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, pad = dir / "match.pad";
    // The main menu is up from about frame 420 with its cursor on "play".
    std::ofstream(pad) << "450 cross\n";
    std::string logs[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path log = dir / ("run" + std::to_string(run) + ".log"), card = dir / "card";
        fs::remove_all(card);   // each run starts from an empty card
        const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + card.string() +
                                " --frames 9000 --pad-script " + pad.string() + " --log " + log.string() +
                                " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        logs[run] = slurp(log);
    }
    const std::string& text = logs[0];
    EXPECT_NE(text.find("setup: match chosen: Harbour Rovers v Kestrel Town"), std::string::npos) << text;
    EXPECT_NE(text.find("game: period 1 begins, ends changed"), std::string::npos);
    // each club in its own formation, with the role slots its tables gave it
    // (the match start runs after the game work reset), its eleven and the day's weather
    EXPECT_NE(text.find("game: team 68 Harbour Rovers plays 4-4-2 (ratings "), std::string::npos) << gameLines(text);
    EXPECT_NE(text.find("game: team 69 Kestrel Town plays 3-5-2 (ratings "), std::string::npos);
    EXPECT_NE(text.find(", captain slot 6)"), std::string::npos);
    EXPECT_NE(text.find("game: team 68 eleven: 0 Jory Vosper ("), std::string::npos);
    EXPECT_NE(text.find("game: weather "), std::string::npos);
    const size_t end = text.find("game: full time: Harbour Rovers ");
    ASSERT_NE(end, std::string::npos) << gameLines(text);
    EXPECT_NE(text.find("game: events ", end), std::string::npos);
    // the match has a goal, and play restarts from the centre after it
    const size_t goal = text.find("game: goal for team ");
    ASSERT_NE(goal, std::string::npos) << gameLines(text);
    EXPECT_LT(goal, end);
    const size_t kickoff = text.find("game: kick-off to team ", goal);
    EXPECT_LT(kickoff, end) << gameLines(text);
    // back at the main menu after the match
    EXPECT_NE(text.find("select: set-up menu", end), std::string::npos);
    EXPECT_EQ(text.find("not resident"), std::string::npos);
    EXPECT_EQ(gameLines(logs[0]), gameLines(logs[1]));
    EXPECT_EQ(logs[0], logs[1]);
    fs::remove_all(dir);
}

}  // namespace
