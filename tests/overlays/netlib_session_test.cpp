// The network library's session half: requests done at its next tick, the
// lobby record, the status a match's end leaves, and the load point at which
// the consoles of a match wait for each other, each wait ending at a limit.
#include "overlays/netlib_rig.h"

#include "net/online.h"
#include "net/online_dialog.h"
#include "net/online_steps.h"
#include "overlays/netlib/netlib.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_session.h"
#include "overlays/netlib/netlib_traffic.h"
#include "overlays/netlib/netlib_result.h"
#include "runtime/sys_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

class NetlibSession : public ovlrig::NetlibRig {
protected:
    int ownState() { return nloMemberState(nloMemberLookup(nloMemberTable(), *static_cast<u16*>(nloMemberRecord()))); }
    int sentPhase(int peer, u8 phase) const {
        int n = 0;
        for (const auto& [k, p] : sent) n += k == peer && p.size() == 4 && p[0] == kNloLoadPointPacket && p[1] == phase;
        return n;
    }
    static void receive(int peer, std::vector<u8> p) { nloRouteTraffic(peer, p.data(), int(p.size())); }
    // As the session's steps: the preparation, the member reset that ends it,
    // then the match load's first tick.
    void prepare(int role) {
        nloSetMatchRole(role);
        nloMatchPrepare(0);
        EXPECT_EQ(nloMatchPrepareDone(), 0);
        nloSessionTick();
        EXPECT_EQ(nloMatchPrepareDone(), 1);
        nloMemberReset();
        EXPECT_EQ(ownState(), 0);
        nloMatchLoadTick();
    }
};

const std::vector<u8> kIn = {kNloLoadPointPacket, 1, 0, 0}, kGo = {kNloLoadPointPacket, 2, 0, 0};

TEST_F(NetlibSession, TheHostWaitsForItsPeersAndLetsThemGo) {
    reachable = 2;
    prepare(1);
    EXPECT_EQ(ownState(), 1);   // must wait
    EXPECT_EQ(nloMatchLoadReady(0), 0);
    EXPECT_EQ(sentPhase(1, 1) + sentPhase(2, 1), 2);   // every reachable peer is asked
    receive(1, kIn);
    receive(1, {kNloLoadPointPacket, 1, 0});   // short: taken, not counted
    EXPECT_EQ(nloMatchLoadReady(0), 0);
    EXPECT_EQ(sentPhase(1, 2), 0);
    receive(2, kIn);
    EXPECT_EQ(nloMatchLoadReady(0), 1);
    EXPECT_EQ(sentPhase(1, 2), 3);
    EXPECT_EQ(sentPhase(2, 2), 3);
    EXPECT_EQ(ownState(), 2);
    // A peer that lost every go asks again and is answered, in the match too.
    receive(2, kIn);
    EXPECT_EQ(sentPhase(2, 2), 4);
    nloPostEvent(1, 13, 1, 0, u32(-1), 0, 0, 0);   // the own member's match start
    nloSessionTick();
    EXPECT_EQ(ownState(), 3);
    nloMemberReset();
    EXPECT_EQ(ownState(), 0);
}

TEST_F(NetlibSession, AFollowerHoldsTheTrafficUntilTheHostsGo) {
    prepare(2);
    EXPECT_EQ(nloMatchLoadReady(0), 0);
    EXPECT_EQ(sentPhase(1, 1), 1);
    const u8 state[8] = {kNloStatePacket};
    EXPECT_EQ(nloLoadPointTake(1, state, sizeof state), 1);   // no match runs yet
    receive(2, kGo);   // only the host lets it go
    EXPECT_EQ(nloMatchLoadReady(0), 0);
    receive(1, kGo);
    EXPECT_EQ(nloMatchLoadReady(0), 1);
    EXPECT_EQ(nloLoadPointTake(1, state, sizeof state), 0);
    nloMatchLoadTick();   // once past, the load's ticks leave it
    EXPECT_EQ(ownState(), 2);
    // A console without peers never waits.
    nloMemberReset();
    nloSetMatchRole(0);
    nloMatchLoadTick();
    EXPECT_EQ(ownState(), 0);
    EXPECT_EQ(nloMatchLoadReady(0), 1);
}

TEST_F(NetlibSession, ALoadPointNeverMetEndsAtALimitWithCode8) {
    onlSessionBegin(0);
    onlGoStep(7);
    prepare(1);
    // The session's wait gives up after its frames even while no time passes.
    u32 frames = 0;
    bool over = false;
    while (!over && frames < 2 * kOnlWaitLimitFrames) over = onlWaitFor(nloMatchLoadReady(0) != 0), ++frames;
    EXPECT_EQ(frames, kOnlWaitLimitFrames);
    EXPECT_EQ(onlGetErrorCode(), kOnlWaitTimeoutCode);
    // The library's own limit is in time: past it the console loads alone.
    EXPECT_EQ(nloMatchLoadReady(0), 0);
    sceKernelDelayThread(16 * 1000 * 1000);
    EXPECT_EQ(nloMatchLoadReady(0), 1);
    EXPECT_EQ(nloLastErrorCode(), 8u);
    // Late peers are still let go.
    receive(1, kIn);
    EXPECT_EQ(sentPhase(1, 2), 1);
}

