// The host's course of play in the state packet, and a follower's clock that
// is the host's.
#include "console/kernel.h"
#include "console/memory.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "net/match_sync.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_session.h"
#include "overlays/netlib/netlib_traffic.h"
#include "runtime/game_work.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Course : ::testing::Test {
    void SetUp() override {
        mem::init();
        mem::reset();
        kernel::boot();
        nsySetLogicRate(30);
        nloSetJitterIndex(0);
        nsyCourseClear();
        nsyReset(0);
    }
    void TearDown() override {
        nloSetMatchRole(0);
        nsyCourseClear();
        kernel::halt();
    }
    // A variant-1 packet with no ball data, its course bytes laid out by hand:
    // +64 u16 steps left, +66 phase | period << 3 | over << 6, +67 restart kind |
    // team << 3 | 0x80 (present).
    static std::vector<u8> packet(u32 sequence, u16 left, u8 b66, u8 b67) {
        std::vector<u8> p(kNsyState1Size, 0);
        p[0] = kNloStatePacket;
        std::memcpy(&p[4], &sequence, 4);
        for (int u = 0; u < 8; ++u) p[8 + u] = 255;
        p[71] = 255;
        p[72 + 25] = 255;
        p[72 + 30] = 255;
        std::memcpy(&p[64], &left, 2);
        p[66] = b66;
        p[67] = b67;
        return p;
    }
};

TEST_F(Course, TheFollowerTakesTheNewestWellFormedCourse) {
    struct Case {
        const char* what;
        u32 sequence;
        u16 left;
        u8 b66, b67;
        bool taken;
    } cases[] = {
        {"a throw-in for team 1 in the second half", 5, 700, 3 | 1 << 3, 1 | 1 << 3 | 0x80, true},
        {"late: an older packet", 4, 900, 4 | 1 << 3, 0x80, false},
        {"no course carried", 6, 0, 4, 0, false},
        {"phase 5", 7, 0, 5 | 1 << 3, 0x80, false},
        {"period 5", 8, 0, 4 | 5 << 3, 0x80, false},
        {"restart kind 5", 9, 0, 4 | 1 << 3, 5 | 0x80, false},
        {"the second half over", 10, 0, 4 | 1 << 3 | 0x40, 0x80, true},
    };
    NsyCourse want{};
    for (const Case& c : cases) {
        const std::vector<u8> p = packet(c.sequence, c.left, c.b66, c.b67);
        nsyReceiveState(1, p.data(), int(p.size()));
        if (c.taken) want = {true, c.sequence, u8(c.b66 & 7), u8((c.b66 >> 3) & 7), u8((c.b66 >> 6) & 1), u8(c.b67 & 7),
                             u8((c.b67 >> 3) & 1), c.left};
        const NsyCourse* got = nsyCourse();
        EXPECT_EQ(got->sequence, want.sequence) << c.what;
        EXPECT_EQ(got->phase, want.phase) << c.what;
        EXPECT_EQ(got->period, want.period) << c.what;
        EXPECT_EQ(got->periodOver, want.periodOver) << c.what;
        EXPECT_EQ(got->restartKind, want.restartKind) << c.what;
        EXPECT_EQ(got->restartTeam, want.restartTeam) << c.what;
        EXPECT_EQ(got->stepsLeft, want.stepsLeft) << c.what;
    }
}

// A follower's period clock shows the host's steps left and never runs the
// period out itself; the host's own clock does.
TEST_F(Course, OnlyTheHostsClockEndsAPeriod) {
    MatchRunState* r = mchRun();
    auto atZero = [&] {
        r->period = 1;
        r->periodStepsLeft = 1;
        r->addedSteps = 1;
        r->addedAnnounced = 1;
        r->countdownActive = 1;
        r->regularTimeOver = 0;
    };
    nloSetMatchRole(2);
    atZero();
    const std::vector<u8> behind = packet(1, 300, 4, 0x80);   // the host still in the first half
    nsyReceiveState(1, behind.data(), int(behind.size()));
    for (int s = 0; s < 5; ++s) mchPeriodClockStep();
    EXPECT_EQ(r->periodStepsLeft, 1u);
    EXPECT_EQ(r->countdownActive, 1);
    const std::vector<u8> host = packet(2, 0, 4 | 1 << 3, 0x80);
    nsyReceiveState(1, host.data(), int(host.size()));
    for (int s = 0; s < 5; ++s) mchPeriodClockStep();
    EXPECT_EQ(r->periodStepsLeft, 0u);
    EXPECT_EQ(r->regularTimeOver, 1);
    EXPECT_EQ(r->countdownActive, 1);   // added time is the host's to end
    EXPECT_GT(r->addedSteps, 0);

    nloSetMatchRole(1);
    atZero();
    for (int s = 0; s < 3; ++s) mchPeriodClockStep();
    EXPECT_EQ(r->periodStepsLeft, 0u);
    EXPECT_EQ(r->countdownActive, 0);
}

// A follower's break screens close on the host's course: the half-time one
// when the host's next period begins, the final one and the session's match
// on the host's end notice.
TEST_F(Course, TheFollowersBreakScreensAndMatchEndWaitForTheHost) {
    MatchRunState* r = mchRun();
    r->period = 0;
    nloSetMatchRole(1);
    nloMatchTrafficReset();
    EXPECT_EQ(nsyHoldsBreak(0), 0);   // the host's own screens are its own
    EXPECT_EQ(nsyHoldsBreak(1), 0);
    nloSetMatchRole(2);
    EXPECT_EQ(nsyHoldsBreak(0), 1);   // nothing heard of the host's course yet
    struct Step {
        u32 sequence;
        u8 b66;
        int holds;
    } steps[] = {
        {1, 4 | 0 << 3 | 0x40, 1},   // the host's first half over
        {2, 2 | 1 << 3, 0},          // its second half begins
        {1, 4 | 0 << 3 | 0x40, 0},   // a late packet takes nothing back
    };
    for (const Step& s : steps) {
        const std::vector<u8> p = packet(s.sequence, 0, s.b66, 0x80);
        nsyReceiveState(1, p.data(), int(p.size()));
        EXPECT_EQ(nsyHoldsBreak(0), s.holds) << s.sequence;
    }
    EXPECT_EQ(nsyHoldsBreak(1), 1);
    // The session's match, over here first, plays on until the notice.
    EXPECT_EQ(nloMatchHeldForEnd(), 0);
    r->matchOver = 1;
    EXPECT_EQ(nloMatchHeldForEnd(), 1);
    const u8 end[kNloEndPacketSize] = {kNloEndPacket, 0, 0, 0};
    nloRouteTraffic(1, end, sizeof end);
    EXPECT_EQ(nsyHoldsBreak(1), 0);
    EXPECT_EQ(nloMatchHeldForEnd(), 0);
    r->matchOver = 0;
    nloMatchTrafficReset();
}

}  // namespace
