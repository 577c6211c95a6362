// The match set-up's steps: the actor set-up before the recording starts.
#include "console/memory.h"
#include "program/hooks.h"
#include "runtime/game_work.h"
#include "runtime/match_sequences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string gTrace;

TEST(MatchSequences, SetupRunsTheActorStepBeforeTheRecording) {
    mem::init();
    gTrace.clear();
    mldSetActorSetupHook([] { gTrace += "actors "; });
    mldSetStatsHooks(MldStatsHooks{[](s32 flags) { gTrace += "log" + std::to_string(flags) + " "; }, [] {}});
    gwbGet()->run.matchOver = 1;
    EXPECT_EQ(mldMatchSetup(), 1);
    EXPECT_EQ(gTrace, "actors log-1 ");
    EXPECT_EQ(gwbGet()->run.matchOver, 0);
    EXPECT_EQ(gwbGet()->run.setupByte, 210);
    prgInstallHooks();   // the program's own hooks again for the tests after this one
}

}  // namespace
