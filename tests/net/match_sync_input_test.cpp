// Match synchronisation: the users' input, the receivers' reports and the
// resynchronisation.
#include "console/ctrl.h"
#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "console/netadhoc/netadhoc.h"
#include "gfx3d/fade.h"
#include "match/match_actors.h"
#include "match/match_users.h"
#include "matchview/motion.h"
#include "net/match_sync.h"
#include "net/online.h"
#include "overlays/game/game.h"
#include "overlays/game/game_net_input.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_pause.h"
#include "overlays/netlib/netlib_traffic.h"
#include "runtime/game_work.h"
#include "screens/misc/pause_menu.h"
#include "screens/misc/result_menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct SyncInput : ::testing::Test {
    void SetUp() override {
        mem::init();
        mem::reset();
        kernel::boot();
        nsySetLogicRate(30);
        nloSetJitterIndex(0);
        nloSetMatchRole(0);
        nloMatchTrafficReset();
        gmoUserInputClear();
        gmoActorHoldClear();
        mchResetUsers();
        for (int u = 0; u < kMatchUsers; ++u) mchClearUserActor(u);
        // The receivers' counts and first-packet mark outlive a test: start each afresh.
        nsyClearFirstPacket();
        nsyReset(0);
    }
    void TearDown() override {
        nloSetMatchRole(0);
        nloMatchTrafficReset();
        kernel::halt();
    }
    static void user(int u, u8 pad, u8 actor) {
        mchUser(u)->userNo = pad;
        mchSetUserPad(u, pad);
        mchSetUserActor(u, actor);
    }
    static void clearPicture() {
        fadeRequest(1, 8);
        fadeResetRequest();  // out of the fade: the picture shows
    }
};

