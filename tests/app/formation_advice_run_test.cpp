// The formation screen's advice page from a pad script: SELECT during the
// match opens the formation screen, TRIANGLE its advice page, START and CROSS
// apply the advice; the log names the advice and the side's changed places,
// and the engine reports the side's new formation as the screen ends.
#include "support/roads.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened comes back as an empty string, so a missing log gives no lines to
// count rather than an error here.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FormationAdviceRun, APadStepOnTheFormationScreenAppliesTheAdvice) {
    const fs::path bin = QAL_BINARY_DIR, exe = bin / "qal2010_psp", disc = bin / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc / "PSP_GAME")) GTEST_SKIP() << "program or sample disc not built";
    char tmpl[] = "/tmp/qal-advice-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before the program starts.
    std::ofstream(dir / "s.pad") << roads::script("friendly") << "2600 select\n2600-2640 triangle\n2700 start\n2720 cross\n";
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (dir / "card").string() +
                            " --no-draw --frames 2900 --pad-script " + (dir / "s.pad").string() + " --log " +
                            (dir / "s.log").string() + " >/dev/null 2>&1";
    const int st = std::system(cmd.c_str());
    // The log is taken into memory before its directory goes, and the directory goes before the
    // exit status is asserted, so a failed run leaves nothing in /tmp.
    std::istringstream lines(slurp(dir / "s.log"));
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);

    // Groups 1 and 2 hold a slot's depth before and after, groups 3 and 4 its instruction. The
    // whole line must match, and only side 0 counts.
    const std::regex change(R"(formation: side 0 slot \d+ code \d+ depth (\d+) -> (\d+) instruction (0x..) -> (0x..))");
    std::string line, order;
    int depths = 0, instructions = 0, advice = 0, reported = 0;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (line == "formation: the advice page opens (variant 1)") order += "open ";
        else if (line == "formation: the advice page has closed, the advice applied") order += "applied ";
        else if (line.find("game: team ") == 0 && line.find(" changes its formation") != std::string::npos) ++reported;
        else if (line.rfind("formation: advice ", 0) == 0 && line.find("(no text)") == std::string::npos) ++advice;
        else if (std::regex_match(line, m, change)) {
            // The groups are compared as text and a difference adds one: "depth 3 -> 5 instruction
            // 0x01 -> 0x01" raises depths and leaves instructions alone.
            depths += m[1] != m[2];
            instructions += m[3] != m[4];
        }
    }
    // Only the two page events are written to order, so this asks for an opening followed directly
    // by a closing that applied the advice.
    EXPECT_NE(order.find("open applied"), std::string::npos) << order;
    EXPECT_GT(advice, 0) << "the advice messages have their texts";
    EXPECT_GT(depths, 0);
    EXPECT_GT(instructions, 0);
    EXPECT_EQ(reported, 1) << "the engine reports the changed side once";
}

}  // namespace
