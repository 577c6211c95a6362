// Two consoles set up a wireless match from the main menu on the broker's
// clock: the guest finds the host's room, both meet in the lobby, pick their
// teams and kits, get the host's environment and start the same match.
#include "net_run_rig.h"
#include "support/roads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <future>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace netrun;

// A career league team file: the user team record (base team at 368, squad
// order bytes at 10-41, 124-byte players from 372, source players at 4340,
// squad ids at 4404), then the 8,356-byte player data, which opens with the
// team's name.
void writeLeagueTeam(const fs::path& cardDir, unsigned team) {
    std::vector<unsigned char> f(4504 + 8356, 0);
    auto put16 = [&](size_t at, unsigned v) { f[at] = (unsigned char)v, f[at + 1] = (unsigned char)(v >> 8); };
    const std::string name = "Career XI";
    std::copy(name.begin(), name.end(), f.begin() + 4504);
    for (int k = 0; k < 32; ++k) f[10 + k] = k < 18 ? (unsigned char)k : 0xFF;
    put16(368, team);
    for (int i = 0; i < 18; ++i) {
        f[372 + 124 * i] = 1;
        put16(4340 + 2 * i, 100 + i);
        put16(4404 + 2 * i, 0x7020 + i);
    }
    const fs::path dir = cardDir / "PSP/SAVEDATA/QAL2010DATA";
    fs::create_directories(dir);
    std::ofstream(dir / "LEAGUETEAM.BIN", std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
}

TEST(AdhocSetupRun, HostAndGuestSetUpTheSameMatch) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    Pair p;
    std::string host, guest;
    setUpScripts(&host, &guest);
    ASSERT_TRUE(p.run(host, guest, 2100, {}));
    const std::string h = p.log("host.log"), g = p.log("join.log");
    EXPECT_NE(g.find("adhoc: rooms: HOST1"), std::string::npos) << g;
    EXPECT_NE(h.find("adhoc: lobby: HOST1, GUEST2"), std::string::npos) << h;
    EXPECT_NE(g.find("adhoc: lobby: HOST1, GUEST2"), std::string::npos);
    EXPECT_NE(g.find("adhoc: side 1 team 74 decided"), std::string::npos);
    for (const char* key : {"adhoc: teams ", "adhoc: kits ", "adhoc: environment ", "adhoc: player locks ", "setup: match prepared",
                            "adhoc: user 0 ", "adhoc: user 1 "}) {
        EXPECT_FALSE(lineOf(h, key).empty()) << key;
        EXPECT_EQ(lineOf(h, key), lineOf(g, key)) << key;
    }
    EXPECT_EQ(lineOf(h, "adhoc: teams "), "adhoc: teams 67 74");
    EXPECT_EQ(lineOf(h, "adhoc: kits "), "adhoc: kits 0 0");
    EXPECT_EQ(lineOf(h, "adhoc: environment "), "adhoc: environment ball 0 lock 1 alternate 0");
    EXPECT_EQ(lineOf(h, "adhoc: player locks "), "adhoc: player locks 1 255 255 255 / 255 255 255 255");
    // The host's lock holds in the match on both consoles; the guest has none.
    EXPECT_EQ(lineOf(h, "adhoc: user 0 "), "adhoc: user 0 side 0 locked to squad order 1");
    EXPECT_EQ(lineOf(h, "adhoc: user 1 "), "adhoc: user 1 side 1 switches");
    EXPECT_NE(h.find("adhoc: set-up ended towards the match"), std::string::npos);
}

// The guest moves to a club, then up into the career team's cell and takes
// its career league team from its card: both consoles play it as 372.
TEST(AdhocSetupRun, AGuestsCareerTeamIsPlayedOnBothConsoles) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    Pair p;
    std::string host, guest;
    setUpScripts(&host, &guest);
    guest.replace(guest.find("1320 down\n"), 10, "1320 down\n1330 up\n1340 up\n");
    writeLeagueTeam(p.dir / "B", 80);
    ASSERT_TRUE(p.run(host, guest, 2000, {}));
    const std::string h = p.log("host.log"), g = p.log("join.log");
    EXPECT_NE(g.find("adhoc: career team of side 1 loaded (team 80)"), std::string::npos) << g;
    EXPECT_NE(h.find("adhoc: career team of side 1 received (team 80)"), std::string::npos) << h;
    for (const std::string& l : {h, g}) {
        EXPECT_NE(l.find("adhoc: career team of side 1 installed as 372 (team 80)"), std::string::npos);
        EXPECT_EQ(lineOf(l, "adhoc: teams "), "adhoc: teams 67 372");
    }
}

