// The match preparation's ball steps: request, wait for the loads, build, one
// step more, then done and ready to run again.
#include "players/ball_model.h"
#include "program/match_ball_step.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

namespace {

TEST(MatchBallStep, RunsItsFourStepsThenStartsAgain) {
    rig::bootConsole(0x09000000, 0x09400000);
    pmdBallResetState();
    pmdBallSetVariant(4);
    u8 step = 0;
    int done = 0, calls = 0;
    while (!done && calls < 10) {
        done = flowMatchBallStep(step);
        ++calls;
    }
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(step, 0);
    // the load took the variant; with no files chosen nothing was built
    EXPECT_EQ(pmdBallData()->loadedVariant, 4);
    EXPECT_EQ(pmdBallInstance(), nullptr);
    rig::haltConsole();
}

}  // namespace
