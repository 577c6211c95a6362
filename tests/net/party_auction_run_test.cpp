// Three consoles on the party's alternate road: each bids in the auction,
// the host decides once every bid is in, every console takes the same
// decision, the won players play for their winners' sides and the host's
// match reaches both guests.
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
    // The host's player joins the left side, the guests' the right. Every
    // bid was for a keeper (each member's first lot): the host's and the
    // first guest's keep goal, the second guest's waits on the bench.
    const std::vector<std::string> joins = linesOf(h, "adhoc: auction: player ");
    ASSERT_EQ(joins.size(), 3u) << h;
    for (size_t k = 0; k < joins.size(); ++k) {
        std::smatch j;
        ASSERT_TRUE(std::regex_match(joins[k], j, std::regex("adhoc: auction: player \\d{4} joins side (\\d)( on the bench)? \\((.+)\\)")))
            << joins[k];
        EXPECT_EQ(j.str(1), k == 0 ? "0" : "1");
        EXPECT_EQ(j[2].matched, k == 2) << joins[k];
        const std::string eleven = lineOf(h, std::string("game: team ") + (j.str(1) == "0" ? "371" : "372") + " eleven: ");
        EXPECT_EQ(eleven.find(" " + j.str(3) + " (") != std::string::npos, k < 2) << joins[k] << "\n" << eleven;
    }
    for (int n = 1; n <= 3; ++n) {
        const std::string log = p.log(Pair::logName(n));
        EXPECT_EQ(linesOf(log, "adhoc: auction: player "), joins) << log;
        EXPECT_EQ(lineOf(log, "game: team 372 eleven: "), lineOf(h, "game: team 372 eleven: ")) << log;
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