// The host puts both consoles on its side in the lobby (SQUARE) and picks
// both teams: its own side's career cell, then the other side's club. With
// its card the career team loads between the two picks and travels to the
// guest, both playing it as 371; without, the pick goes back to its own
// side's grid, and the same presses give two clubs. Both pairs then play
// the match the host's console runs, and each console logs the same result;
// the guest's pad, held right now and then, runs a player of the shared side
// (the card's players stand in no formation, so only the clubs' pair shows it).
TEST(AdhocSetupRun, TwoConsolesOnOneSidePlayTheHostsPicks) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    constexpr int kFrames = 12000;   // a cap far past full time; each console stops once its match traffic ends
    std::string host = menuToEntry(true), guest = menuToEntry(false);
    host += "700 square\n900 cross\n1000 up\n1010 cross\n1100 down\n1110 cross\n1260 right\n1270 right\n1300 cross\n";
    guest += "700 cross\n760 cross\n820 cross\n880 cross\n2560-2680 right\n3100-3220 right\n3700-3820 right\n";
    for (int f = 1400; f <= kFrames; f += 60) host += std::to_string(f) + " cross\n";
    for (int f = 1600; f <= kFrames; f += 60) guest += std::to_string(f) + " cross\n";
    Pair pairs[2];
    for (Pair& p : pairs) p.consoleArgs = {"--until", "net: match traffic ended"};
    writeLeagueTeam(pairs[0].dir / "A", 80);
    std::future<bool> runs[2];
    for (int c = 0; c < 2; ++c) runs[c] = std::async(std::launch::async, [&, c] { return pairs[c].run(host, guest, kFrames, {}); });
    for (int c = 0; c < 2; ++c) ASSERT_TRUE(runs[c].get()) << c << " " << pairs[c].hung;
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c ? "no card" : "a card");
        const std::string h = pairs[c].log("host.log"), g = pairs[c].log("join.log");
        for (const std::string& l : {h, g}) {
            EXPECT_NE(l.find("adhoc: sides: all on the left"), std::string::npos) << l;
            EXPECT_EQ(lineOf(l, "adhoc: teams "), c ? "adhoc: teams 67 69" : "adhoc: teams 371 72");
            EXPECT_NE(l.find("adhoc: set-up ended towards the match"), std::string::npos);
        }
        EXPECT_EQ(lineOf(h, "adhoc: kits "), lineOf(g, "adhoc: kits "));
        if (c == 0) {
            EXPECT_NE(h.find("adhoc: career team of side 0 loaded (team 80)"), std::string::npos) << h;
            EXPECT_NE(g.find("adhoc: career team of side 0 received (team 80)"), std::string::npos) << g;
            for (const std::string& l : {h, g}) {
                EXPECT_NE(l.find("adhoc: career team of side 0 installed as 371 (team 80)"), std::string::npos);
                EXPECT_EQ(lineOf(l, "setup: network match: "), "setup: network match: Career XI v Team 072 f");
            }
        } else {
            EXPECT_NE(h.find("adhoc: career team of side 0 not loaded; back to the team screen"), std::string::npos) << h;
            EXPECT_EQ(g.find("adhoc: career team"), std::string::npos) << g;
        }

        // The match: both users on the left, the host's engine deciding and
        // the guest's following it to the same record of it.
        EXPECT_NE(h.find("net: match traffic as host with 1 peer"), std::string::npos) << h;
        EXPECT_NE(g.find("net: match traffic as follower with 1 peer"), std::string::npos) << g;
        for (const std::string& l : {h, g}) {
            EXPECT_EQ(lineOf(l, "net: match users by pad: "), "net: match users by pad: LL");
            EXPECT_EQ(l.find("net: lost link"), std::string::npos) << l;
        }
        ASSERT_EQ(linesOf(h, "game: full time: ").size(), 1u) << h;
        for (const char* summary : {"game: full time: ", "game: events ", "game: statistics for ", "user record: match recorded"})
            EXPECT_EQ(linesOf(g, summary), linesOf(h, summary)) << summary;
        // the crosses after the match may start a friendly on the menu: the goals of the network match
        EXPECT_EQ(linesOf(g.substr(0, g.find("net: match traffic ended")), "game: goal for team "),
                  linesOf(h.substr(0, h.find("net: match traffic ended")), "game: goal for team "));
        EXPECT_EQ(linesOf(h, "user record: match recorded").size(), 1u) << h;
        if (c == 1) {
            std::smatch m;
            ASSERT_TRUE(std::regex_search(h, m, std::regex("match: pad 1 ran actor (\\d+) from"))) << h;
            EXPECT_GE(std::stoi(m[1]), 1);
            EXPECT_LE(std::stoi(m[1]), 11);   // the left side's players
        }
    }
}