TEST_F(SyncInput, TheUsersRecordGivesItsActorsInput) {
    struct Case {
        const char* what;
        u8 userNo;
        u16 buttons;
        u8 stickX;
        u8 countByte, phase;
        u16 direction, gotButtons, dirBits;
        u8 state;
    } cases[] = {
        {"d-pad and buttons", 0, 0x4020, 128, 0, 0, 0x20, 0x4020, 0x20, 0},
        {"no d-pad: the stick", 0, 0x4000, 250, 0, 0, 0x20, 0x4000, 0x20, 0},
        {"count byte: no buttons", 0, 0x4010, 128, 1, 0, 0x10, 0, 0x10, 0},
        {"phase start-up", 0, 0x4010, 128, 0, 1, 0x10, 0x0010, 0, 0},
        {"no pad of its own", 8, 0x4010, 128, 0, 0, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        gmoUserInputClear();
        GmoNetInputWork* w = gmoNetInputWork();
        w->countByte = c.countByte;
        w->phaseStartup = c.phase;
        user(2, c.userNo, 9);
        gmoSetUserPad(2, c.buttons, c.stickX, 128);
        nsyBuildUserInput(mchActor(9), 2);
        const GmoActorInput* in = gmoActorInput(9);
        EXPECT_EQ(in->state, c.state) << c.what;
        EXPECT_EQ(in->pad, c.userNo) << c.what;
        EXPECT_EQ(in->direction, c.direction) << c.what;
        EXPECT_EQ(in->buttons, c.gotButtons) << c.what;
        EXPECT_EQ(w->directionBits, c.dirBits) << c.what;
        if (c.state == 0) {
            EXPECT_EQ(in->lean, s16(c.stickX - 128)) << c.what;
        }
    }
    // A locked-out user steers but presses nothing.
    gmoUserInputClear();
    user(2, 0, 9);
    gmoSetUserPad(2, 0x4040, 128, 128);
    gmoUserInput(2)->direction |= 0x100;
    nsyBuildUserInput(mchActor(9), 2);
    EXPECT_EQ(gmoActorInput(9)->direction, 0x40);
    EXPECT_EQ(gmoActorInput(9)->buttons, 0);
    // Users without a pad are counted during a phase start-up step.
    gmoNetInputWork()->phaseStartup = 1;
    user(3, 8, 10);
    nsyBuildUserInput(mchActor(10), 3);
    nsyBuildUserInput(mchActor(10), 3);
    EXPECT_EQ(gmoNetInputWork()->counter, 2);
}

// The host: a follower's relayed pad reaches the engine as the input of the
// touching actor, when that follower's user controls it.
TEST_F(SyncInput, TheHostTakesARelayedPadForTheTouchingActor) {
    nloSetMatchRole(1);
    user(0, 0, 3);
    user(1, 2, 14);  // peer 2's user
    mchRun()->touchActor = 14;
    u8 pad[kNloPadPacketSize] = {kNloPadPacket, 0, 0, 0, 0x40, 0x20, 200, 20};
    nloRouteTraffic(2, pad, sizeof pad);
    EXPECT_EQ(nloHostApplyPads(0x0010, 128, 128), 2);
    ASSERT_NE(nloCurrentInput(), nullptr);
    EXPECT_EQ(nloCurrentInput()->user, 1);
    EXPECT_EQ(gmoUserInput(1)->buttons, 0x2040);
    EXPECT_EQ(gmoUserInput(0)->buttons, 0x0010);
    nsyUserControlStep();
    EXPECT_EQ(gmoActorInput(14)->buttons, 0x2040);
    EXPECT_EQ(gmoActorInput(14)->direction, 0x40);
    EXPECT_EQ(gmoActorInput(14)->pad, 2);
    // The next frame without a new pad has no current input; a pad for a user
    // away from the ball changes nothing.
    EXPECT_EQ(nloHostApplyPads(0, 128, 128), 2);
    EXPECT_EQ(nloCurrentInput(), nullptr);
    mchRun()->touchActor = 5;
    pad[4] = 0x80;
    nloRouteTraffic(2, pad, sizeof pad);
    nloHostApplyPads(0, 128, 128);
    nsyUserControlStep();
    EXPECT_EQ(gmoActorInput(5)->state, 2);  // untouched
    EXPECT_EQ(gmoActorInput(14)->direction, 0x40);
    // A peer that never relayed gives its users nothing.
    user(4, 3, 20);
    EXPECT_EQ(nloHostApplyPads(0, 128, 128), 2);
}

TEST_F(SyncInput, ARestartTakerTakesTheTouchOver) {
    nloSetMatchRole(1);
    nloSyncFlags()->status |= 8;
    gmoNetInputWork()->controlFlag = 1;
    MatchRunState* run = mchRun();
    run->playStateByte = 4;
    run->touchActor = 4;
    run->workByteA = 8;
    mchActor(8)->actionState = 48;
    mchActor(8)->actionCounter = 1;
    nsySetPendingActor(6);
    nsyUserControlStep();
    EXPECT_EQ(run->touchActor, 4);  // not yet in its taking state
    mchActor(8)->actionCounter = 2;
    nsyUserControlStep();
    EXPECT_EQ(run->touchActor, 8);
    EXPECT_EQ(run->markedActor, 8);
    EXPECT_EQ(nsyPendingActor(), 0);
}

TEST_F(SyncInput, TheUsersActorsAreHeldUnlessPausedOrHeld) {
    user(0, 0, 3);
    user(1, 1, 0);    // no actor
    user(2, 2, 22);
    user(3, 3, 255);
    nsyUserActorsHold();
    EXPECT_EQ(gmoActorHold(3), -600);
    EXPECT_EQ(gmoActorHold(22), -600);
    EXPECT_EQ(gmoActorHold(0), 0);
    for (int which : {0, 1}) {
        gmoActorHoldClear();
        (which ? nloSyncFlags()->pause : nloSyncFlags()->hold) = 1;
        nsyUserActorsHold();
        EXPECT_EQ(gmoActorHold(3), 0) << which;
        nloSyncFlags()->pause = nloSyncFlags()->hold = 0;
    }
}

std::vector<u8> variant2() {
    std::vector<u8> p(kNsyState2Size, 0);
    for (int u = 0; u < 8; ++u) p[size_t(17 + u)] = 255;
    p[28 + 25] = 255;  // no ball data
    p[28 + 30] = 255;
    return p;
}

// The first packet under the fade is reported once; event 9 when asked and the
// session is not yet settled.
TEST_F(SyncInput, TheReceiversReportTheFirstPacketAndEventNine) {
    std::vector<u8> p = variant2();
    nsyClearFirstPacket();
    clearPicture();
    nsyReceiveState2(1, p.data(), int(p.size()));
    EXPECT_EQ(nloSyncFlags()->eventsPosted, 0u);  // the picture shows: not a first packet
    fadeRequest(0, 8);                            // covered again
    nsyReceiveState2(1, p.data(), int(p.size()));
    nsyReceiveState2(1, p.data(), int(p.size()));
    EXPECT_EQ(nloSyncFlags()->eventsPosted, 1u);
    EXPECT_EQ(nloSyncFlags()->lastEvent, 14);
    struct Case {
        u8 status;
        bool event;
    } cases[] = {{0, true}, {2, true}, {8, false}, {1, false}};
    p[2] = 8;
    for (const Case& c : cases) {
        nloSyncFlags()->status = c.status;
        const u32 before = nloSyncFlags()->eventsPosted;
        nsyReceiveState2(1, p.data(), int(p.size()));
        EXPECT_EQ(nloSyncFlags()->eventsPosted - before, c.event ? 1u : 0u) << int(c.status);
        if (c.event) {
            EXPECT_EQ(nloSyncFlags()->lastEvent, 9);
        }
    }
}

// A second match in one run reports and snaps its own first packet: the
// match traffic's begin clears the mark the first match left.
TEST_F(SyncInput, EachMatchsTrafficReportsItsFirstPacket) {
    std::vector<u8> p = variant2();
    netadhoc::configure(1);
    ASSERT_EQ(sceNetAdhocInit(), 0);
    for (int match = 0; match < 2; ++match) {
        ASSERT_GT(nloMatchTrafficBegin(2, nullptr, 0, u16(21000 + ::getpid() % 2000)), 0) << match;
        // The last match's arrivals go: its later states are no reason to drop this one's.
        EXPECT_EQ(nsyArrival()->count, 0) << match;
        EXPECT_EQ(nsyFramesSincePacket(), 3 * nsyInterval()) << match;
        const u32 sequence = match ? 1 : 50;
        std::memcpy(&p[4], &sequence, 4);
        fadeRequest(0, 8);   // the match loads under the fade
        const u32 dropped = nsyDropped();
        nsyReceiveState2(1, p.data(), int(p.size()));
        EXPECT_EQ(nsyDropped(), dropped) << match;
        EXPECT_EQ(nsyArrival()->count, 1) << match;
        EXPECT_EQ(nloSyncFlags()->eventsPosted, 1u) << match;
        EXPECT_EQ(nloSyncFlags()->lastEvent, 14) << match;
        nloMatchTrafficEnd();
    }
    sceNetAdhocTerm();
    netadhoc::reset();
}

// A pause asked on one console pauses the match on every console; only the
// one that paused resumes it, and the host tells every guest.
TEST_F(SyncInput, APauseOnOneConsolePausesThemAll) {
    std::vector<std::pair<int, std::vector<u8>>> sent;
    nloSetSendHook([&](int peer, const u8* d, int size) {
        sent.push_back({peer, std::vector<u8>(d, d + size)});
        return 0;
    });
    MatchRunState* r = mchRun();
    auto ready = [&] {
        r->pauseAllowed = 1;
        r->pauseState = 0;
        resultPhase() = 0;
        fadeOverlay().state = 2;   // the picture clear
    };
    auto peersTold = [&](u8 paused) {
        std::vector<int> peers;
        for (const auto& [peer, d] : sent)
            if (d == std::vector<u8>{kNloPausePacket, paused, 0, 0}) peers.push_back(peer);
        sent.clear();
        return peers;
    };
    const u8 pause[kNloPausePacketSize] = {kNloPausePacket, 1, 0, 0}, resume[kNloPausePacketSize] = {kNloPausePacket, 0, 0, 0};

    // The host, paused by guest 2: every guest hears it, thrice each.
    const std::vector<int> everyGuest = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    nloSetMatchRole(1);
    nloPauseClear();
    ready();
    nloRouteTraffic(2, pause, sizeof pause);
    EXPECT_EQ(nloPausedBy(), 2);
    EXPECT_EQ(r->pauseState, 2);   // frozen with no pause page of its own
    EXPECT_EQ(nloSyncFlags()->pause, 1);
    EXPECT_EQ(peersTold(1), everyGuest);
    nloRouteTraffic(2, pause, sizeof pause);   // a copy
    nloPauseFrame(0), nloPauseFrame(PSP_CTRL_START);   // not the host's pause to end
    nloRouteTraffic(3, resume, sizeof resume);         // nor guest 3's
    EXPECT_EQ(nloPausedBy(), 2);
    EXPECT_TRUE(peersTold(1).empty());
    EXPECT_TRUE(peersTold(0).empty());
    nloRouteTraffic(2, resume, sizeof resume);
    EXPECT_EQ(nloPausedBy(), -1);
    EXPECT_EQ(r->pauseState, 0);
    EXPECT_EQ(nloSyncFlags()->pause, 0);
    EXPECT_EQ(peersTold(0), everyGuest);

    // Online, a guest's own START: the press that pauses does not also resume.
    // A guest tells the host alone.
    const std::vector<int> theHost = {1, 1, 1};
    nloSetMatchRole(2);
    onlSetOnline(1);
    ready();
    nloPauseFrame(PSP_CTRL_START);
    nloPauseRequest(0);
    EXPECT_EQ(nloPausedBy(), 0);
    EXPECT_EQ(peersTold(1), theHost);
    nloPauseFrame(PSP_CTRL_START);
    EXPECT_EQ(nloPausedBy(), 0);
    nloPauseFrame(0);
    nloPauseFrame(PSP_CTRL_START);
    EXPECT_EQ(nloPausedBy(), -1);
    EXPECT_EQ(r->pauseState, 0);
    EXPECT_EQ(peersTold(0), theHost);
    onlSetOnline(0);

    // A wireless match's own pause page is told when it opens and when it plays on.
    r->pauseState = 1;
    nloPauseFrame(0);
    EXPECT_EQ(nloPausedBy(), 0);
    EXPECT_EQ(peersTold(1), theHost);
    nloPauseFrame(PSP_CTRL_START);   // the page has the pad
    EXPECT_EQ(nloPausedBy(), 0);
    r->pauseState = 0;
    nloPauseFrame(0);
    EXPECT_EQ(nloPausedBy(), -1);
    EXPECT_EQ(peersTold(0), theHost);

    // A break screen's freeze is no pause to take over; malformed words are dropped.
    r->pauseState = 1;
    r->resultActive = 1;
    nloRouteTraffic(1, pause, sizeof pause);
    nloPauseFrame(0);
    EXPECT_EQ(nloPausedBy(), -1);
    r->resultActive = 0;
    ready();
    struct Bad {
        std::vector<u8> packet;
    } bad[] = {{{kNloPausePacket, 1, 0}}, {{kNloPausePacket, 1, 0, 0, 0}}, {{kNloPausePacket, 2, 0, 0}}};
    for (const Bad& b : bad) {
        EXPECT_EQ(nloPauseTake(1, b.packet.data(), int(b.packet.size())), 0) << b.packet.size();
        nloRouteTraffic(1, b.packet.data(), int(b.packet.size()));
        EXPECT_EQ(nloPausedBy(), -1);
        EXPECT_EQ(r->pauseState, 0);
    }
    nloSetSendHook(nullptr);
    PausePadUnlock();
}

// The pause holds while any console holds it: each resume releases only its
// own hold, and every console plays on together on the host's word.
TEST_F(SyncInput, ThePauseHoldsWhileAnyConsoleHoldsIt) {
    using Told = std::vector<std::pair<int, u8>>;   // peer and word, one entry per copy
    Told told;
    nloSetSendHook([&](int peer, const u8* d, int size) {
        if (size == kNloPausePacketSize && d[0] == kNloPausePacket) told.push_back({peer, d[1]});
        return 0;
    });
    logCapture(true);
    MatchRunState* r = mchRun();
    auto word = [](int peer, u8 w) {
        const u8 p[kNloPausePacketSize] = {kNloPausePacket, w, 0, 0};
        nloRouteTraffic(peer, p, sizeof p);
    };
    auto page = [&](s8 state) {   // this console's own pause page opens (1) or plays on (0)
        r->pauseState = state;
        nloPauseFrame(0);
    };
    auto thrice = [](std::initializer_list<int> peers, u8 w) {
        Told t;
        for (int p : peers)
            for (int n = 0; n < 3; ++n) t.push_back({p, w});
        return t;
    };
    struct Step {
        const char* what;
        int role;
        std::function<void()> act;
        u8 holders;
        s8 pauseState;
        Told told;
        const char* line;
    };
    const std::vector<Step> steps = {
        {"guest 2 pauses the host", 1, [&] { word(2, 1); }, 0x04, 2, thrice({1, 2, 3, 4}, 1), "net: paused by peer 2"},
        {"guest 3's pause crossed it", 1, [&] { word(3, 1); }, 0x0C, 2, thrice({3}, 1), "net: paused by peer 3"},
        {"a copy", 1, [&] { word(3, 1); }, 0x0C, 2, {}, nullptr},
        {"guest 2 resumes: 3 still holds", 1, [&] { word(2, 0); }, 0x08, 2, {},
         "net: peer 2 released the pause, still held by peer 3"},
        {"the host's own pause waits", 1, [&] { nloPauseRequest(0); }, 0x08, 2, {}, nullptr},
        {"guest 3 resumes: every guest plays on", 1, [&] { word(3, 0); }, 0, 0, thrice({1, 2, 3, 4}, 0), "net: resumed"},
        {"a guest that missed the word asks again", 1, [&] { word(4, 0); }, 0, 0, {{4, 0}}, nullptr},
        {"the host's page and guest 2 at once", 1, [&] { page(1), word(2, 1); }, 0x05, 1,
         [&] { Told t = thrice({1, 2, 3, 4}, 1), t2 = thrice({2}, 1); t.insert(t.end(), t2.begin(), t2.end()); return t; }(),
         "net: paused by this console (its pause page)"},
        {"the host plays on: frozen for guest 2", 1, [&] { page(0); }, 0x04, 2, {},
         "net: pause released here, still held by peer 2"},
        {"guest 2 resumes", 1, [&] { word(2, 0); }, 0, 0, thrice({1, 2, 3, 4}, 0), "net: resumed"},
        {"a guest's page", 2, [&] { page(1); }, 0x01, 1, thrice({1}, 1), "net: paused by this console"},
        {"the host's word crossed it", 2, [&] { word(1, 1); }, 0x03, 1, {}, nullptr},
        {"the guest plays on: it waits", 2, [&] { page(0); }, 0x02, 2, thrice({1}, 0),
         "net: pause released here, waiting for the host's word"},
        {"a second on it asks again", 2, [&] { for (int f = 0; f < 30; ++f) nloPauseFrame(0); }, 0x02, 2, {{1, 0}}, nullptr},
        {"the host's resume", 2, [&] { word(1, 0); }, 0, 0, {}, "net: resumed"},
        {"a peer's pause on a guest", 2, [&] { word(1, 1); }, 0x02, 2, {}, "net: paused by peer 1"},
        {"frozen, it asks too", 2, [&] { for (int f = 0; f < 30; ++f) nloPauseFrame(0); }, 0x02, 2, {{1, 0}}, nullptr},
        {"its resume", 2, [&] { word(1, 0); }, 0, 0, {}, "net: resumed"},
    };
    int role = -1;
    for (const Step& st : steps) {
        if (st.role != role) {
            nloSetMatchRole(role = st.role);
            nloPauseClear();
            r->pauseAllowed = 1;
            r->pauseState = 0;
            r->resultActive = 0;
        }
        told.clear();
        logClearCaptured();
        st.act();
        EXPECT_EQ(nloPauseHolders(), st.holders) << st.what;
        EXPECT_EQ(r->pauseState, st.pauseState) << st.what;
        EXPECT_EQ(nloSyncFlags()->pause, st.holders ? 1 : 0) << st.what;
        EXPECT_EQ(told, st.told) << st.what;
        if (st.line) {
            bool seen = false;
            for (const std::string& l : logCaptured()) seen = seen || l.find(st.line) != std::string::npos;
            EXPECT_TRUE(seen) << st.what << ": " << st.line;
        }
    }
    logCapture(false);
    logClearCaptured();
    nloSetSendHook(nullptr);
    PausePadUnlock();
}

// Variants 2 and 3 aim the ball at the goal of the touching actor's side at a
// restart; else it takes the packet's direction. Under the fade it is left.
TEST_F(SyncInput, TheBallDirectionOfARestartPointsAtTheGoal) {
    BallState* ball = balGet();
    ball->x = 1000, ball->z = 2000;
    auto put16 = [](std::vector<u8>& p, int at, u16 v) { std::memcpy(&p[size_t(at)], &v, 2); };
    struct Case {
        u8 play;
        s16 side;
        u16 want;
    } cases[] = {
        {2, 1, gmoAngleToPoint(ball, 13465, 0)},
        {4, -1, gmoAngleToPoint(ball, -13465, 0)},
        {3, 1, gmoAngleToPoint(ball, 11417, 0)},
        {1, 1, 0x1234},
    };
    clearPicture();
    mchRun()->touchActor = 9;
    for (const Case& c : cases) {
        std::vector<u8> p = variant2();
        put16(p, 8, 0x1234);
        put16(p, 12, u16(c.side));
        mchRun()->playStateByte = c.play;
        nsyReceiveState2(1, p.data(), int(p.size()));
        EXPECT_EQ(ball->dir, c.want) << int(c.play);
        EXPECT_EQ(nloSyncFlags()->ballDir, c.want) << int(c.play);
        EXPECT_EQ(mchActor(9)->kickDir, c.want) << int(c.play);  // the touching actor sent it that way
    }
    fadeRequest(0, 8);
    ball->dir = 7;
    std::vector<u8> p = variant2();
    nsyReceiveState2(1, p.data(), int(p.size()));
    EXPECT_EQ(ball->dir, 7);
}

TEST_F(SyncInput, ArrivalsCountTheIntervalAndTheSequence) {
    std::vector<u8> p = variant2();
    clearPicture();
    const int gaps[] = {0, 3, 5, 3};
    for (u32 n = 0; n < 4; ++n) {
        for (int f = 0; f < gaps[n]; ++f) nsyFrame();
        u32 seq = 10 + 2 * n;
        std::memcpy(&p[4], &seq, 4);
        nsyReceiveState2(1, p.data(), int(p.size()));
    }
    const NsyArrival* a = nsyArrival();
    EXPECT_EQ(a->count, 4);
    EXPECT_EQ(a->onSchedule, 2);  // T = 3
    EXPECT_EQ(a->deviation, 0);
    EXPECT_EQ(a->sequence, 16u);
    EXPECT_EQ(a->sequenceDelta, 2);
    nloSetTimeScale(0, 0.5f);
    EXPECT_FLOAT_EQ(nsyReset(0), 2.0f);  // f0 = 1 / r0
    EXPECT_EQ(nsyArrival()->count, 0);
    nloSetTimeScale(0, 1);
}

// Drift: how far the shown actors stand from the received ones.
TEST_F(SyncInput, DriftStatisticsCountActorsPastTheLimit) {
    std::vector<u8> p = variant2();
    clearPicture();
    for (u32 i = 0; i < 23; ++i) mchActor(i)->pos[0] = mchActor(i)->pos[2] = 0;
    auto put16 = [&](int at, s16 v) { std::memcpy(&p[size_t(at)], &v, 2); };
    put16(60 + 116 + 2 * 4, 20);   // x 51.2: past 25.6
    put16(60 + 70 + 2 * 9, -12);   // z -30.72
    put16(60 + 116 + 2 * 11, 5);   // 12.8: within
    nsyReceiveState2(1, p.data(), int(p.size()));
    EXPECT_FLOAT_EQ(nsyDriftOf(4)[0], 51.2f);
    EXPECT_EQ(nsyDriftStats()->over, 2);
    const f32 sum = 51.2f * 51.2f + 30.72f * 30.72f + 12.8f * 12.8f;
    EXPECT_NEAR(nsyDriftStats()->mean, s32(sum / 23), 1);
}

// Resynchronising: with the flag the actors jump to what was received, without
// it what is shown is taken as received; prediction runs one more frame.
TEST_F(SyncInput, ResetPlacesOrKeepsTheActors) {
    std::vector<u8> p = variant2();
    clearPicture();
    mchActor(6)->pos[0] = 0;
    s16 x = 100;
    std::memcpy(&p[60 + 116 + 12], &x, 2);
    nsyReceiveState2(1, p.data(), int(p.size()));
    EXPECT_FLOAT_EQ(mchActor(6)->pos[0], 0);  // blended, not snapped
    nsyReset(1);
    EXPECT_FLOAT_EQ(mchActor(6)->pos[0], 256.0f);
    EXPECT_EQ(nsyFramesSincePacket(), 9);
    nsyFrame();
    nsyFrame();
    EXPECT_EQ(nsyFramesSincePacket(), 10);  // then it waits for a packet
    mchActor(6)->pos[0] = 40;
    nsyReset(0);
    EXPECT_FLOAT_EQ(nsyTrack(6)->received[0], 40.0f);
    EXPECT_FLOAT_EQ(nsyDriftOf(6)[0], 0.0f);
}

TEST_F(SyncInput, APauseHoldsThePrediction) {
    std::vector<u8> p = variant2();
    nsyReceiveState2(1, p.data(), int(p.size()));
    nloSyncFlags()->pause = 1;
    nsyFrame();
    EXPECT_EQ(nsyFramesSincePacket(), 0);
    nloSyncFlags()->pause = 0;
    nsyFrame();
    EXPECT_EQ(nsyFramesSincePacket(), 1);
}

// A dribbler's ball stays at its distance from it, along the ball's direction.
TEST_F(SyncInput, ADribblersBallFollowsItsDirection) {
    std::vector<u8> p = variant2();
    p[16] = 7;  // marked actor
    nsyReceiveState2(1, p.data(), int(p.size()));
    for (u32 i = 0; i < 23; ++i) mchActor(i)->pos[0] = mchActor(i)->pos[2] = 0;
    MatchActor* m = mchActor(7);
    m->actionState = 4;
    nsyReset(0);  // the tracks hold the actors where they stand
    BallState* ball = balGet();
    ball->x = 30, ball->z = 40;
    ball->dir = 0;  // along +x
    mchRun()->ballHolder = 0;
    nsyFrame();
    EXPECT_NEAR(ball->x, 50.0f, 0.05f);
    EXPECT_NEAR(ball->z, 0.0f, 0.05f);
}

}  // namespace

