// Many consoles in one party, clean or with a tenth of the datagrams lost:
// every console ends its party cleanly, its match played to full time and
// followed, or a dialog with its code, and then the menu. None hangs or
// crashes.
#include "net_run_rig.h"
#include "support/roads.h"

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

enum class End { Played, Watched, LostLink, SetUpDialog, Unclear };

// The match a console of a split party played or watched, by its knockout
// entry; -1 none.
int matchOf(const std::string& log) {
    std::smatch m;
    if (!std::regex_search(log, m, std::regex("party: member \\d+ (?:runs|plays|watches) match \\[(\\d)\\]"))) return -1;
    return std::stoi(m[1]);
}

// How one console's party ended. Played: the full-time line of the match it
// played, as the console running it logged it (`score`), states received
// from that console (a follower), the result recorded, the party over and
// the menu. Watched: the same with the watched match noted in place of a
// record. LostLink: the dialog's code, no result, the dialog closed and the
// menu. SetUpDialog: the set-up's error dialog with its code, then the party
// ends on the menu.
End endOf(const std::string& log, const std::vector<std::string>& score, bool runsMatch) {
    const std::string menu = "menu: sample menu open, 14 rows";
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
    if (score.size() != 1 || linesOf(log, "game: full time: ") != score) return End::Unclear;
    if (!runsMatch && (!std::regex_search(log, m, std::regex("states sent 0 received (\\d+)")) || std::stoi(m[1]) == 0))
        return End::Unclear;
    const size_t watched = log.find("party: watched match ["), recorded = log.find("party: recorded ");
    if ((watched == std::string::npos) == (recorded == std::string::npos)) return End::Unclear;
    const size_t over = after(log, "party: the party's match is over", std::min(watched, recorded));
    if (after(log, menu, over) == std::string::npos) return End::Unclear;
    return watched != std::string::npos ? End::Watched : End::Played;
}

struct PartyEnds {
    int played = 0, watched = 0, lost = 0;
    End host = End::Unclear;
};

// The party roads of scripts/roads/: the host and its members.
std::vector<std::string> partyRoads(int consoles) {
    std::vector<std::string> pads(size_t(consoles), roads::script("party-join"));
    pads[0] = roads::script("party");
    return pads;
}

// Runs the consoles (on `scripts`, or else the party scripts with `held`
// held) and checks every one's end. A party that splits into pair matches
// (`split`) compares each console with the one running its match; otherwise
// every console follows the host's.
PartyEnds runParty(Pair& p, const std::string& held, int consoles, const char* dealt, const std::vector<std::string>& broker,
                   bool split = false, int frames = 6000, const std::vector<std::string>& scripts = {}) {
    std::vector<std::string> pads = scripts.empty() ? partyScripts(held, consoles) : scripts;
    for (std::string& pad : pads)
        for (int f = 5860; f < frames - 100; f += 60) pad += std::to_string(f) + " cross\n";
    // A console whose party is over stops on the menu; one that ends in a dialog runs to `frames`.
    p.consoleArgs = partyEnd();
    EXPECT_TRUE(p.run(pads, frames, broker)) << "hung: " << p.hung;
    std::vector<std::string> logs(size_t(consoles) + 1);
    for (int n = 1; n <= consoles; ++n) logs[size_t(n)] = p.log(Pair::logName(n));
    const std::string& h = logs[1];
    // The console running each match: the host, or in a split party each
    // pair's side-0 member.
    std::vector<int> runner(8, split ? 0 : 1);
    if (split)
        for (int n = 1; n <= consoles; ++n)
            if (logs[size_t(n)].find(" runs match [") != std::string::npos) runner[size_t(matchOf(logs[size_t(n)]))] = n;
    const std::string deal = dealt ? lineOf(h, dealt) : "";
    if (dealt) {
        EXPECT_FALSE(deal.empty()) << h;
    }
    PartyEnds ends;
    for (int n = 1; n <= consoles; ++n) {
        const std::string name = Pair::logName(n), &log = logs[size_t(n)];
        const int match = split ? matchOf(log) : 0, by = match < 0 ? 0 : runner[size_t(match)];
        const auto score = by ? linesOf(logs[size_t(by)], "game: full time: ") : std::vector<std::string>{};
        const End end = endOf(log, score, by == n);
        EXPECT_NE(end, End::Unclear) << name << "\n" << log;
        ends.played += end == End::Played;
        ends.watched += end == End::Watched;
        ends.lost += end == End::LostLink;
        if (n == 1) ends.host = end;
        // Every console met the others and took the host's deal, whatever
        // came after.
        EXPECT_TRUE(std::regex_search(log, std::regex("adhoc: lobby: HOST1(, GUEST[2-8]){" + std::to_string(consoles - 1) + "}\n")))
            << name;
        if (dealt) {
            EXPECT_EQ(lineOf(log, dealt), deal) << name;
        }
        if (split && end != End::SetUpDialog) {
            EXPECT_EQ(lineOf(log, "party: knockout of "), lineOf(h, "party: knockout of ")) << name;
        }
        EXPECT_EQ(p.log(name + ".out").find("Sanitizer"), std::string::npos) << name;
    }
    // The host plays its match, whoever follows it.
    EXPECT_EQ(ends.host, End::Played) << h;
    return ends;
}