// After the set-up the host runs the match and sends its state; the guest's
// match follows it, and the guest's pad, held right for two seconds, runs a
// player of its side up the pitch in the host's match. The guest logs the
// host's goals at the host's minutes. Whoever finishes first says so, and
// both return to the menu with no lost-link dialog. A second pair plays the
// same beside it with a tenth of the datagrams lost: its ball still follows.
TEST(AdhocSetupRun, TheGuestsMatchFollowsTheHostsToFullTime) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    std::string host, guest;
    setUpScripts(&host, &guest);
    guest += "2560-2680 right\n3100-3220 right\n3700-3820 right\n";   // more runs in case play stops for one
    for (int f = 3400; f <= 6800; f += 60) {   // the half-time and full-time screens
        host += std::to_string(f) + " cross\n";
        guest += std::to_string(f) + " cross\n";
    }
    const std::vector<std::string> drops[2] = {{}, {"--drop", "10", "--seed", "7"}};
    Pair pairs[2];
    std::future<bool> runs[2];
    for (int d = 0; d < 2; ++d) runs[d] = std::async(std::launch::async, [&, d] { return pairs[d].run(host, guest, 7000, drops[d]); });
    for (int d = 0; d < 2; ++d) ASSERT_TRUE(runs[d].get()) << "drop " << d << " " << pairs[d].hung;
    for (int d = 0; d < 2; ++d) {
        SCOPED_TRACE(d ? "a tenth lost" : "nothing lost");
        Pair& p = pairs[d];
        const std::string h = p.log("host.log"), g = p.log("join.log");
        EXPECT_NE(h.find("net: match traffic as host with 1 peer"), std::string::npos) << h;
        EXPECT_NE(g.find("net: match traffic as follower with 1 peer"), std::string::npos) << g;
        EXPECT_NE(h.find("net: first pad from peer 1"), std::string::npos);
        const auto sent = ballSamples(h, "sent"), got = ballSamples(g, "received");
        std::vector<double> gaps;
        for (const auto& [seq, at] : sent)
            if (auto it = got.find(seq); it != got.end())
                gaps.push_back(std::hypot(at.first - it->second.first, at.second - it->second.second));
        ASSERT_GE(gaps.size(), 5u) << h;
        if (d == 0) EXPECT_GE(gaps.size() + 1, sent.size());   // every packet but the last in flight arrived
        else EXPECT_GE(gaps.size() * 10, sent.size() * 7);      // most of them
        // The guest's ball is the host's, give or take the blend into each
        // packet, also across the packets lost (the shots and long balls fly
        // fast: with a tenth lost the 90th percentile was measured at 706).
        std::sort(gaps.begin(), gaps.end());
        EXPECT_LT(gaps[gaps.size() / 2], 100.0);
        EXPECT_LT(gaps[gaps.size() * 9 / 10], 1000.0);

        // The relayed pad ran the guest's player towards +x.
        std::smatch m;
        ASSERT_TRUE(std::regex_search(h, m, std::regex("match: pad 1 ran actor (\\d+) from (\\S+) (\\S+) to (\\S+) (\\S+) over")))
            << h;
        EXPECT_GE(std::stoi(m[1]), 12);   // the guest plays the right-hand side, actors 12-22
        if (d == 0) {   // a lost pad can cut the first run short
            EXPECT_GT(std::stod(m[4]) - std::stod(m[2]), 1000.0);
        }
        EXPECT_EQ(g.find("match: pad"), std::string::npos);   // the follower's play moves nobody

        // The same goals, minutes and scorers (the sample clubs may draw 0-0),
        // the host's stoppages followed, and the same final score. The
        // crosses after the match may start a friendly on the menu: only the
        // network match's goals count.
        const std::string hMatch = h.substr(0, h.find("net: match traffic ended")),
                          gMatch = g.substr(0, g.find("net: match traffic ended"));
        EXPECT_EQ(linesOf(gMatch, "game: goal for team "), linesOf(hMatch, "game: goal for team "));
        // a course without a restart the host logs has a goal, whose kick-off the guest takes from the host
        EXPECT_TRUE(g.find("net: the host's restart ") != std::string::npos || !linesOf(g, "game: goal for team ").empty()) << g;
        EXPECT_NE(g.find("net: the host's period "), std::string::npos) << g;
        ASSERT_EQ(linesOf(h, "game: full time: ").size(), 1u) << h;
        EXPECT_EQ(linesOf(g, "game: full time: "), linesOf(h, "game: full time: "));

        // The host finishes first; its notice keeps the guest from the dialog.
        const size_t ended = g.find("net: peer 1 ended its match");
        ASSERT_NE(ended, std::string::npos) << g;
        EXPECT_LT(g.find("game: full time: "), g.find("net: match traffic ended"));
        for (const std::string* log : {&h, &g}) {
            EXPECT_EQ(log->find("net: lost link"), std::string::npos) << *log;
            EXPECT_NE(log->find("menu: sample menu open", log->find("net: match traffic ended")), std::string::npos);
            // Files load during play: the kits compose before the kick-off,
            // the pause is set up and both break pages show; the menu after
            // the match has all its resources.
            const size_t full = log->find("game: full time: ");
            EXPECT_LT(log->find("kit: slot 3 composed"), log->find("game: kick-off")) << *log;
            EXPECT_LT(log->find("pause: set up"), full) << *log;
            EXPECT_LT(log->find("result: shows \"Half time\""), full) << *log;
            EXPECT_NE(log->find("result: shows \"Full time\"", full), std::string::npos) << *log;
            EXPECT_EQ(log->find("did not load"), std::string::npos) << *log;
        }
        std::smatch c;
        ASSERT_TRUE(std::regex_search(g, c, std::regex("states sent 0 received (\\d+)")));
        EXPECT_GT(std::stoi(c[1]), 0);
    }
}

