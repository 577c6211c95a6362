// The two-legs road: the Options menu's first entry switches the two-legged
// exhibition on; the first leg is played, the sides change ends with its
// result, the engine picks both elevens and the second leg is played.
#include "support/roads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

int framesOf(const std::string& script) {
    const size_t comma = script.find('\n');
    const std::string first = script.substr(0, comma);
    const size_t at = first.rfind(", ");
    return at == std::string::npos ? 0 : std::atoi(first.c_str() + at + 2);
}

TEST(TwoLegsRun, TheSecondLegChangesEndsWithTheFirstLegsResult) {
    const fs::path bin = QAL_BINARY_DIR, exe = bin / "qal2010_psp", disc = bin / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    const std::string script = roads::script("two-legs");
    const int frames = framesOf(script);
    ASSERT_GT(frames, 0);
    char tmpl[] = "/tmp/qal-twolegs-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, pad = dir / "road.pad", logFile = dir / "run.log";
    std::ofstream(pad) << script;
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (dir / "card").string() +
                            " --no-draw --frames " + std::to_string(frames) + " --pad-script " + pad.string() + " --log " +
                            logFile.string() + " --until 'exchange: second leg' --until 'game: full time: ' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(logFile);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    fs::remove_all(dir);

    // in this order: the option, the first leg to full time, the exchange, the second leg to full time
    size_t at = 0;
    for (const char* line : {"options: two-legged exhibition on", "setup: first leg of the two-legged exhibition",
                             "game: full time: ", "setup: second leg of the two-legged exhibition; the sides change ends",
                             "exchange: second leg, teams ", "game: full time: "}) {
        const size_t next = log.find(line, at);
        ASSERT_NE(next, std::string::npos) << line;
        at = next + 1;
    }
    // the first leg's home side is the second leg's away side, and its score is carried to them
    const size_t first = log.find("game: full time: ");
    char home[64] = {}, away[64] = {};
    int g[2] = {-1, -1};
    ASSERT_EQ(std::sscanf(log.c_str() + first, "game: full time: %63[^0-9] %d - %d %63[^(]", home, &g[0], &g[1], away), 4);
    const size_t ex = log.find("exchange: second leg, teams ");
    unsigned t0 = 0, t1 = 0;
    int c[2] = {-1, -1};
    ASSERT_EQ(std::sscanf(log.c_str() + ex, "exchange: second leg, teams %u v %u, the first leg %d - %d", &t0, &t1, &c[0],
                          &c[1]),
              4);
    EXPECT_EQ(c[0], g[1]);
    EXPECT_EQ(c[1], g[0]);
    std::string awayName = away;
    while (!awayName.empty() && awayName.back() == ' ') awayName.pop_back();
    const size_t second = log.find("game: full time: ", ex);
    EXPECT_EQ(log.compare(second + 17, awayName.size(), awayName), 0) << log.substr(second, 80);
    // both elevens chosen by the engine after the exchange
    int engine = 0;
    for (size_t p = log.find("lineup: side ", ex); p != std::string::npos && p < second; p = log.find("lineup: side ", p + 1))
        engine += log.compare(log.find(',', p), 31, ", engine eleven (squad slots): ") == 0;
    EXPECT_EQ(engine, 2);
}

}  // namespace