// Four consoles on the extra-stage road, the most it takes: every guest's
// profile reaches the host though a guest can begin its transfer before the
// host is ready for it, the host's bank reaches every guest, and all four
// play the match.
TEST(PartyManyRun, FourConsolesOnTheExtraStagesPlayTheirMatchWithATenthLost) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    Pair p;
    EXPECT_EQ(runParty(p, "r", 4, "adhoc: extra-stage bank ", kTenthLost, false, 7800).played, 4);
    EXPECT_NE(p.log(Pair::logName(1)).find("net: match traffic as host with 3 peers"), std::string::npos);
}

// The host's pairing order is a permutation of the eight members.
void expectEightDealt(const std::string& h) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(h, m, std::regex("adhoc: pairing order ((?:[0-7] ){7}[0-7])\n"))) << h;
    std::string order = m[1];
    std::erase(order, ' ');
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, "01234567");
}

// Eight consoles on the pairing road (the eight-member mode word): the
// party splits into the knockout's first four pair matches, drawn from the
// host's pairing order alike on every console; each pair's first member
// runs its match for the other, and all eight play it to full time.
TEST(PartyManyRun, EightConsolesOnThePairingRoadPlayTheirPairsMatches) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    // Two eight-console runs at once come near the per-test limit under the
    // sanitizers; there the lossy run plays the same pair matches.
    if (sanitized()) GTEST_SKIP() << "under the sanitizers the lossy eight-console run checks these matches";
    Pair p;
    EXPECT_EQ(runParty(p, "l", 8, "adhoc: pairing order ", {}, true, 7600, partyRoads(8)).played, 8);
    const std::string h = p.log(Pair::logName(1));
    expectEightDealt(h);
    EXPECT_TRUE(std::regex_search(h, std::regex("party: knockout of 8: \\[3\\] \\d v \\d; \\[4\\] \\d v \\d; \\[5\\] \\d v \\d; \\[6\\] \\d v \\d\n")))
        << h;
    // Four run their pair's match; in each pair one goes through and one is out.
    int running = 0, won = 0, lost = 0;
    for (int n = 1; n <= 8; ++n) {
        const std::string log = p.log(Pair::logName(n));
        running += log.find("net: match traffic as host with 1 peer\n") != std::string::npos;
        won += std::regex_search(log, std::regex("knockout match \\[\\d\\] won\n"));
        lost += std::regex_search(log, std::regex("knockout match \\[\\d\\] lost\n"));
    }
    EXPECT_EQ(running, 4);
    EXPECT_EQ(won, 4);
    EXPECT_EQ(lost, 4);
}

// The same under a tenth of the datagrams lost: every console plays its
// pair's match or ends cleanly in a dialog and the menu.
TEST(PartyManyRun, EightConsolesOnThePairingRoadEndCleanlyWithATenthLost) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    if (sanitized()) GTEST_SKIP() << "the party's consoles through the whole party: left to the plain build";
    Pair p;
    const PartyEnds ends = runParty(p, "l", 8, "adhoc: pairing order ", kTenthLost, true, 9600, partyRoads(8));
    EXPECT_GE(ends.played, 2);
    EXPECT_EQ(ends.watched, 0);
    expectEightDealt(p.log(Pair::logName(1)));
}

