// Guests leaving a party's lobby: one closes its set-up, one is cut off. The
// host's lobby drops both and names them, and the host goes on to its match
// with the guest that stays.
#include "net_run_rig.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace netrun;

// The script without its single-frame CROSS presses in [from, to].
std::string withoutCross(const std::string& pad, int from, int to) {
    std::istringstream in(pad);
    std::string out, line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        const std::string frame = line.substr(0, space);
        const bool single = frame.find('-') == std::string::npos;
        if (single && line.ends_with(" cross") && std::stoi(frame) >= from && std::stoi(frame) <= to) continue;
        out += line + "\n";
    }
    return out;
}

std::string crosses(int from, int to) {
    std::string s;
    for (int f = from; f <= to; f += 60) s += std::to_string(f) + " cross\n";
    return s;
}

TEST(PartyLeaveRun, TheHostsLobbyDropsAGuestThatLeavesAndOneCutOffAndPlaysWithTheOther) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    Pair p;
    std::vector<std::string> pads = partyScripts("", 4, 0);
    // The host starts once the cut guest's silence has run out (20 s).
    pads[0] = withoutCross(pads[0], 900, 2000) + crosses(2160, 2800);
    pads[1] = withoutCross(pads[1], 1600, 2000) + crosses(2200, 2800);
    pads[2] += "1000 triangle\n";   // GUEST3 leaves the lobby
    ASSERT_TRUE(p.run(pads, 3300, {"--cut", "4@14"})) << p.hung;

    const std::string h = p.log(Pair::logName(1)), g2 = p.log(Pair::logName(2)), g3 = p.log(Pair::logName(3));
    for (const std::string* log : {&h, &g2}) {
        const size_t left3 = log->find("adhoc: GUEST3 left the lobby"), left4 = log->find("adhoc: GUEST4 left the lobby");
        ASSERT_NE(left3, std::string::npos) << *log;
        ASSERT_NE(left4, std::string::npos) << *log;
        EXPECT_LT(left3, left4) << *log;   // the leave is heard at once, the cut after its silence
        EXPECT_NE(log->find("adhoc: lobby: HOST1, GUEST2\n", left4), std::string::npos) << *log;
        EXPECT_NE(log->find("party: the party's match begins", left4), std::string::npos) << *log;
        EXPECT_NE(log->find("game: kick-off"), std::string::npos) << *log;
        EXPECT_EQ(log->find("adhoc: error dialog"), std::string::npos) << *log;
    }
    EXPECT_EQ(linesOf(h, "party: clubs "), linesOf(g2, "party: clubs "));
    EXPECT_NE(h.find("net: match traffic as host with 1 peer"), std::string::npos) << h;
    EXPECT_NE(g2.find("net: received state 90 "), std::string::npos) << g2;

    const size_t leaving = g3.find("adhoc: leaving the lobby");
    ASSERT_NE(leaving, std::string::npos) << g3;
    const size_t ended = g3.find("party: session ends on the menu", leaving);
    ASSERT_NE(ended, std::string::npos) << g3;
    EXPECT_NE(g3.find("menu: sample menu open, 14 rows", ended), std::string::npos) << g3;
}

}  // namespace
