// Three consoles on the party's alternate road: each bids in the auction,
// the host decides once every bid is in, every console takes the same
// decision and the host's match reaches both guests.
#include "net_run_rig.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using namespace netrun;

TEST(PartyAuctionRun, ThreeConsolesBidTakeTheHostsDecisionAndPlay) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    Pair p;
    ASSERT_TRUE(p.run(partyScripts("l r", 3, 0), 2700, {})) << p.hung;
    const std::string h = p.log(Pair::logName(1));
    const std::string decided = lineOf(h, "adhoc: auction decided ");
    // Every member's bid was placed and won its lot (the cursor starts on
    // the next member's first lot, at 100).
    ASSERT_TRUE(std::regex_match(decided, std::regex("adhoc: auction decided( \\d{4}/100){3}"))) << h;
    for (int n = 1; n <= 3; ++n) {
        const std::string log = p.log(Pair::logName(n));
        EXPECT_NE(log.find("adhoc: auction open, 12 lots, budget 1000"), std::string::npos) << log;
        EXPECT_EQ(lineOf(log, "adhoc: auction decided "), decided) << log;
        const size_t begins = log.find("party: the party's match begins", log.find(decided));
        EXPECT_NE(begins, std::string::npos) << log;
        EXPECT_NE(log.find("game: kick-off", begins), std::string::npos) << log;
        EXPECT_EQ(log.find("adhoc: error dialog"), std::string::npos) << log;
        if (n > 1) {
            EXPECT_NE(log.find("net: received state 90 "), std::string::npos) << log;
        }
    }
}

}  // namespace