// Six consoles on the pairing road: the first round's two pair matches, the
// exchange at their end handing every console both results, and after Yes
// the semi-finals drawn alike everywhere from those results: the two first
// round winners meet the two members that went straight on, the two losers
// watch, and the party ends on the menu after No.
TEST(PartyManyRun, SixConsolesPlayTheKnockoutsSecondRoundAfterYes) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    // two whole matches on six consoles take longer than a test may under the sanitizers
    if (sanitized()) GTEST_SKIP() << "under the sanitizers the eight-console runs check the knockout's first round";
    // The guests go through the set-up as soon as the host has (the first
    // match kicks off near frame 1450). The first match's final whistle comes
    // from a run of the same pads up to it; after it UP and CROSS a frame
    // apart answer the question with the next match, then CROSS through the
    // second match, its points and the question, which No (CROSS) answers.
    std::vector<std::string> pads = partyScripts("l", 6, 4780, 1000);
    int whistle = -1;
    {
        Pair first;
        ASSERT_TRUE(first.runUntil(pads, 8000, {}, "host.log", "game: full time: ")) << first.hung;
        whistle = frameOfLine(first.log(Pair::logName(1)), "game: full time: ");
        ASSERT_GT(whistle, 0) << first.log(Pair::logName(1));
    }
    for (std::string& pad : pads) {
        for (int f = whistle + 30; f <= whistle + 1230; f += 20) pad += std::to_string(f) + " up\n" + std::to_string(f + 1) + " cross\n";
        for (int f = whistle + 1330; f <= whistle + 6650; f += f < whistle + 3630 ? 60 : 20) pad += std::to_string(f) + " cross\n";
    }
    Pair p;
    p.consoleArgs = {"--until", "party: the party's match is over after 2 matches", "--until", "menu: sample menu open, 14 rows"};
    ASSERT_TRUE(p.run(pads, whistle + 6700, {})) << p.hung;
    const std::string h = p.log(Pair::logName(1));
    const auto rounds = linesOf(h, "party: knockout of 6: ");
    ASSERT_EQ(rounds.size(), 2u) << h;
    // The answers wait for every console to reach the question.
    EXPECT_NE(h.find("party: every member is at the question after "), std::string::npos) << h;
    EXPECT_TRUE(std::regex_search(rounds[0], std::regex("\\[3\\] \\d v \\d \\+\\d; \\[5\\] \\d v \\d \\+\\d$"))) << rounds[0];
    EXPECT_TRUE(std::regex_search(rounds[1], std::regex("\\[1\\] \\d v \\d \\+\\d; \\[2\\] \\d v \\d \\+\\d$"))) << rounds[1];
    int recorded = 0, watched = 0;
    for (int n = 1; n <= 6; ++n) {
        const std::string name = Pair::logName(n), log = p.log(name);
        EXPECT_EQ(linesOf(log, "party: knockout of 6: "), rounds) << name;
        EXPECT_EQ(log.find("has not seen the result"), std::string::npos) << name;
        EXPECT_EQ(log.find("net: lost link"), std::string::npos) << name;
        size_t at = 0;
        for (const char* line : {"records: exchange as ", "records: exchange done", "party: next match or leave?",
                                 "party: knockout of 6: [1]", "party: match 2 begins",
                                 "online: status 4 after the match: the lobby, step 3", "game: full time: ",
                                 "records: exchange done", "party: the party's match is over after 2 matches",
                                 "menu: sample menu open, 14 rows"}) {
            at = log.find(line, at);
            ASSERT_NE(at, std::string::npos) << name << ": " << line << "\n" << log;
        }
        const size_t second = log.find("party: match 2 begins");
        recorded += std::regex_search(log.substr(second), std::regex("knockout match \\[[12]\\] (won|lost)\n"));
        watched += std::regex_search(log.substr(second), std::regex("party: watched match \\[[12]\\]: "));
        EXPECT_EQ(p.log(name + ".out").find("Sanitizer"), std::string::npos) << name;
    }
    EXPECT_EQ(recorded, 4);
    EXPECT_EQ(watched, 2);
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
    EXPECT_NE(h.find("menu: sample menu open, 14 rows", ended), std::string::npos) << h;
}

}  // namespace
