// The sample match from the menu chooses its four officials for an ordinary
// match, and the engine builds the referee from its first official slot.
#include "support/roads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace fs = std::filesystem;

// Runs the built program as a child process with scripted pad input, then judges the match purely
// by two lines of its log.
TEST(OfficialsRun, TheSampleMatchBuildsTheRefereeFromTheFirstOfficialSlot) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    // mkdtemp overwrites the X's in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/qal-officials-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, pad = dir / "match.pad", log = dir / "run.log";
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the program starts.
    std::ofstream(pad) << roads::script("friendly");
    // The --until text is the beginning of the referee line searched for below; rewording that log
    // line means changing both.
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (dir / "card").string() +
                            " --no-draw --frames 3000 --until 'gmo: referee from official slot' --pad-script " + pad.string() + " --log " +
                            log.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(log, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // The log is already held in text, so the directory can go before the checks that may return
    // early.
    fs::remove_all(dir);

    const size_t at = text.find("setup: officials ");
    ASSERT_NE(at, std::string::npos) << text;
    unsigned o[4] = {};
    ASSERT_EQ(std::sscanf(text.c_str() + at, "setup: officials %u, %u, %u, %u", &o[0], &o[1], &o[2], &o[3]), 4);
    // the first-choice referees; four different officials
    EXPECT_TRUE((std::set<unsigned>{0, 10, 20, 30, 39, 49, 69, 72, 74, 78}).count(o[0])) << o[0];
    // A set drops repeats: 20, 21, 20, 5 would leave three.
    EXPECT_EQ(std::set<unsigned>(o, o + 4).size(), 4u);
    const size_t ref = text.find("gmo: referee from official slot 0: actor 0, kind 2, kit 257");
    EXPECT_NE(ref, std::string::npos);
    // Offsets stand for time here: the choice is logged before the referee is built. A missing
    // line gives npos, the largest size_t, which passes this check, so the one above is needed
    // too.
    EXPECT_GT(ref, at);
}
