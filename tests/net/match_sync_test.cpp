// Match synchronisation: drift, prediction, curves and packet checks.
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/fade.h"
#include "matchview/motion.h"
#include "net/match_sync.h"
#include "match/match_actors.h"
#include "match/match_users.h"
#include "players/match_rate.h"
#include "overlays/game/game_net_input.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_traffic.h"
#include "matchview/frame_rate.h"
#include "matchview/match_camera.h"
#include "sound/match_cues.h"

#include <algorithm>
#include <cstring>
#include <iterator>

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
        fadeInit();   // under the fade, whatever an earlier test left: a first packet snaps
        nsyReset(0);  // a new match: no packet taken yet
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
        m->actionState = u8(i + 30);
        m->actionCounter = u16(i);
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
        m->actionState = 0;
        m->actionCounter = 0;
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
        EXPECT_EQ(m->actionState, i + 30) << i;  // the touches are judged by them
        EXPECT_EQ(m->actionCounter, i) << i;
    }
    // A runner's speed per frame travels on the quarter scale.
    EXPECT_NEAR(nsyTrack(7)->speed[0], 4096.0f / 256.0f * mchFrameFactor(), 0.64f);
    EXPECT_NEAR(nsyTrack(7)->speed[1], 0.0f, 0.64f);
}

// A ball the host's player holds is held by the same player here, so that
// the follower's ball goes with him between packets.
TEST_F(Packets, TheFollowersBallGoesWithTheHostsHolder) {
    MatchRunState* r = mchRun();
    std::vector<u8> p(kNsyState1Size);
    struct Case {
        u8 hostHolder, sent, holder, owner;
    } cases[] = {{9, 9, 9, 9}, {0, 0, 0, 9}, {200, 255, 0, 9}};   // held, free (the owner stays), no actor
    r->ballHolder = 0, r->ballOwner = 3;
    u32 sequence = 1;
    for (const Case& c : cases) {
        const u8 holder = r->ballHolder, owner = r->ballOwner;
        r->ballHolder = c.hostHolder;
        ASSERT_EQ(nloBuildState1(p.data(), int(p.size()), sequence++), kNsyState1Size);
        EXPECT_EQ(p[71], c.sent);
        r->ballHolder = holder, r->ballOwner = owner;
        nsyReceiveState(1, p.data(), int(p.size()));
        EXPECT_EQ(r->ballHolder, c.holder) << int(c.hostHolder);
        EXPECT_EQ(r->ballOwner, c.owner) << int(c.hostHolder);
    }
}