// A guest cut off mid-match: within ten seconds the host's match ends, the
// menu shows the lost-link dialog with its code, and a CROSS closes it. The
// match cut short goes into neither console's profile. A records pair beside
// it swaps no records and counts no points for it, so its dialog comes as
// soon.
TEST(AdhocSetupRun, AGuestLostMidMatchEndsTheHostsMatchInTheDialog) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    std::string host, guest;
    setUpScripts(&host, &guest);
    host += "2700 cross\n";
    Pair p, records;
    auto withRecords = [](std::string s) { return s + "590-610 l\n"; };
    auto beside = std::async(std::launch::async, [&] {
        return records.run(withRecords(host), withRecords(guest), 3000, {"--cut", "2@36"});
    });
    ASSERT_TRUE(p.run(host, guest, 3000, {"--cut", "2@36"}));
    ASSERT_TRUE(beside.get()) << records.hung;
    for (const char* name : {"host.log", "join.log"}) {
        const std::string l = records.log(name);
        const size_t shown = l.find("net: the lost-link dialog: ");
        ASSERT_NE(shown, std::string::npos) << name << "\n" << l;
        EXPECT_LT(l.find("net: lost link: "), shown);
        EXPECT_EQ(l.find("records: exchange"), std::string::npos) << name;
        EXPECT_EQ(l.find("points: "), std::string::npos) << name;
        EXPECT_NE(l.find("records: saved: profile 0-0-0, first total 0; 0 versus entries", shown), std::string::npos)
            << name << "\n" << l;
    }
    const std::string h = p.log("host.log");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(h, m, std::regex("net: lost link: peer 1 silent past \\d+ ms at (\\d+) ms, code 0x80410b03")))
        << h;
    const long at = std::stol(m[1]);
    EXPECT_GT(at, 36000);
    EXPECT_LT(at, 36000 + 10000);
    const size_t closed = h.find("net: the lost-link dialog is closed");
    ASSERT_NE(closed, std::string::npos);
    EXPECT_LT(h.find("net: match traffic ended"), closed);
    EXPECT_NE(h.find("menu: sample menu open", closed), std::string::npos);
    const std::string g = p.log("join.log");
    EXPECT_NE(g.find("net: lost link: "), std::string::npos) << g;
    for (const std::string* log : {&h, &g}) EXPECT_EQ(log->find("user record: match "), std::string::npos) << *log;
}

TEST(AdhocSetupRun, ACutGuestEndsTheHostsSetUpInTheErrorDialog) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    Pair p;
    std::string host = menuToEntry(true), guest = menuToEntry(false);
    for (int f = 900; f <= 1200; f += 60) host += std::to_string(f) + " cross\n";
    for (int f = 2000; f <= 3000; f += 60) host += std::to_string(f) + " cross\n";   // closes the dialog
    guest += "700 cross\n760 cross\n820 cross\n880 cross\n";
    ASSERT_TRUE(p.run(host, guest, 3100, {"--cut", "2@20"}));
    const std::string h = p.log("host.log");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(h, m, std::regex("adhoc: error dialog 0x([0-9A-F]{8}) code 0x00000008 step \\d+ at (\\d+) ms")))
        << h;
    const long at = std::stol(m[2]);
    EXPECT_GT(at, 20000);
    EXPECT_LT(at, 20000 + 30000);   // the matching's keep-alive gives up
    EXPECT_NE(h.find("adhoc: set-up ended towards the menu"), std::string::npos);
}