TEST_F(NetlibSession, RequestsAndTheLobbyAreDoneAtTheNextTick) {
    EXPECT_EQ(nloLobbyObject(), nullptr);
    EXPECT_EQ(nloLobbyNameBuffer(), nullptr);
    EXPECT_EQ(nloLobbyClosed(), 1);
    onlSessionBegin(0);
    onlPublishPlayerInfo();
    u8* lobby = static_cast<u8*>(nloLobbyObject());
    ASSERT_NE(lobby, nullptr);
    u32 owner = 0;
    std::memcpy(&owner, lobby + 0x234, 4);
    EXPECT_EQ(owner, 1u);   // no owner yet: the publish made this console one
    EXPECT_EQ(nloLobbyHasOwner(), 1);
    EXPECT_EQ(nloRequestIdle(), 0);   // the commits are in flight
    EXPECT_EQ(nloLobbyClosed(), 0);
    nloSessionTick();
    EXPECT_EQ(nloRequestIdle(), 1);
    EXPECT_EQ(nloLobbyClosed(), 1);
    nloLobbyRelease();
    EXPECT_EQ(nloLobbyObject(), lobby);
    nloSessionTick();
    EXPECT_EQ(nloLobbyObject(), nullptr);
    nloSessionCommand(7);
    EXPECT_EQ(nloRequestIdle(), 0);
}

// The result's background job: one still queued goes at its cancel; one
// running while the result request is under way ends at its next step once
// cancelled; outside a request it ends at once.
TEST_F(NetlibSession, TheResultJobRunsWhileTheRequestIsUnderWayAndEndsWhenCancelled) {
    jobResetForTest();
    u32 id = nloResultJobQueue();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(jobCount(), 1);
    nloResultJobCancel(id);
    EXPECT_EQ(jobCount(), 0);
    id = nloResultJobQueue();
    EXPECT_EQ(jobRun(), 3) << "no request under way: done at its first step";
    EXPECT_EQ(nloResultJob(), 0u);
    nloResultJobCancel(id);   // after its end: nothing left to do

    nloSetMatchRole(1);
    ASSERT_EQ(nloConnectPoll(0, 0, 0, 0), 1);   // the session opens
    nloResultBegin();
    ASSERT_EQ(nloResultPending(), 1);
    id = nloResultJobQueue();
    EXPECT_EQ(jobRun(), 2) << "the request is under way";
    EXPECT_EQ(jobRun(), 2);
    nloResultJobCancel(id);
    EXPECT_EQ(jobRun(), 3);
    EXPECT_EQ(jobCount(), 0);
    jobResetForTest();
}

// A library that stops ticking leaves its request in flight: the close step's
// wait on the lobby ends at the limit with code 8 and goes on.
TEST_F(NetlibSession, TheCloseStepsWaitOnAStalledLibraryEndsWithCode8) {
    onlSessionBegin(0);
    onlGoStep(11);
    nloSessionCommand(5);
    u32 frames = 0;
    while (onlGetStep(1) == 0 && frames < 2 * kOnlWaitLimitFrames) {
        onlBeginFrame();
        onlStepClose(onlSession());
        ++frames;
    }
    EXPECT_EQ(frames, kOnlWaitLimitFrames);
    EXPECT_EQ(onlGetStep(1), 1);
    EXPECT_EQ(onlGetErrorCode(), kOnlWaitTimeoutCode);
}

// The status the consoles agreed comes with the match's end and lasts until
// the next match has loaded; after the match it picks the session's road.
TEST_F(NetlibSession, TheAgreedStatusPicksTheRoadAfterTheMatch) {
    struct Case {
        s32 status, step;
    };
    for (Case c : {Case{2, 5}, Case{3, 5}, Case{4, 3}, Case{6, 3}, Case{7, 3}, Case{0, 10}}) {
        nloSessionSetNext(c.status);
        EXPECT_EQ(nloSessionReady(), 0) << c.status;   // the match still runs
        nloMatchEndView();
        EXPECT_EQ(nloSessionReady(), c.status);
        onlSessionBegin(0);
        onlGoStep(9);
        onlBeginFrame();
        onlSetStep(1, 5);
        onlBeginFrame();
        onlStepMatchEnd(onlSession());
        EXPECT_EQ(onlGetStep(0), c.step) << c.status;
        nloMatchLoadFinish();
        EXPECT_EQ(nloSessionReady(), 0);
    }
    // Status 1 keeps the match loaded: the session goes from the match's end
    // straight back to the set-up, formation screen first.
    nloSessionSetNext(1);
    nloMatchEndView();
    EXPECT_EQ(nloSessionReady(), 1);
    onlSessionBegin(0);
    onlGoStep(9);
    onlBeginFrame();
    onlSetStep(1, 1);
    onlBeginFrame();
    onlStepMatchEnd(onlSession());
    EXPECT_EQ(onlGetStep(0), 5);
    onlBeginFrame();
    onlStepSetup(onlSession());
    frames();
    EXPECT_EQ(onlGetStep(1), 2);   // the formation screen, then the enter overlay
    EXPECT_EQ(ovlGetAreaOverlay(ovlGetArea(27)), 27);
}

}  // namespace
