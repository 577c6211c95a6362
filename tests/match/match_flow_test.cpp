// A whole match in-process: phases, the period clock, the change of ends, the
// event log and the result.
#include "match_rig.h"

#include "console/log.h"
#include "match/match_actors.h"

#include <gtest/gtest.h>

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

}  // namespace