// Three consoles choose the Party row: the party's session (flow mode 16)
// runs the wireless set-up, the three meet in the host's lobby, and the
// party's match runs on the host with both guests following it to full time;
// each records the result and shows the points display with every member's
// row and the points its side gained, and then the menu.
TEST(PartyRun, ThreeConsolesMeetInThePartyAndPlayItsMatch) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    Pair p;
    p.consoleArgs = partyEnd();
    ASSERT_TRUE(p.run(partyScripts("", 3, 7400), 7600, {}));
    const std::string h = p.log("host.log");
    size_t at = 0;
    for (const char* line : {"menu: row 11 decided", "setup: party chosen", "flow: mode 16", "party: session begins",
                             "adhoc: entry as host", "adhoc: lobby: HOST1, GUEST2, GUEST3", "net: match traffic as host with 2 peers",
                             "party: the party's match begins", "flow: mode 17", "net: load point: 2 peers in after",
                             "setup: network match: ",
                             "online: the match is loaded", "net: match users by pad: LRR", "game: full time: ",
                             "online: the match is over", "party: recorded ", "net: match traffic ended",
                             "points: layout 0x102c0: 3 of 3 rows with their texts; under them \"Press ",
                             "points: 3 rows shown of 3; own HOST1 ", "points: closed", "online: session closed, flow mode 16",
                             "flow: mode 16", "party: the party's match is over",
                             // the visit's entry first, so the menu's header it hides comes back with the menu
                             "setup: the main menu is entered", "menu: sample menu open, 14 rows"}) {
        at = h.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << h;
    }
    // The session loads and plays the match itself: the match flow is never entered.
    const size_t session = h.find("flow: mode 17"), closed = h.find("online: session closed");
    for (const char* mode : {"flow: mode 5\n", "flow: mode 9\n"}) {
        const size_t m = h.find(mode, session);
        EXPECT_TRUE(m == std::string::npos || m > closed) << mode;
    }
    const auto score = linesOf(h, "game: full time: ");
    // Ten points a side (no participants): a win six times that and ten a
    // goal, a draw three times, a loss once. The host plays on the left.
    std::smatch ft;
    ASSERT_TRUE(std::regex_search(h, ft, std::regex("game: full time: .* (\\d+) - (\\d+) ")));
    const int goals[2] = {std::stoi(ft[1]), std::stoi(ft[2])};
    auto gain = [&](int side) {
        const int own = goals[side], other = goals[1 - side];
        return own > other ? 60 + 10 * std::min(own, 10) : own == other ? 30 : 10;
    };
    const std::string rows[3] = {"HOST1 (HOST1) 0 +" + std::to_string(gain(0)), "GUEST2 (GUEST2) 0 +" + std::to_string(gain(1)),
                                 "GUEST3 (GUEST3) 0 +" + std::to_string(gain(1))};
    const std::string names[3] = {"host.log", "join.log", "join3.log"};
    for (int n = 0; n < 3; ++n) {
        const std::string log = p.log(names[n]);
        EXPECT_NE(log.find("points: 3 rows shown of 3; own " + rows[n]), std::string::npos) << names[n] << "\n" << log;
        for (const std::string& row : rows) EXPECT_NE(log.find(row), std::string::npos) << names[n] << ": " << row;
        EXPECT_NE(log.find("points: closed; own " + std::to_string(gain(n == 0 ? 0 : 1))), std::string::npos) << names[n];
        const char* counted = goals[0] == goals[1] ? "profile 0-1-0" : (goals[0] > goals[1]) == (n == 0) ? "profile 1-0-0" : "profile 0-0-1";
        EXPECT_NE(log.find(counted), std::string::npos) << names[n];
        EXPECT_NE(log.find("ladder stage 0 match 0"), std::string::npos) << names[n];   // the first stage's first match
    }
    for (const char* name : {"join.log", "join3.log"}) {
        const std::string g = p.log(name);
        EXPECT_NE(g.find("adhoc: lobby: HOST1, GUEST2, GUEST3"), std::string::npos) << name << "\n" << g;
        EXPECT_NE(g.find("net: match traffic as follower with 1 peer"), std::string::npos) << name;
        EXPECT_LT(g.find("net: load point: the host's go after"), g.find("online: the match is loaded")) << name;
        EXPECT_EQ(linesOf(g, "game: full time: "), score) << name;
        // The guests' record of the match is the host's, not their own engines'
        // (a friendly the crosses may start on the menu after it left out).
        const std::string gm = g.substr(0, g.find("net: match traffic ended")), hm = h.substr(0, h.find("net: match traffic ended"));
        for (const char* summary : {"game: events ", "game: statistics for ", "game: played steps ", "game: foul by "})
            EXPECT_EQ(linesOf(gm, summary), linesOf(hm, summary)) << name << ": " << summary;
        const std::regex added("game: \\d+ minutes of added time in period \\d");
        auto addedTimes = [&](const std::string& log) {
            std::vector<std::string> out;
            for (auto m = std::sregex_iterator(log.begin(), log.end(), added); m != std::sregex_iterator(); ++m)
                out.push_back(m->str());
            return out;
        };
        EXPECT_FALSE(addedTimes(h).empty());
        EXPECT_EQ(addedTimes(g), addedTimes(h)) << name;
        EXPECT_EQ(linesOf(h, "game: events ").size(), 1u);
        EXPECT_EQ(g.find("net: lost link"), std::string::npos) << name;
        EXPECT_NE(g.find("points: closed"), std::string::npos) << name;
        EXPECT_LT(g.find("online: the match is loaded"), g.find("game: full time: ")) << name;
        EXPECT_LT(g.find("game: full time: "), g.find("online: the match is over")) << name;
        EXPECT_NE(g.find("online: session closed, flow mode 16"), std::string::npos) << name;
        std::smatch c;
        ASSERT_TRUE(std::regex_search(g, c, std::regex("states sent 0 received (\\d+)"))) << name;
        EXPECT_GT(std::stoi(c[1]), 0) << name;
    }
    EXPECT_NE(h.find("net: first pad from peer 2"), std::string::npos);
}

