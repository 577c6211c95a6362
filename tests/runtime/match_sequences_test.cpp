// The match sequences as step machines over the hooks: the kept stadium, the
// set-up's order, the formation screen's two endings and a demonstration's
// unloading held until its fade-out is accepted.
#include "console/codemap.h"
#include "console/memory.h"
#include "program/hooks.h"
#include "runtime/game_work.h"
#include "runtime/match_sequences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string gTrace;
int gAnswer = 0;

class MatchSequences : public ::testing::Test {
protected:
    void SetUp() override {
        mem::init();
        mldResetForTest();
        gTrace.clear();
        gAnswer = 0;
    }
    void TearDown() override { prgInstallHooks(); }   // the program's own hooks for the tests after these
};

TEST_F(MatchSequences, AKeptStadiumIsDoneAtOnceWithoutItsLoading) {
    MldHooks& h = mldHooks();
    h.stadiumKept = [] { return 1; };
    h.stadiumLoad = [] { gTrace += "load "; };
    h.stadiumDraw = [](int on) { gTrace += "draw" + std::to_string(on) + " "; };
    EXPECT_EQ(mldStadium(), 1);
    EXPECT_EQ(gTrace, "");
}

TEST_F(MatchSequences, SetupRunsItsStepsInOrder) {
    MldHooks& h = mldHooks();
    h.gmoSetupHook = [] { gTrace += "setup "; };
    h.cameraReset = [] { gTrace += "camera "; };
    h.gmoResourceHook = [](u32 v) { gTrace += "resource" + std::to_string(v) + " "; };
    h.actorSetup = [] { gTrace += "actors "; };
    h.startEventLog = [](s32 flags) { gTrace += "log" + std::to_string(flags) + " "; };
    h.replayFlagHandOver = [] { gTrace += "replay "; };
    gwbGet()->run.matchOver = 1;
    gwbGet()->screenHandler = 0;
    EXPECT_EQ(mldMatchSetup(), 1);
    EXPECT_EQ(gTrace, "setup camera resource66259 actors log-1 replay ");
    EXPECT_EQ(gwbGet()->run.matchOver, 0);
    EXPECT_EQ(gwbGet()->run.setupByte, 210);
    EXPECT_EQ(gwbGet()->screenHandler, codemap::resident(&mldFormationScreen));
}

TEST_F(MatchSequences, CharacterResourcesOfAnEmptyMaskLoadNothing) {
    mldHooks().loadResource = [](int slot) { gTrace += std::to_string(slot); };
    EXPECT_EQ(mldCharResources(0), 1);
    EXPECT_EQ(gTrace, "");
    mldResetForTest();
    mldHooks().loadResource = [](int slot) { gTrace += std::to_string(slot); };
    EXPECT_EQ(mldCharResources(10), 1);
    EXPECT_EQ(gTrace, "13");
}

// The session's answer 1 (finished) and 255 (abandoned) both end the screen,
// which puts the match's drawing back.
TEST_F(MatchSequences, TheFormationScreenEndsFinishedOrAbandoned) {
    for (int answer : {1, 255}) {
        SCOPED_TRACE(answer);
        mldResetForTest();
        gTrace.clear();
        gAnswer = 0;
        MldHooks& h = mldHooks();
        h.draw3d = [](int on) { gTrace += "3d" + std::to_string(on) + " "; };
        h.formationLoad = [] { gTrace += "load "; };
        h.formationBegin = [] { gTrace += "begin "; };
        h.formationPoll = [] { return gAnswer; };
        h.formationEnd = [] { gTrace += "end "; };
        EXPECT_EQ(mldFormationScreen(), 0);
        EXPECT_EQ(mldFormationScreen(), 0);
        EXPECT_EQ(mldFormationScreen(), 0);   // the session runs
        gAnswer = answer;
        EXPECT_EQ(mldFormationScreen(), 1);
        EXPECT_EQ(gTrace, "3d0 load begin end 3d1 ");
    }
}

// A demonstration's unloading clears nothing until its fade-out is accepted;
// a match's starts at once.
TEST_F(MatchSequences, ADemonstrationUnloadsAfterItsFade) {
    static int fades = 0;
    for (int demo : {1, 0}) {
        SCOPED_TRACE(demo);
        mldResetForTest();
        gTrace.clear();
        fades = 0;
        gAnswer = demo;
        MldHooks& h = mldHooks();
        h.demoMatch = [] { return gAnswer; };
        h.fadeOut = [](int dir, int speed) {
            gTrace += "fade" + std::to_string(dir) + "," + std::to_string(speed) + " ";
            return ++fades >= 3 ? 1 : 0;
        };
        h.stopEventLog = [] { gTrace += "stop "; };
        h.stadiumStop = [] { gTrace += "stadium "; };
        h.endHook = [](s32) { gTrace += "end "; };
        int frames = 0;
        while (!mldUnload() && frames < 20) ++frames;
        EXPECT_EQ(gTrace, demo ? "fade1,8 fade1,8 fade1,8 stop stadium end " : "stop stadium end ");
        EXPECT_LT(frames, 20);
    }
}

}  // namespace
