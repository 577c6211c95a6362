// A wireless match and then a local match on the same consoles: the local
// match has the memory a first match has, so its kits compose, its name texts
// are made and no block is freed twice.
#include "net_run_rig.h"
#include "support/roads.h"

#include <gtest/gtest.h>

using namespace netrun;

namespace {

// The wireless friendly roads (teams 67 v 68), then the menu's first row
// twice: a local match of other clubs, so its kits are composed anew.
std::string script(bool host) {
    return roads::script(host ? "wireless-host" : "wireless-join") + "9300 cross\n9400 cross\n";
}

std::vector<std::string> faults(const std::string& log) {
    std::vector<std::string> out;
    for (const char* mark : {"damaged", "not a live block", "no room"})
        for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
            out.push_back(log.substr(log.rfind('\n', at) + 1, log.find('\n', at) - log.rfind('\n', at) - 1));
    return out;
}

}  // namespace

TEST(WirelessThenLocalRun, TheLocalMatchAfterAWirelessOneHasItsMemory) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    if (sanitized()) GTEST_SKIP() << "two consoles through two matches: left to the plain build";
    Pair p;
    // each console's run ends at the local match's kick-off
    p.consoleArgs = {"--until", "game: full time: ", "--until", "game: kick-off to team"};
    ASSERT_TRUE(p.run(script(true), script(false), 11000, {})) << p.hung;
    for (const char* name : {"host.log", "join.log"}) {
        const std::string log = p.log(name);
        SCOPED_TRACE(name);
        // both matches were played: the wireless one to full time, both its
        // halves kicked off, then the local one's kick-off
        const size_t full = log.find("game: full time: ");
        ASSERT_NE(full, std::string::npos) << log;
        EXPECT_GE(linesOf(log.substr(0, full), "game: kick-off to team").size(), 2u);
        EXPECT_GE(linesOf(log.substr(full), "game: kick-off to team").size(), 1u);
        EXPECT_NE(log.find("kit: decoration sheets of teams 68 and 69 built"), std::string::npos);
        EXPECT_EQ(faults(log), std::vector<std::string>{});
        EXPECT_EQ(linesOf(log, "ntx: the match's name texts are made").size(), 2u);
    }
}
