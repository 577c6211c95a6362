// Many consoles in one party with a tenth of the datagrams lost: every
// console ends its party cleanly, the host's match played to full time and
// followed, or a dialog with its code, and then the menu. None hangs or
// crashes.
#include "net_run_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace netrun;

const std::vector<std::string> kTenthLost = {"--drop", "10", "--seed", "7"};

size_t after(const std::string& log, const std::string& line, size_t from) {
    return from == std::string::npos ? from : log.find(line, from);
}

enum class End { Played, LostLink, SetUpDialog, Unclear };

// How one console's party ended. Played: the host's full-time line, states
// received from the host (a guest), the result recorded, the party over and
// the menu. LostLink: the dialog's code, no result, the dialog closed and the
// menu. SetUpDialog: the set-up's error dialog with its code, then the party
// ends on the menu.
End endOf(const std::string& log, const std::vector<std::string>& hostScore, bool host) {
    const std::string menu = "menu: sample menu open, 13 rows";
    std::smatch m;
    if (std::regex_search(log, m, std::regex("net: lost link: [^\n]* code 0x80410b03"))) {
        if (log.find("party: recorded ") != std::string::npos) return End::Unclear;
        const size_t closed = after(log, "net: the lost-link dialog is closed", size_t(m.position(0)));
        return after(log, menu, closed) != std::string::npos ? End::LostLink : End::Unclear;
    }
    if (std::regex_search(log, m, std::regex("adhoc: error dialog 0x006C[0-9A-F]{4} code 0x[0-9A-F]{8} "))) {
        const size_t ended = after(log, "party: session ends on the menu", size_t(m.position(0)));
        return after(log, menu, ended) != std::string::npos ? End::SetUpDialog : End::Unclear;
    }
    if (hostScore.size() != 1 || linesOf(log, "game: full time: ") != hostScore) return End::Unclear;
    if (!host && (!std::regex_search(log, m, std::regex("states sent 0 received (\\d+)")) || std::stoi(m[1]) == 0))
        return End::Unclear;
    const size_t over = after(log, "party: the party's match is over", log.find("party: recorded "));
    return after(log, menu, over) != std::string::npos ? End::Played : End::Unclear;
}

// Runs the consoles and checks every one's end; returns how many played.
int runParty(Pair& p, const std::string& held, int consoles, const char* dealt, int frames = 6000) {
    std::vector<std::string> pads = partyScripts(held, consoles);
    for (std::string& pad : pads)
        for (int f = 5860; f < frames - 100; f += 60) pad += std::to_string(f) + " cross\n";
    EXPECT_TRUE(p.run(pads, frames, kTenthLost)) << "hung: " << p.hung;
    const std::string h = p.log(Pair::logName(1));
    const auto score = linesOf(h, "game: full time: ");
    const std::string deal = dealt ? lineOf(h, dealt) : "";
    if (dealt) {
        EXPECT_FALSE(deal.empty()) << h;
    }
    int played = 0;
    for (int n = 1; n <= consoles; ++n) {
        const std::string name = Pair::logName(n), log = p.log(name);
        const End end = endOf(log, score, n == 1);
        EXPECT_NE(end, End::Unclear) << name << "\n" << log;
        played += end == End::Played;
        // Every console met the others and took the host's deal, whatever
        // came after.
        EXPECT_TRUE(std::regex_search(log, std::regex("adhoc: lobby: HOST1(, GUEST[2-8]){" + std::to_string(consoles - 1) + "}\n")))
            << name;
        if (dealt) {
            EXPECT_EQ(lineOf(log, dealt), deal) << name;
        }
        EXPECT_EQ(p.log(name + ".out").find("Sanitizer"), std::string::npos) << name;
    }
    // The host plays its match, whoever follows it.
    EXPECT_EQ(endOf(h, score, true), End::Played) << h;
    return played;
}

// Four consoles on the extra-stage road, the most it takes: every guest's
// profile reaches the host though a guest can begin its transfer before the
// host is ready for it, the host's bank reaches every guest, and all four
// play the match.
TEST(PartyManyRun, FourConsolesOnTheExtraStagesPlayTheirMatchWithATenthLost) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    Pair p;
    EXPECT_EQ(runParty(p, "r", 4, "adhoc: extra-stage bank ", 6600), 4);
    EXPECT_NE(p.log(Pair::logName(1)).find("net: match traffic as host with 3 peers"), std::string::npos);
}

// Eight consoles on the pairing road (the eight-member mode word): all eight
// meet and take the host's pairing order; the host's match reaches the first
// four guests, who play it, and a guest its traffic does not reach ends in
// the lost-link dialog rather than a match of its own.
TEST(PartyManyRun, EightConsolesOnThePairingRoadEndCleanlyWithATenthLost) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    Pair p;
    const int played = runParty(p, "l", 8, "adhoc: pairing order ");
    EXPECT_GE(played, 2);
    const std::string h = p.log(Pair::logName(1));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(h, m, std::regex("adhoc: pairing order ((?:[0-7] ){7}[0-7])\n"))) << h;
    std::string order = m[1];
    std::erase(order, ' ');
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, "01234567");
    EXPECT_NE(h.find("net: match traffic as host with 4 peers"), std::string::npos) << h;
}

// A guest cut off in the party's set-up: the host's error dialog shows its
// code, a CROSS closes it and the party ends on the menu in good time.
TEST(PartyManyRun, AGuestCutInTheSetUpEndsTheHostsPartyOnTheMenu) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    Pair p;
    std::vector<std::string> pads = partyScripts("", 2);
    for (int f = 2000; f <= 3000; f += 60) pads[0] += std::to_string(f) + " cross\n";
    ASSERT_TRUE(p.run(pads, 3600, {"--cut", "2@20"})) << p.hung;
    const std::string h = p.log(Pair::logName(1));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(h, m, std::regex("adhoc: error dialog 0x006C0093 code 0x00000008 step \\d+ at (\\d+) ms"))) << h;
    const size_t ended = h.find("party: session ends on the menu", size_t(m.position(0)));
    ASSERT_NE(ended, std::string::npos) << h;
    EXPECT_NE(h.find("menu: sample menu open, 13 rows", ended), std::string::npos) << h;
}

}  // namespace