// A guest cut off in the party's match: within ten seconds the host's match
// ends, its session closes back to the party and the menu shows the
// lost-link dialog with its code; a CROSS closes it.
TEST(PartyRun, AGuestLostInThePartysMatchEndsItInTheDialogOnTheMenu) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    Pair p;
    auto pads = partyScripts("", 3, 0);
    for (int f = 2700; f <= 3300; f += 60) pads[0] += std::to_string(f) + " cross\n";   // closes the dialog
    ASSERT_TRUE(p.run(pads, 3400, {"--cut", "2@45"}));
    const std::string h = p.log("host.log");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(h, m, std::regex("net: lost link: peer 1 silent past \\d+ ms at (\\d+) ms, code 0x80410b03")))
        << h;
    const long at = std::stol(m[1]);
    EXPECT_GT(at, 45000);
    EXPECT_LT(at, 45000 + 10000);
    size_t pos = h.find("game: kick-off");
    ASSERT_NE(pos, std::string::npos) << h;
    EXPECT_LT(pos, size_t(m.position(0)));
    pos = m.position(0);
    for (const char* line : {"online: the match is over", "net: match traffic ended", "online: session closed, flow mode 16",
                             "party: the party's match is over", "net: the lost-link dialog: ", "0x80410b03",
                             "net: the lost-link dialog is closed", "menu: sample menu open, 14 rows"}) {
        pos = h.find(line, pos);
        ASSERT_NE(pos, std::string::npos) << line << "\n" << h;
    }
    EXPECT_EQ(h.find("game: full time: "), std::string::npos);
    EXPECT_EQ(h.find("party: recorded "), std::string::npos);   // a lost match counts for nobody
    EXPECT_EQ(h.find("points: 3 rows shown"), std::string::npos);
}

