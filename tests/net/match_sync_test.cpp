// Match synchronisation: drift, prediction, curves and packet checks.
#include "console/kernel.h"
#include "console/memory.h"
#include "net/match_sync.h"
#include "match/match_actors.h"
#include "players/match_rate.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_traffic.h"

#include <cmath>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MatchSync, DriftEstimatesOutsideOneToThreeFramesAreDiscarded) {
    // r0 is 1: the estimate is the remote step minus the local one.
    struct Case {
        s32 remote, local;
        f32 kept;
    } cases[] = {{4, 4, 0}, {6, 4, 2}, {7, 4, 3 - 3}, {5, 4, 0}, {2, 4, -2}};
    for (const Case& c : cases) {
        nsyDriftClear();
        nsyDriftStep(100, 50);
        EXPECT_FLOAT_EQ(nsyDriftStep(100 + c.remote, 50 + c.local), c.kept) << c.remote << " " << c.local;
    }
    // Fractions come from the rate factor r0; the window is open at both ends.
    nloSetTimeScale(0, 0.5f);
    struct Half {
        s32 remote;
        f32 kept;
    } halves[] = {{1, 0}, {5, 2.5f}, {7, 0}};  // 0.5, 2.5, 3.5 frames
    for (const Half& h : halves) {
        nsyDriftClear();
        nsyDriftStep(0, 0);
        EXPECT_FLOAT_EQ(nsyDriftStep(h.remote, 0), h.kept) << h.remote;
    }
    EXPECT_EQ(nsyDriftState()->discarded, 1);
    nloSetTimeScale(0, 1);
}

TEST(MatchSync, CurvesAtTheStartTheMiddleAndTheEnd) {
    for (int kind : {2, 3}) {
        NloCurve c{10, 20, 0};
        f32 want[3] = {10, 15, 20};
        f32 at[3] = {0, 1.5f, 3};
        for (int i = 0; i < 3; ++i) {
            nloCurveEval(&c, 0, kind, at[i], 3);
            EXPECT_FLOAT_EQ(c.result, want[i]) << kind << " at " << at[i];
        }
    }
    NloCurve line{0, 1, 0}, smooth{0, 1, 0};
    nloCurveEval(&line, 0, 2, 0.75f, 3);
    nloCurveEval(&smooth, 0, 3, 0.75f, 3);
    EXPECT_FLOAT_EQ(line.result, 0.25f);
    EXPECT_FLOAT_EQ(smooth.result, 0.15625f);  // smoothstep eases in
}

TEST(MatchSync, PullBackGrowsWithTheGapUpToAThird) {
    EXPECT_FLOAT_EQ(nsyPredictAxis(0, 30, 1, 3), 30 + 3 - 30 * 0.55f);
    EXPECT_FLOAT_EQ(nsyPredictAxis(0, 12.8f, 1, 3), 12.8f + 3 - 12.8f * 0.275f);
    EXPECT_FLOAT_EQ(nsyPredictAxis(0, 30, -1, 3), -3);  // moving away: speed alone
}

TEST(MatchSync, AnglesTurnTheShortWayAcrossZero) {
    EXPECT_EQ(nsyAngleAt(0xFF00, 0x0100, 0, 4), 0xFF00);
    EXPECT_EQ(nsyAngleAt(0xFF00, 0x0100, 2, 4), 0x0000);
    EXPECT_EQ(nsyAngleAt(0xFF00, 0x0100, 4, 4), 0x0100);
    EXPECT_EQ(nsyAngleAt(0xFF00, 0x0100, 9, 4), 0x0100);
    EXPECT_EQ(nsyAngleAt(0x0100, 0xFF00, 2, 4), 0x0000);
}

struct Packets : ::testing::Test {
    void SetUp() override {
        mem::init();
        mem::reset();
        kernel::boot();
        nsySetLogicRate(30);
        nloSetJitterIndex(0);
    }
    void TearDown() override { kernel::halt(); }
    static std::vector<u8> state() {
        std::vector<u8> p(kNsyState1Size, 0);
        for (int u = 0; u < 8; ++u) p[8 + u] = 255;
        p[71] = 255;
        p[72 + 30] = 255;
        p[72 + 25] = 255;  // no ball data
        return p;
    }
};

TEST_F(Packets, PredictionStopsThreeIntervalsAfterTheLastPacket) {
    ASSERT_EQ(nsyInterval(), 3);
    std::vector<u8> p = state();
    nsyReceiveState(1, p.data(), int(p.size()));
    EXPECT_EQ(nsyFramesSincePacket(), 0);
    int moving = 0;
    for (int f = 0; f < 20; ++f) {
        s32 before = nsyFramesSincePacket();
        nsyFrame();
        moving += nsyFramesSincePacket() != before;
    }
    EXPECT_EQ(moving, 10);
}