namespace {

// A motion in the bank with the kind in bits 1-7 of header byte 13.
void defineMotion(MotionHeader* h, u32 motion, s32 length, u8 kind) {
    u8* b = reinterpret_cast<u8*>(h);
    std::memset(b, 0, sizeof(MotionHeader));
    b[13] = u8(kind << 1);
    u8* bank = reinterpret_cast<u8*>(motBank());
    const u32 addr = u32(reinterpret_cast<uintptr_t>(b));
    std::memcpy(bank + 6028 + 4 * motion, &addr, 4);
    std::memcpy(bank + 12248 + 4 * motion, &length, 4);
}

TEST_F(SyncInput, AReceivedMotionStartsDirectlyOrBlends) {
    motBankClear();
    motSetFrameFactor(1.0f);
    auto* h = static_cast<MotionHeader*>(mem::staticAlloc(sizeof(MotionHeader) * 2));
    defineMotion(&h[0], 30, 60, 4);
    defineMotion(&h[1], 31, 60, 21);
    MatchActor* m = mchActor(5);
    MotionController* c = m->controller.get();
    nsyApplyActorMotion2(5, 30, 1, 17);
    EXPECT_EQ(c->motion, 30);
    EXPECT_FLOAT_EQ(c->frame, 17.0f);
    struct Case {
        u16 motion;
        u8 action;
        bool blends;
    } cases[] = {{31, 149, false}, {31, 3, true}};
    for (const Case& k : cases) {
        nsyApplyActorMotion2(5, 30, 1, 0);
        c->blendFrames = 0;
        m->actionState = k.action;
        nsyApplyActorMotion2(5, k.motion, 0, 8);
        EXPECT_EQ(c->motion, k.motion);
        EXPECT_EQ(c->blendFrames != 0, k.blends) << int(k.action);
    }
    nsyApplyActorMotion2(5, 0x7FFF, 1, 0);  // outside the bank: ignored
    EXPECT_EQ(c->motion, 31);
    // The sender's flag bit goes to the controller; the variant leaves it alone.
    nsyApplyActorMotion(5, 30, 1, 0, 0);
    EXPECT_EQ(c->netFlag, 1);
    nsyApplyActorMotion2(5, 31, 0, 0);
    EXPECT_EQ(c->netFlag, 1);
    nsyApplyActorMotion(5, 30, 0, 0, 0);
    EXPECT_EQ(c->netFlag, 0);
}

// Heights: an actor on the ground in two packets has no vertical speed left,
// and one falling from high up lands on the ground, not past it.
TEST_F(SyncInput, AFallingActorLandsOnTheGround) {
    ASSERT_EQ(nsyInterval(), 3);
    struct Case {
        f32 before, received, vertSpeed, shown;
        f32 wantSpeed, wantEnd;
    } cases[] = {
        {0, 0, -3, -30, 0, -16.5f},      // both on the ground: speed cleared, no landing
        {-10, 0, -3, -30, -3, 0},        // falling from high up: lands
        {-10, 0, -3, -20, -3, -29},      // not yet high: runs on by its speed
        {-10, 0, 2, -30, 2, -10.5f},     // rising: no landing
        {-10, -40, -3, -30, -3, -46.8516f},
    };
    MatchActor* m = mchActor(4);
    NetActorTrack* tr = nsyTrack(4);
    for (const Case& c : cases) {
        tr->received[1] = c.before;
        m->vertSpeed = c.vertSpeed;
        m->speedX = m->speedZ = 0;
        m->pos[0] = m->pos[2] = 0;
        m->pos[1] = c.shown;
        const f32 received[3] = {0, c.received, 0};
        nsyActorTarget(tr, m, received);
        EXPECT_FLOAT_EQ(m->vertSpeed, c.wantSpeed) << c.before << " " << c.shown;
        EXPECT_NEAR(tr->end[1], c.wantEnd, 1e-3f) << c.before << " " << c.shown;
        EXPECT_FLOAT_EQ(tr->shown[1], c.shown);
        EXPECT_FLOAT_EQ(tr->received[1], c.received);
    }
}

}  // namespace