// Menu screen 6's three variants, each played by three consoles at once: the
// pairing (L held), the alternate deal (L and R) and the extra stages (R).
// Every console logs the same pairing order, alternate table or extra-stage
// bank as the host dealt it, and each road goes on through flow mode 16 to
// the party's match and the points display. The pairing road's three members
// play its knockout's first pair, the third watching it; the other roads
// share one match and record it on the ladder.
TEST(PartyRun, MenuScreenSixVariantsAgreeOnTheHostsDealAndReachTheLadder) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    if (sanitized()) GTEST_SKIP() << "the party's consoles through the whole party: left to the plain build";
    struct Variant {
        const char* held;
        const char* chosen;
        const char* dealt;    // the one deal line of this road
        const char* played;   // after full time: the match recorded, or watched
        const char* kept;     // where it is kept
    };
    const Variant variants[] = {
        {"l", "setup: party on menu screen 6, state 0 variant 1", "adhoc: pairing order ", "match [1]", "points: "},
        {"l r", "setup: party on menu screen 6, state 1 variant 0", "adhoc: alternate table ", "party: recorded ",
         "ladder stage 0 match 0"},
        {"r", "setup: party on menu screen 6, state 2 variant 0", "adhoc: extra-stage bank ", "party: recorded ",
         "ladder stage 0 match 0"},
    };
    Pair pairs[3];
    std::future<bool> runs[3];
    for (int v = 0; v < 3; ++v) pairs[v].consoleArgs = partyEnd();
    for (int v = 0; v < 3; ++v)
        runs[v] = std::async(std::launch::async, [&, v] { return pairs[v].run(partyScripts(variants[v].held, 3, 9400), 9600, {}); });
    for (int v = 0; v < 3; ++v) ASSERT_TRUE(runs[v].get()) << variants[v].held;
    const char* names[3] = {"host.log", "join.log", "join3.log"};
    for (int v = 0; v < 3; ++v) {
        const Variant& var = variants[v];
        std::vector<std::string> dealt;
        for (const char* name : names) {
            const std::string log = pairs[v].log(name);
            const auto lines = linesOf(log, var.dealt);
            ASSERT_EQ(lines.size(), 1u) << var.held << " " << name << "\n" << log;
            dealt.push_back(lines[0]);
            for (const Variant& other : variants)
                if (&other != &var) {
                    EXPECT_EQ(log.find(other.dealt), std::string::npos) << var.held << " " << name;
                }
            size_t at = 0;
            for (const char* line : {var.chosen, "flow: mode 16", var.dealt, "flow: mode 17", "game: full time: ", var.played,
                                     var.kept, "points: 3 rows shown of 3; own ",
                                     "party: the party's match is over", "menu: sample menu open, 14 rows"}) {
                at = log.find(line, at);
                ASSERT_NE(at, std::string::npos) << var.held << " " << name << ": " << line << "\n" << log;
            }
            EXPECT_EQ(log.find("adhoc: error dialog"), std::string::npos) << var.held << " " << name;
        }
        EXPECT_EQ(dealt[1], dealt[0]) << var.held;
        EXPECT_EQ(dealt[2], dealt[0]) << var.held;
    }
    // The pairing road's knockout is the same everywhere; its pair records
    // the match, the third member watches it.
    int recorded = 0, watched = 0;
    const std::string knockout = lineOf(pairs[0].log("host.log"), "party: knockout of 3: ");
    EXPECT_TRUE(std::regex_match(knockout, std::regex("party: knockout of 3: \\[1\\] \\d v \\d \\+\\d"))) << knockout;
    for (const char* name : names) {
        const std::string log = pairs[0].log(name);
        EXPECT_EQ(lineOf(log, "party: knockout of 3: "), knockout) << name;
        recorded += log.find("knockout match [1] ") != std::string::npos;
        watched += log.find("party: watched match [1]: ") != std::string::npos;
    }
    EXPECT_EQ(recorded, 2);
    EXPECT_EQ(watched, 1);
    // The host deals a permutation of its three members.
    std::smatch m;
    const std::string order = linesOf(pairs[0].log("host.log"), "adhoc: pairing order ")[0];
    ASSERT_TRUE(std::regex_match(order, m, std::regex("adhoc: pairing order ([0-2]) ([0-2]) ([0-2])"))) << order;
    EXPECT_TRUE(m[1] != m[2] && m[2] != m[3] && m[1] != m[3]) << order;
}