TEST_F(Packets, BadStatePacketsAreDropped) {
    struct Case {
        const char* what;
        int index;
        u8 value;
        int size;
    } cases[] = {
        {"short", 0, 0, kNsyState1Size - 1}, {"user actor 23", 8, 23, kNsyState1Size},
        {"holder 30", 71, 30, kNsyState1Size}, {"motion past the bank", 104 + 1, 0x7F, kNsyState1Size},
    };
    for (const Case& c : cases) {
        std::vector<u8> p = state();
        p[size_t(c.index)] = c.value;
        u32 before = nsyDropped();
        nsyReceiveState(1, p.data(), c.size);
        EXPECT_EQ(nsyDropped(), before + 1) << c.what;
    }
    std::vector<u8> p = state();
    u32 before = nsyDropped();
    nsyReceiveState(1, p.data(), int(p.size()));
    EXPECT_EQ(nsyDropped(), before);
}

// The host's packet read by the follower's receiver gives back the host's match.
TEST_F(Packets, TheHostsStatePacketPutsTheFollowersActorsWhereTheHostsAre) {
    for (int i = 0; i < kNsyActors; ++i) {
        MatchActor* m = mchActor(u32(i));
        m->pos[0] = 100.0f * f32(i) - 1000.0f;
        m->pos[1] = i == 5 ? -51.2f : 0.0f;
        m->pos[2] = -37.0f * f32(i);
        m->facing = u16(0x0100 * i + 0x80);
        m->runSpeed = i == 7 ? 4096 : 0;
        m->runDir = 0;
    }
    BallState* ball = balGet();
    ball->x = 640, ball->y = -25.6f, ball->z = -1280, ball->state = 2;
    std::vector<u8> p(kNsyState1Size);
    ASSERT_EQ(nloBuildState1(p.data(), int(p.size()), 7), kNsyState1Size);
    EXPECT_EQ(nloBuildState1(p.data(), kNsyState1Size - 1, 7), 0);
    struct Host {
        f32 x, y, z;
        u16 facing;
    } host[kNsyActors];
    for (int i = 0; i < kNsyActors; ++i) {
        MatchActor* m = mchActor(u32(i));
        host[i] = {m->pos[0], m->pos[1], m->pos[2], m->facing};
        m->pos[0] = m->pos[1] = m->pos[2] = 0;
        m->facing = 0;
    }
    nsyClearFirstPacket();
    u32 dropped = nsyDropped();
    nsyReceiveState(1, p.data(), int(p.size()));
    ASSERT_EQ(nsyDropped(), dropped);
    for (int i = 0; i < kNsyActors; ++i) {
        MatchActor* m = mchActor(u32(i));
        EXPECT_NEAR(m->pos[0], host[i].x, 1.3f) << i;  // the packet's fine scale: 2.56 units a step
        EXPECT_NEAR(m->pos[1], host[i].y, 1.3f) << i;
        EXPECT_NEAR(m->pos[2], host[i].z, 1.3f) << i;
        EXPECT_EQ(m->facing, host[i].facing & 0xFF00) << i;
    }
    // A runner's speed per frame travels on the quarter scale.
    EXPECT_NEAR(nsyTrack(7)->speed[0], 4096.0f / 256.0f * mchFrameFactor(), 0.64f);
    EXPECT_NEAR(nsyTrack(7)->speed[1], 0.0f, 0.64f);
}

TEST_F(Packets, TheHostSendsEachIntervalAndTheFollowersPadsComeBack) {
    nloMatchTrafficReset();
    std::vector<std::pair<int, u8>> sent;
    nloSetSendHook([&](int peer, const u8* d, int) {
        sent.push_back({peer, d[0]});
        return 0;
    });
    std::vector<int> perFrame;
    for (int f = 0; f < 7; ++f) perFrame.push_back(nloHostTrafficFrame());
    EXPECT_EQ(perFrame, (std::vector<int>{0, 0, 4, 0, 0, 4, 0}));  // T = 3 at 30 frames a second
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent[0], (std::pair<int, u8>{1, kNloStatePacket}));
    EXPECT_EQ(sent[3].first, 4);

    sent.clear();
    nloRelayPad(0x4010, 12, 250);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::pair<int, u8>{1, kNloPadPacket}));
    nloSetSendHook(nullptr);
    u8 pad[kNloPadPacketSize] = {kNloPadPacket, 0, 0, 0, 0x10, 0x40, 12, 250};
    u16 buttons = 0;
    u8 x = 0, y = 0;
    EXPECT_FALSE(nloPeerPad(2, &buttons, &x, &y));
    nloRouteTraffic(2, pad, 7);  // short: not taken
    EXPECT_FALSE(nloPeerPad(2, &buttons, &x, &y));
    nloRouteTraffic(2, pad, sizeof pad);
    ASSERT_TRUE(nloPeerPad(2, &buttons, &x, &y));
    EXPECT_EQ(buttons, 0x4010);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 250);
    // A state packet goes to the receiver.
    std::vector<u8> p(kNsyState1Size);
    nloBuildState1(p.data(), int(p.size()), 1);
    for (int f = 0; f < 5; ++f) nsyFrame();
    nloRouteTraffic(1, p.data(), int(p.size()));
    EXPECT_EQ(nsyFramesSincePacket(), 0);
}

}  // namespace