// A lost packet leaves a gap the next one closes; a late one, older than the
// last taken, is dropped and takes nothing back.
TEST_F(Packets, ALostPacketIsBridgedAndALateOneDropped) {
    auto at = [&](u32 sequence, s16 x) {
        std::vector<u8> p = state();
        std::memcpy(&p[4], &sequence, 4);
        p[72 + 25] = 2;   // rolling
        std::memcpy(&p[72 + 12], &x, 2);
        return p;
    };
    BallState* ball = balGet();
    ball->x = ball->y = ball->z = 0;
    const std::vector<u8> first = at(5, 100), late = at(4, -100), next = at(7, 110);
    nsyReceiveState(1, first.data(), int(first.size()));   // under the fade: taken at once
    EXPECT_FLOAT_EQ(ball->x, 256.0f);
    for (int f = 0; f < 2 * nsyInterval(); ++f) nsyFrame();   // state 6 lost
    const u32 dropped = nsyDropped();
    nsyReceiveState(1, late.data(), int(late.size()));
    EXPECT_EQ(nsyDropped(), dropped + 1);
    EXPECT_EQ(nsyArrival()->count, 1);
    EXPECT_EQ(nsyArrival()->sequence, 5u);
    EXPECT_FLOAT_EQ(ball->x, 256.0f);
    EXPECT_EQ(nsyFramesSincePacket(), 2 * nsyInterval());
    fadeRequest(1, 8);
    fadeResetRequest();   // the picture shows: packets blend in
    nsyReceiveState(1, next.data(), int(next.size()));
    EXPECT_EQ(nsyDropped(), dropped + 1);
    EXPECT_EQ(nsyArrival()->sequenceDelta, 2);
    EXPECT_EQ(nsyArrival()->deviation, nsyInterval());   // a whole interval late
    EXPECT_FLOAT_EQ(ball->x, 256.0f);                     // blended towards the host's, not snapped
    EXPECT_FLOAT_EQ(nsyBallRemaining(0), 110 * 2.56f - 256.0f);
    // A packet of the same state again is no older: it is taken.
    nsyReceiveState(1, next.data(), int(next.size()));
    EXPECT_EQ(nsyArrival()->count, 3);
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

TEST(MatchSyncMotion, TheMotionsKindChoosesItsMode) {
    struct Case {
        const char* what;
        u8 kind, flags, loopStart2, loopEnd2;
        u16 motion;
        f32 frame;
        u8 action;
        u16 sub;
        int mode;
    } cases[] = {
        {"kind 0 inside its loop window", 0, 0, 2, 5, 10, 19.0f, 0, 0, 1},
        {"kind 0 past twice the loop end", 0, 0, 2, 5, 10, 20.0f, 0, 0, 3},
        {"kind 11 looping, no window", 11, 1, 0, 0, 10, 50.0f, 0, 0, 1},
        {"motion 93 catches up", 2, 1, 2, 5, 93, 1.0f, 0, 0, 2},
        {"kind 4 plays to its end", 4, 0, 2, 5, 10, 1.0f, 0, 0, 3},
        {"kind 14 motion 100", 14, 1, 0, 0, 100, 0.0f, 0, 0, 3},
        {"kind 14 other, looping", 14, 1, 0, 0, 102, 0.0f, 0, 0, 1},
        {"kind 16 stands", 16, 1, 0, 0, 10, 0.0f, 0, 0, 0},
        {"kind 21 action 149", 21, 0, 0, 0, 10, 0.0f, 149, 0, 1},
        {"kind 21 action 54 sub 16", 21, 0, 0, 0, 10, 0.0f, 54, 16, 1},
        {"kind 21 action 54 sub 2", 21, 0, 0, 0, 10, 0.0f, 54, 2, 0},
        {"other kind, motion 1334", 7, 0, 0, 0, 1334, 0.0f, 0, 0, 2},
        {"other kind, looping", 7, 1, 0, 0, 10, 0.0f, 0, 0, 1},
    };
    for (const Case& c : cases) {
        MotionHeader h{};
        h.classByte = u8(c.kind << 1);
        h.flags = c.flags;
        h.loopStart2 = c.loopStart2;
        h.loopEnd2 = c.loopEnd2;
        EXPECT_EQ(nsyMotionModeFor(&h, c.motion, c.frame, c.action, c.sub), c.mode) << c.what;
    }
    EXPECT_EQ(nsyMotionModeFor(nullptr, 1500, 0, 0, 0), -1);  // an optional motion that is absent
}

TEST(MatchSyncTouch, TheActionStateChoosesTouchAndCue) {
    struct Case {
        u8 action;
        int motionKind, ballTouch;
        f32 ballXBySide;
        u16 sub;
        int touch, cue;
    } cases[] = {
        {4, 0, 4, 0, 0, 4, 2}, {4, 0, 1, 0, 0, -1, 2}, {41, 0, 0, 0, 0, -1, 2}, {5, 0, 0, 0, 0, -1, 3},
        {10, 0, 0, 0, 0, 2, 2}, {9, 0, 0, 0, 0, 3, 2}, {13, 0, 0, 0, 0, 10, 2}, {31, 0, 0, 5, 0, 4, 2},
        {31, 0, 0, -5, 0, -1, 2}, {38, 0, 0, 0, 0, 8, 3}, {43, 0, 0, 0, 0, 12, 3}, {44, 0, 0, 0, 0, 6, 0},
        {144, 3, 0, 0, 0, -1, 0}, {54, 0, 0, 0, 3, 9, 2}, {54, 0, 0, 0, 1, -2, 0}, {200, 4, 0, 0, 0, -1, 2},
        {200, 10, 0, 0, 0, -1, 3}, {200, 7, 0, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        NsyTouch t = nsyTouchEffect(c.action, c.motionKind, c.ballTouch, c.ballXBySide, c.sub);
        EXPECT_EQ(t.touch, c.touch) << int(c.action);
        EXPECT_EQ(t.cue, c.cue) << int(c.action);
    }
}

int gCues[kSndCueHandlers];
void countCue(int index, const SndCueTable*) { gCues[index]++; }

TEST_F(Packets, TouchesGoToTheNearActorOnceAQuarterSecond) {
    for (u32 i = 0; i < 23; ++i) {
        mchActor(i)->pos[0] = 5000.0f + 300.0f * f32(i);
        mchActor(i)->pos[2] = 0;
        mchActor(i)->actionState = 0;
    }
    BallState* ball = balGet();
    ball->x = 0, ball->z = 0;
    nsyTouchClear();
    nloMatchTrafficReset();
    SndCueTable cues{};
    for (SndCueHandler& e : cues.entry) e = countCue;
    sndSetCueTable(&cues);
    std::fill(std::begin(gCues), std::end(gCues), 0);
    EXPECT_EQ(nsyBallTouchStep(1, 255, 0, 30), 0);  // outside a match
    nloSyncFlags()->status = 2;
    EXPECT_EQ(nsyBallTouchStep(1, 255, 0, 30), 0);  // nobody within 100 units
    mchActor(7)->pos[0] = 200.0f;  // 78 units in the packets' units
    mchActor(7)->actionState = 9;
    mchActor(3)->pos[0] = 1000.0f;
    EXPECT_EQ(nsyBallTouchStep(0, 255, 0, 30), 0);   // no touch check
    EXPECT_EQ(nsyBallTouchStep(1, 3, 0, 30), 7);     // the pending actor is too far: the nearest
    EXPECT_EQ(nsyLastTouch()->touch, 3);
    EXPECT_EQ(nsyBallTouchStep(1, 255, 7, 30), 7);   // a guess sends no cue, so nothing holds it back
    EXPECT_EQ(gCues[2], 0);
    // Held frames name the host's touching actor, whose cue plays once a quarter second.
    nloSyncFlags()->hold = 1;
    mchRun()->touchActor = 7;
    EXPECT_EQ(nsyBallTouchStep(1, 255, 0, 30), 7);
    EXPECT_EQ(gCues[2], 1);
    EXPECT_EQ(nsyBallTouchStep(1, 255, 0, 30), 0);
    mchActor(7)->actionState = 13;
    EXPECT_EQ(nsyBallTouchStep(1, 255, 7, 30), 7);   // a new action is a new touch
    EXPECT_EQ(nsyLastTouch()->touch, 10);
    EXPECT_EQ(gCues[2], 2);
    nloSyncFlags()->pause = 1;
    mchActor(7)->actionState = 38;
    EXPECT_EQ(nsyBallTouchStep(1, 255, 7, 30), 0);   // paused
    s32 d = 0;
    EXPECT_EQ(nsyNearestActor(&d, 0, 0), 7);
    EXPECT_EQ(d, 6103);  // (200 x 100 / 256) squared
    sndSetCueTable(nullptr);
    nloMatchTrafficReset();
}

int gModes[8], gModeCount = 0;
void takeMode(int mode) {
    if (gModeCount < 8) gModes[gModeCount++] = mode;
}

// What a touch asks of the camera: how long it holds its view, and a mode.
TEST_F(Packets, TouchesSetTheCamerasCountDownAndMode) {
    for (u32 i = 0; i < 23; ++i) mchActor(i)->pos[0] = 9000.0f;
    BallState* ball = balGet();
    ball->x = ball->z = 0;
    mchActor(5)->pos[0] = mchActor(5)->pos[2] = 0;
    mcmSetModeCallback(takeMode);
    struct Case {
        u8 action, play;
        u16 ballTouch;
        s32 countdown;
        int mode;
    } cases[] = {
        {5, 4, 0, 14, 3}, {5, 1, 0, 14, -1}, {43, 1, 0, 16, 3}, {4, 1, 4, evsFramesFor60Hz(200), -1}, {4, 1, 2, 7, -1}, {9, 1, 0, 7, -1},
    };
    gmoNetInputWork()->cameraHold = 7;  // the engine's own hold after a touch
    for (const Case& c : cases) {
        nloMatchTrafficReset();
        nsyTouchClear();
        nloSyncFlags()->status = 2;
        nloSyncFlags()->cameraCountdown = 3;
        gModeCount = 0;
        mchActor(5)->actionState = c.action;
        mchRun()->playStateByte = c.play;
        mchRun()->workByteA = 6;
        ball->touchKind = c.ballTouch;
        EXPECT_EQ(nsyBallTouchStep(1, 5, 0, 30), 5) << int(c.action);
        EXPECT_EQ(nloSyncFlags()->cameraCountdown, c.countdown) << int(c.action);
        EXPECT_EQ(mcmSettings()->holdFrames, c.countdown) << int(c.action);
        EXPECT_EQ(gModeCount ? gModes[0] : -1, c.mode) << int(c.action);
    }
    // Between touches the count-down runs down by one a frame.
    nloSyncFlags()->cameraCountdown = 3;
    mcmSettings()->holdFrames = 40;
    nsyBallTouchStep(0, 255, 0, 30);
    EXPECT_EQ(nloSyncFlags()->cameraCountdown, 2);
    EXPECT_EQ(mcmSettings()->holdFrames, 2);  // the camera holds as long as the library says
    gmoNetInputWork()->cameraHold = 0;
    mcmSetModeCallback(nullptr);
    nloMatchTrafficReset();
}

// The other variants: each one's sizes and bytes that must be in range.
struct Variant {
    const char* name;
    int (*receive)(int, const u8*, int);
    int size, users, subMode, ball;
};
const Variant kVariants[] = {
    {"2", nsyReceiveState2, kNsyState2Size, 17, 25, 28},
    {"3", nsyReceiveState3, kNsyState3Size, 35, 32, 60},
    {"4", nsyReceiveState4, kNsyState4Size, 10, 26, 32},
};

std::vector<u8> blank(const Variant& v) {
    std::vector<u8> p(size_t(v.size), 0);
    for (int u = 0; u < 8; ++u) p[size_t(v.users + u)] = 255;
    p[size_t(v.ball + 25)] = 255;  // no ball data
    p[size_t(v.ball + 30)] = 255;
    return p;
}

TEST_F(Packets, EveryVariantDropsShortPacketsAndBytesOutOfRange) {
    for (const Variant& v : kVariants) {
        struct Case {
            const char* what;
            int index;
            u8 value;
            int size;
        } cases[] = {
            {"short", 0, 0, v.size - 1},
            {"user actor 23", v.users + 3, 23, v.size},
            {"camera sub-mode 5", v.subMode, 5, v.size},
            {"pending actor 40", v.ball + 30, 40, v.size},
        };
        for (const Case& c : cases) {
            std::vector<u8> p = blank(v);
            p[size_t(c.index)] = c.value;
            u32 before = nsyDropped();
            v.receive(1, p.data(), c.size);
            EXPECT_EQ(nsyDropped(), before + 1) << v.name << ": " << c.what;
        }
        std::vector<u8> p = blank(v);
        p[size_t(v.users + 2)] = 9;
        u32 before = nsyDropped();
        nsyReceiveState(1, state().data(), kNsyState1Size);  // frames since the packet back to 0
        for (int f = 0; f < 4; ++f) nsyFrame();
        v.receive(1, p.data(), int(p.size()));
        EXPECT_EQ(nsyDropped(), before) << v.name;
        EXPECT_EQ(nsyFramesSincePacket(), 0) << v.name;
        EXPECT_EQ(mchGetUserActor(2), 9) << v.name;
    }
}

// Variant 4 carries positions on the quarter scale; variant 3's block B its own
// layout, with the motions of the users' actors only.
TEST_F(Packets, VariantsThreeAndFourPlaceTheActorsOnTheirScales) {
    auto put16 = [](std::vector<u8>& p, int at, s16 v) { std::memcpy(&p[size_t(at)], &v, 2); };
    std::vector<u8> p4 = blank(kVariants[2]);
    put16(p4, 64 + 116 + 2 * 6, 100);  // x of actor 6
    put16(p4, 64 + 70 + 2 * 6, -40);   // z
    p4[64 + 162 + 6] = 10;             // height
    p4[9] = 0x5A;                      // sender's status A
    nsyClearFirstPacket();
    nsyReceiveState4(3, p4.data(), int(p4.size()));
    MatchActor* m = mchActor(6);
    EXPECT_FLOAT_EQ(m->pos[0], 64.0f);   // 100 x 256 / 4 / 100
    EXPECT_FLOAT_EQ(m->pos[2], -25.6f);
    EXPECT_FLOAT_EQ(m->pos[1], -25.6f);  // -(10 x 256 / 100)
    EXPECT_EQ(nsyRemote()->statusA[3], 0x5A);

    std::vector<u8> p3 = blank(kVariants[1]);
    put16(p3, 92 + 70 + 2 * 6, 100);  // block B: x at +70
    put16(p3, 92 + 24 + 2 * 6, 50);   // z at +24
    p3[35 + 1] = 6;                   // user 1 controls actor 6
    put16(p3, 92 + 2 * 1, 0x7FFF);    // user 1's motion: outside the bank
    u32 before = nsyDropped();
    nsyClearFirstPacket();
    nsyReceiveState3(1, p3.data(), int(p3.size()));
    EXPECT_EQ(nsyDropped(), before + 1);
    put16(p3, 92 + 2 * 1, 0);
    p3[53] = 0x07;  // side 0's tactic bits: the low two
    nsyReceiveState3(1, p3.data(), int(p3.size()));
    EXPECT_EQ(nsyDropped(), before + 1);
    EXPECT_FLOAT_EQ(m->pos[0], 256.0f);
    EXPECT_FLOAT_EQ(m->pos[2], 128.0f);
    EXPECT_EQ(mchGetUserActor(1), 6);
}

TEST_F(Packets, SettingsAndThePeerByte) {
    std::vector<u8> s(kNsySettingsSize, 255);
    s[31 + 4] = 12;
    s[66] = 3, s[67] = 4, s[68] = 5, s[69] = 6;
    u32 before = nsyDropped();
    nsyReceiveSettings(1, s.data(), kNsySettingsSize - 1);
    nsyReceivePeerByte(2, s.data(), kNsyPeerByteSize - 1);
    EXPECT_EQ(nsyDropped(), before + 2);
    nsyReceiveSettings(1, s.data(), int(s.size()));
    EXPECT_EQ(mchGetUserActor(4), 12);
    EXPECT_EQ(nsyRemote()->sideByte[1][1], 4);
    EXPECT_EQ(nsyRemote()->sideByte[2][0], 5);
    s[0] = kNloPeerBytePacket, s[8] = 0x21;
    nloRouteTraffic(2, s.data(), kNsyPeerByteSize);
    EXPECT_EQ(nsyRemote()->statusB[2], 0x21);
    EXPECT_EQ(nsyDropped(), before + 2);
}

}  // namespace
