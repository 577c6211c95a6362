// Two consoles on the party's cursor-lock road (SQUARE held), the guest on
// the other side with the club after the host's: the host moves P2's marker
// over his own club's eleven and decides, both consoles log the same clubs
// and slots, and in the match each user is locked to his marker's player.
#include "net_run_rig.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using namespace netrun;

TEST(CursorLockRun, TheGuestOnTheOtherSideIsLockedToAPlayerOfHisOwnClub) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    std::string host = partyMenuScript("square", true), guest = partyMenuScript("square", false);
    // The host's CROSSes stop before the lock opens (near frame 1610): its
    // pad then takes P2 from row 2 to row 4 and decides.
    for (int f = 900; f <= 1560; f += 60) host += std::to_string(f) + " cross\n";
    host += "1700 down\n1710 cross\n1720 down\n1730 down\n1740 cross\n1760 triangle\n";
    guest += "700 cross\n760 cross\n820 cross\n880 cross\n1300 right\n";
    for (int f = 1600; f <= 2000; f += 60) guest += std::to_string(f) + " cross\n";
    Pair p;
    ASSERT_TRUE(p.run(host, guest, 2900, {})) << p.hung;
    const std::string h = p.log("host.log");
    std::smatch m;
    const std::string slots = lineOf(h, "adhoc: cursor lock: ");
    ASSERT_TRUE(std::regex_match(slots, m, std::regex("adhoc: cursor lock: P1 slot (\\d+), P2 slot (\\d+)"))) << h;
    const std::string p1 = m[1], p2 = m[2];
    for (const char* name : {"host.log", "join.log"}) {
        const std::string log = p.log(name);
        size_t at = 0;
        const std::vector<std::string> lines = {"adhoc: member clubs 67 68", "adhoc: cursor lock clubs: P1 club 67, P2 club 68",
                                                slots, "party: clubs 67 v 68", "net: match users by pad: LR",
                                                "adhoc: user 0 side 0 locked to squad order " + p1,
                                                "adhoc: user 1 side 1 locked to squad order " + p2};
        for (const std::string& line : lines) {
            at = log.find(line + "\n", at);
            ASSERT_NE(at, std::string::npos) << name << ": " << line << "\n" << log;
        }
        EXPECT_EQ(log.find("adhoc: error dialog"), std::string::npos) << name;
    }
}

}  // namespace
