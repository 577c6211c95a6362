// A whole match in-process: phases, the period clock, the change of ends, the
// event log and the result; the same seed plays the same match.
#include "match_rig.h"

#include "console/log.h"
#include "match/match_actors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MatchFlow : public ::testing::Test {
protected:
    void SetUp() override { matchrig::boot(); }
    void TearDown() override {
        logCapture(false);
        logClearCaptured();
        matchrig::halt();
    }
};

TEST_F(MatchFlow, AWholeMatchRunsToItsEnd) {
    logCapture(true);
    ASSERT_TRUE(matchrig::prepare(1));
    matchrig::play(40000);
    EXPECT_TRUE(gwbGet()->run.matchOver);
    EXPECT_TRUE(logContains("game: full time"));
}

using matchrig::playedLines;

TEST_F(MatchFlow, EachSeedPlaysShotsAndGoalsWithAKickOffAfterEach) {
    // a short match may end goalless now and then: most of them have goals
    u32 scored = 0;
    for (u32 seed : {17u, 42u, 4u, 26u, 30u}) {
        SCOPED_TRACE(seed);
        const std::vector<std::string> lines = playedLines(seed);
        ASSERT_FALSE(lines.empty());
        u32 goals = 0, shots = 0, kickoffsAfterGoals = 0;
        bool afterGoal = false;
        for (const std::string& l : lines) {
            if (l.rfind("game: goal for team ", 0) == 0) {
                ++goals;
                afterGoal = true;
            } else if (l.rfind("game: kick-off to team ", 0) == 0 && afterGoal) {
                ++kickoffsAfterGoals;
                afterGoal = false;
            } else if (l.rfind("game: events ", 0) == 0) {
                const size_t at = l.find("shots ");
                ASSERT_NE(at, std::string::npos);
                shots = u32(std::stoul(l.substr(at + 6)));
            }
        }
        scored += goals > 0;
        EXPECT_GE(shots, goals + 2);   // not every shot goes in
        // every goal but perhaps one in the last minute is followed by a kick-off
        EXPECT_GE(kickoffsAfterGoals + 1, goals);
        EXPECT_EQ(playedLines(seed), lines);
    }
    EXPECT_GE(scored, 3u);
}

}  // namespace