// The pairing road played twice in one session by two consoles: on the
// club pick the guest moves to the third club of the second row, the host
// keeps the first; after the first match both answer the question with UP
// and CROSS (the next match), after the second with CROSS alone (leaving).
// Both agree on the member clubs, both matches play them in one online
// session, each records the pair's match in the pairing table, won on one
// console and lost on the other, the ladder stays where it was and the
// party ends on the menu after two matches.
TEST(PartyRun, ThePairingRoadPlaysTheMembersClubsAndASecondMatch) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    if (sanitized()) GTEST_SKIP() << "the party's consoles through the whole party: left to the plain build";
    std::vector<std::string> pads = partyScripts("l", 3, 0);
    pads.pop_back();
    pads[1] += "1500 right\n1510 right\n1520 down\n";
    // The host's half-time page (the guest's presses would reach the host's
    // match at frames that vary from run to run).
    for (int f = 3400; f <= 4600; f += 60) pads[0] += std::to_string(f) + " cross\n";
    // The first match's final whistle, from a run of the same pads up to it.
    int whistle = -1;
    {
        Pair first;
        ASSERT_TRUE(first.runUntil(pads, 8000, {}, "host.log", "game: full time: ")) << first.hung;
        whistle = frameOfLine(first.log("host.log"), "game: full time: ");
        ASSERT_GT(whistle, 0) << first.log("host.log");
    }
    // UP and CROSS a frame apart, often: the first pair after the question
    // comes up (once the points display has gone) answers it; the pairs
    // before it go to the points display. Then CROSS through the second match.
    for (std::string& pad : pads) {
        for (int f = whistle + 30; f <= whistle + 1230; f += 30) pad += std::to_string(f) + " up\n" + std::to_string(f + 1) + " cross\n";
        for (int f = whistle + 1330; f <= whistle + 7000; f += 60) pad += std::to_string(f) + " cross\n";
    }
    Pair p;
    p.consoleArgs = partyEnd();
    ASSERT_TRUE(p.run(pads, whistle + 7050, {}));
    const char* names[2] = {"host.log", "join.log"};
    // The pairing table's part of each recorded line.
    auto pairOf = [](const std::string& log) {
        std::vector<std::string> out;
        for (const std::string& line : linesOf(log, "party: recorded ")) {
            const size_t at = line.find("knockout match [0] ");
            out.push_back(at == std::string::npos ? line : line.substr(at));
        }
        return out;
    };
    const std::string h = p.log("host.log");
    const auto scores = linesOf(h, "game: full time: ");
    ASSERT_EQ(scores.size(), 2u) << h;
    const auto hostPair = pairOf(h), guestPair = pairOf(p.log("join.log"));
    ASSERT_EQ(hostPair.size(), 2u) << h;
    ASSERT_EQ(guestPair.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(hostPair[i] == "knockout match [0] won" || hostPair[i] == "knockout match [0] lost") << hostPair[i];
        EXPECT_NE(guestPair[i], hostPair[i]) << i;
        EXPECT_TRUE(guestPair[i] == "knockout match [0] won" || guestPair[i] == "knockout match [0] lost") << guestPair[i];
    }
    const std::string second = "party: match 2 begins: ladder stage 0 match 0";
    for (const char* name : names) {
        const std::string log = p.log(name);
        size_t at = 0;
        for (const char* line : {"adhoc: member clubs 67 74", "party: clubs 67 v 74", "game: full time: ", "party: recorded ",
                                 "party: next match or leave?", second.c_str(),
                                 "online: status 2 after the match: a further match, step 5", "party: clubs 67 v 74",
                                 "game: full time: ", "party: recorded ", "points: 2 rows shown of 2; own ",
                                 "party: next match or leave?", "online: status 0 after the match: step 10",
                                 "online: session closed, flow mode 16", "party: the party's match is over after 2 matches",
                                 "menu: sample menu open, 14 rows"}) {
            at = log.find(line, at);
            ASSERT_NE(at, std::string::npos) << name << ": " << line << "\n" << log;
        }
        EXPECT_EQ(linesOf(log, "game: full time: "), scores) << name;
        // Both matches play in one online session.
        EXPECT_EQ(linesOf(log, "online: session closed").size(), 1u) << name;
        EXPECT_EQ(linesOf(log, "net: load point: ").size(), 2u) << name;   // each match's consoles met
        EXPECT_EQ(log.find("net: load point: given up"), std::string::npos) << name;
        EXPECT_EQ(log.find("; ladder stage "), std::string::npos) << name;   // nothing recorded on the ladder
        const std::string last = linesOf(log, "party: recorded ").back();
        std::smatch m;
        ASSERT_TRUE(std::regex_search(last, m, std::regex("profile (\\d+)-(\\d+)-(\\d+);"))) << last;
        EXPECT_EQ(std::stoi(m[1]) + std::stoi(m[2]) + std::stoi(m[3]), 2) << name;   // both matches counted once
        EXPECT_EQ(log.find("net: lost link"), std::string::npos) << name;
        EXPECT_EQ(log.find("adhoc: error dialog"), std::string::npos) << name;
    }
}

// The Online row finds no service: its dialog shows the code, a CROSS closes
// it and the menu opens again.
TEST(NetworkRows, TheOnlineRowShowsItsCodeAndReturnsToTheMenu) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    Pair p;
    std::ofstream(p.dir / "online.txt") << roads::script("online");
    const std::string bin = QAL_BINARY_DIR;
    const pid_t pid = spawnLogged({bin + "/qal2010_psp", "--disc", bin + "/disc", "--ms", (p.dir / "C").string(), "--pad-script",
                                   (p.dir / "online.txt").string(), "--frames", "1300", "--no-draw", "--log", (p.dir / "run.log").string()},
                                  (p.dir / "run.out").string());
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    const std::string log = p.log("run.log");
    size_t at = 0;
    for (const char* line : {"menu: row 12 decided", "online: session chosen", "flow: mode 17",
                             "netlib: no online service found, code 0x80410d0c", "online: dialog message 0x6c008e: ",
                             "online: session closed, flow mode 4",
                             "menu: sample menu open, 14 rows"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    // The dialog's own line names the code it shows.
    const size_t dialog = log.find("online: dialog message 0x6c008e: ");
    EXPECT_NE(log.substr(dialog, log.find('\n', dialog) - dialog).find("0x80410d0c"), std::string::npos) << log;
}

}  // namespace