namespace {

// A playing motion's frame is pulled toward where the sender is by now: the
// received frame plus the time since its packet by the library's clock, at
// most one interval, plus one interval more.
TEST_F(SyncInput, FrameSyncCountsTheLibrarysTimeSinceThePacket) {
    ASSERT_EQ(nsyInterval(), 3);
    motBankClear();
    motSetFrameFactor(1.0f);
    auto* h = static_cast<MotionHeader*>(mem::staticAlloc(sizeof(MotionHeader)));
    defineMotion(h, 30, 60, 4);
    MotionController* c = mchActor(5)->controller.get();
    auto syncAfter = [&](u32 ms) {
        if (ms) sceKernelDelayThread(ms * 1000);
        motSet(c, 30, 10);
        nsyTrack(5)->lastSyncFrame = 20;
        nsyReset(0);  // three intervals since the packet: the curve has run its course
        nsyMotionFrameSync(5, 20);
        return c->frame;
    };
    EXPECT_FLOAT_EQ(syncAfter(0), 23.0f);  // no packet yet
    std::vector<u8> p(kNsyState1Size, 0);
    p[0] = kNloStatePacket;
    for (int u = 0; u < 8; ++u) p[size_t(8 + u)] = 255;
    p[71] = p[72 + 25] = p[72 + 30] = 255;
    nloRouteTraffic(1, p.data(), int(p.size()));
    EXPECT_NEAR(syncAfter(50), 24.5f, 0.1f);  // 50 ms: a frame and a half at 30 a second
    EXPECT_FLOAT_EQ(syncAfter(1000), 26.0f);   // held at one interval
}

}  // namespace
