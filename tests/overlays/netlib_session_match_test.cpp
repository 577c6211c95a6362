// The library's match step in an online session: one engine step a frame
// however often the session asks, and the match traffic taken from the match
// flow's frame entries until the match view ends.
#include "overlays/overlay_rig.h"

#include "gfx3d/model_passes.h"
#include "net/match_sync.h"
#include "net/online.h"
#include "overlays/netlib/netlib.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_session.h"
#include "overlays/netlib/netlib_traffic.h"
#include "runtime/sys_utils.h"
#include "stadium/scene_conditions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

int gSteps = 0, gTails = 0;

class NetlibSessionMatch : public ovlrig::Rig {
protected:
    std::vector<u8> sent;   // the first byte of every packet sent
    void SetUp() override {
        Rig::SetUp();
        putAllStandIns();
        gSteps = gTails = 0;
        OnlProgramHooks h{};
        h.matchEngineStep = [] { ++gSteps; };
        h.matchFrameTail = [] { ++gTails; };
        onlSetProgramHooks(h);
        nloSetSendHook([this](int, const u8* p, int) {
            sent.push_back(p[0]);
            return 0;
        });
    }
    void TearDown() override {
        nloSetSendHook(nullptr);
        nloMatchTrafficEnd();
        onlSetProgramHooks(OnlProgramHooks{});
        Rig::TearDown();
    }
    int count(u8 kind) const { return int(std::count(sent.begin(), sent.end(), kind)); }
};

TEST_F(NetlibSessionMatch, ADoubleSteppedFrameRunsTheEngineOnce) {
    for (int frame = 0; frame < 3; ++frame) {
        nloMatchStep();
        nloMatchStep();   // the double step's second call
        nloMatchStepEnd();
    }
    EXPECT_EQ(gSteps, 3);
    EXPECT_EQ(gTails, 3);
    nloMatchStepEnd();   // without a step nothing is ended
    EXPECT_EQ(gTails, 3);
}

TEST_F(NetlibSessionMatch, TheSessionDrivesTheTrafficUntilTheMatchViewEnds) {
    ASSERT_EQ(loadNow(37), 1);
    ASSERT_EQ(loadNow(kNloOverlay), 1);
    nloSetMatchRole(1);
    nloMatchTrafficReset();
    const int frames = 3 * nsyInterval();
    for (int f = 0; f < frames; ++f) {
        nloMatchStep();
        nloMatchStepEnd();
    }
    const int states = count(kNloStatePacket);
    EXPECT_EQ(states, 3 * 4);   // every T frames to peers 1-4
    EXPECT_EQ(gSteps, frames);
    // The match flow's entries leave the session's traffic alone.
    for (int f = 0; f < frames; ++f) {
        nloFrameEntryA();
        nloFrameEntryB();
    }
    EXPECT_EQ(count(kNloStatePacket), states);
    EXPECT_EQ(count(kNloEndPacket), 0);   // nor take the session's match for a match flow left
    EXPECT_EQ(nloMatchRole(), 1);
    // The match view's end sends the end-of-match notice and ends the traffic.
    nloMatchEndView();
    EXPECT_GT(count(kNloEndPacket), 0);
    EXPECT_EQ(nloMatchRole(), 0);
    nloMatchEndView();   // once only
    EXPECT_EQ(count(kNloEndPacket), 3 * 4);
}

// An online session's stadium loads undrawn: the library's match shows it at
// its first step, once, so that a pause hiding it keeps it hidden; the next
// match shows it again. While its match is up the players' models are posed.
TEST_F(NetlibSessionMatch, TheMatchShowsItsStadiumAndPlayersOnceItsStepsBegin) {
    sysNetSessionBegin(1, 0);
    for (int match = 0; match < 2; ++match) {
        stsSetDrawEnabled(0);
        nloSetMatchRole(1);
        EXPECT_EQ(mdiGetMatchValue(), 1);
        nloMatchStep();
        nloMatchStepEnd();
        EXPECT_EQ(stsConditions()->drawEnabled, 1) << match;
        stsSetDrawEnabled(0);   // the pause
        nloMatchStep();
        nloMatchStepEnd();
        EXPECT_EQ(stsConditions()->drawEnabled, 0) << match;
        nloMatchEndView();
        nloMatchTrafficEnd();
        EXPECT_EQ(mdiGetMatchValue(), 0);
    }
    sysNetSessionEnd();
}

}  // namespace
