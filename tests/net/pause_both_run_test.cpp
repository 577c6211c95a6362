// Two guests of the party's match pause at once: the first one's resume
// leaves the match paused for the other, and the second one's resumes every
// console together.
#include "net_run_rig.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using namespace netrun;

// The ball samples of the lines in [from, to), in order.
std::vector<std::string> samplesIn(const std::string& log, size_t from, size_t to, const char* who) {
    std::vector<std::string> out;
    const std::regex re(std::string("net: ") + who + " state \\d+ ball [^\\n]+");
    const std::string part = log.substr(from, to - from);
    for (auto it = std::sregex_iterator(part.begin(), part.end(), re); it != std::sregex_iterator(); ++it) out.push_back(it->str());
    return out;
}

// The last state sampled before a line: the consoles that resume together
// resume between the same two samples.
long lastStateBefore(const std::string& log, size_t at) {
    const std::regex re("net: (sent|received) state (\\d+) ball");
    long last = -1;
    const std::string part = log.substr(0, at);
    for (auto it = std::sregex_iterator(part.begin(), part.end(), re); it != std::sregex_iterator(); ++it)
        last = std::stol((*it)[2]);
    return last;
}

TEST(PauseRun, TwoGuestsPausingAtOnceResumeTogetherOnTheSecondsResume) {
    if (!haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    Pair p;
    auto pads = partyScripts("", 3, 0);
    // Both pause in the open play just after the kick-off (near frame 2010), before
    // the first stoppage: a pause is refused while a restart's fade runs.
    pads[1] += "2060 start\n2160 start\n";   // GUEST2 pauses and resumes first
    pads[2] += "2060 start\n2360 start\n";   // GUEST3 pauses at the same frame, resumes later
    ASSERT_TRUE(p.run(pads, 3000, {}));
    const std::string h = p.log("host.log"), g2 = p.log("join.log"), g3 = p.log("join3.log");
    const size_t paused = h.find("net: paused by peer "), released = h.find("net: peer "), resumed = h.find("net: resumed");
    ASSERT_NE(paused, std::string::npos) << h;
    EXPECT_NE(h.find("net: paused by peer 1"), std::string::npos);
    EXPECT_NE(h.find("net: paused by peer 2"), std::string::npos);
    ASSERT_NE(released, std::string::npos) << h;
    EXPECT_NE(lineOf(h, "net: peer ").find(" released the pause, still held by peer "), std::string::npos) << h;
    ASSERT_NE(resumed, std::string::npos) << h;
    EXPECT_LT(paused, released);
    EXPECT_LT(released, resumed);
    EXPECT_EQ(h.find("net: resumed", resumed + 1), std::string::npos);
    // The host's match stands still from the first pause to the last resume.
    const auto frozen = samplesIn(h, paused, resumed, "sent");
    ASSERT_GE(frozen.size(), 2u) << h;
    for (const std::string& s : frozen) EXPECT_EQ(s.substr(s.find(" ball ")), frozen[0].substr(frozen[0].find(" ball "))) << s;
    for (const std::string* g : {&g2, &g3}) {
        const size_t own = g->find("net: paused by this console (pad 0)"), back = g->find("net: resumed");
        ASSERT_NE(own, std::string::npos) << *g;
        ASSERT_NE(back, std::string::npos) << *g;
        EXPECT_LT(own, back);
        EXPECT_EQ(g->find("net: resumed", back + 1), std::string::npos);
        EXPECT_EQ(lastStateBefore(*g, back), lastStateBefore(h, resumed)) << *g;
    }
    // The first to resume waited for the host's word.
    const size_t waited = g2.find("net: pause released here, waiting for the host's word");
    ASSERT_NE(waited, std::string::npos) << g2;
    EXPECT_LT(lastStateBefore(g2, waited), lastStateBefore(g2, g2.find("net: resumed")));
}

}  // namespace
