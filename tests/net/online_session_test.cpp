// The online session's step machine, hooks, play kind and versus exchange.
#include "overlays/netlib_rig.h"

#include "console/display.h"
#include "console/log.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_msg.h"
#include "net/online.h"
#include "net/online_dialog.h"
#include "net/online_steps.h"
#include "net/online_versus.h"
#include "overlays/netlib/netlib.h"
#include "overlays/netlib/netlib_lobby.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_result.h"
#include "overlays/netlib/netlib_session.h"
#include "overlays/netlib/netlib_setup_view.h"
#include "overlays/netlib/netlib_traffic.h"
#include "overlays/netlib/netlib_wait.h"
#include "runtime/game_work.h"
#include "overlays/select/select_menu_state.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "screens/setup/menu_state.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct OnlineTest : ::testing::Test {
    void SetUp() override { rig::bootConsole(0x09000000, 0x09800000); }
    void TearDown() override {
        onlSetOnline(0);
        onlVersusListsFree();
        rig::haltConsole();
    }
};

s32 hookA() { return 1; }
s32 hookB() { return 2; }

TEST_F(OnlineTest, AStepChangeFreezesEveryGuardedAdvanceUntilTheNextFrame) {
    onlSessionBegin(0);
    EXPECT_EQ(onlIsOnline(), 1);
    onlBeginFrame();
    onlSetStep(1, 2);
    onlSetStep(2, 7);   // level 1 moved this frame
    EXPECT_EQ(onlGetStep(1), 2);
    EXPECT_EQ(onlGetStep(2), 0);
    onlSetStep(0, 4);   // always taken, deeper levels cleared, handler reloaded
    EXPECT_EQ(onlGetStep(0), 4);
    EXPECT_EQ(onlGetStep(1), 0);
    EXPECT_EQ(onlSession()->stepHandler, onlTableEntry(0, 4));
    onlAdvance(1);
    EXPECT_EQ(onlGetStep(1), 0);
    onlBeginFrame();
    onlAdvance(1);
    onlAdvance(2, 5);
    EXPECT_EQ(onlGetStep(1), 1);
    EXPECT_EQ(onlGetStep(2), 0);   // level 1 moved in this frame
    onlBeginFrame();
    onlAdvance(2, 5);
    EXPECT_EQ(onlGetStep(2), 5);
}

TEST_F(OnlineTest, TheKindChoosesTheTableThatDiffersInTheFirstSteps) {
    for (s32 step : {0, 2, 3}) EXPECT_NE(onlTableEntry(2, step), onlTableEntry(0, step)) << step;
    for (s32 step : {1, 4, 5, 6, 7, 8, 9, 10, 11}) EXPECT_EQ(onlTableEntry(2, step), onlTableEntry(1, step)) << step;
    EXPECT_EQ(onlTableEntry(2, 12), nullptr);
    onlSessionBegin(2);
    onlGoStep(99);   // the session never goes past the close
    EXPECT_EQ(onlGetStep(0), 11);
    EXPECT_EQ(onlSession()->lateHook, onlHookNone);
    onlGoStep(7);
    EXPECT_NE(onlSession()->lateHook, onlHookNone);
}

TEST_F(OnlineTest, TheFirstHookOwnerKeepsItsHookAcrossStepChanges) {
    onlSessionBegin(0);
    EXPECT_EQ(onlInstallHook(5, hookA), 0);
    EXPECT_EQ(onlInstallHook(6, hookB), -1);
    onlGoStep(3);
    EXPECT_EQ(onlSession()->earlyHook, hookA);
    EXPECT_EQ(onlReleaseHook(6), -1);
    EXPECT_EQ(onlReleaseHook(5), 0);
    EXPECT_EQ(onlSession()->earlyHook, onlEarlyHookNone);
    onlInstallHook(6, hookB);
    onlGoStep(4);
    EXPECT_EQ(onlSession()->earlyHook, hookB);
}

TEST_F(OnlineTest, ThePlayKindFollowsTheMenuScreenAndTheOptions) {
    struct Case {
        s32 flow, screen, state, variant, option1, option2;
        int kind;
    };
    const Case cases[] = {
        {13, 6, 0, 0, 0, 0, -1}, {13, 3, 2, 0, 1, 1, -1},                              // flow mode 13 never
        {FLOW_MAIN_MENU, 6, 0, 0, 0, 0, 2}, {FLOW_MAIN_MENU, 6, 0, 1, 0, 0, 3},
        {FLOW_MAIN_MENU, 6, 0, 7, 0, 0, -1}, {FLOW_MAIN_MENU, 6, 1, 0, 0, 0, 4},
        {FLOW_MAIN_MENU, 6, 2, 0, 0, 0, 5}, {FLOW_MAIN_MENU, 6, 9, 0, 0, 0, -1},
        {FLOW_ONLINE_A, 6, -1, 0, 0, 1, 2}, {FLOW_ONLINE_A, 6, -1, 0, 0, 0, 0},
        {FLOW_ONLINE_A, 6, -1, 0, 1, 1, 3}, {FLOW_ONLINE_A, 6, -1, 0, 1, 0, 4},
        {FLOW_MAIN_MENU, 0, 3, 0, 0, 0, 0}, {FLOW_MAIN_MENU, 3, 2, 0, 0, 0, 1},
        {FLOW_MAIN_MENU, 12, 2, 0, 0, 0, 0}, {FLOW_MAIN_MENU, 12, 3, 0, 0, 0, -1},
        {FLOW_MAIN_MENU, 5, 2, 0, 0, 0, -1},
    };
    onlSessionBegin(0);
    for (const Case& c : cases) {
        flowSetMode(0, c.flow);
        mstSetMenuScreen(c.screen);
        sloSetMenuState(c.state, c.variant);
        onlSetMatchOption1(c.option1);
        onlSetMatchOption2(c.option2);
        EXPECT_EQ(onlGetPlayKind(), c.kind) << c.flow << " " << c.screen << " " << c.state;
    }
    mstSetMenuScreen(0);
    sloSetMenuState(-1, 0);
}

TEST_F(OnlineTest, TheErrorLineCarriesTheCodeAndTheCodeChoosesTheMessage) {
    char line[160];
    onlFormatErrorLine(kOnlMsgLinkLost, 0x80410d0c, line, sizeof line);
    EXPECT_NE(std::string(line).find("0x80410d0c"), std::string::npos) << line;
    struct Case {
        u32 code, message;
    };
    for (Case c : {Case{0x80410b03, kOnlMsgLinkLost}, Case{0x80410d0c, kOnlMsgLinkLost}, Case{0x80410b0f, kOnlMsgLinkRefused},
                   Case{0x80410d16, kOnlMsgLinkRefused}, Case{8, kOnlMsgNetError}}) {
        onlSetErrorCode(c.code);
        EXPECT_EQ(onlErrorDialogMessage(), c.message) << std::hex << c.code;
    }
    onlSetErrorCode(0);
}

// One 156-byte entry per side: the 48-byte key at 4, three counters at 52, 56, 60.
void putEntry(u8* e, const u8* key, s32 a, s32 b, s32 c, char text1, char text2) {
    std::memset(e, 0, kOnlVersusEntry);
    std::memcpy(e + 4, key, 48);
    std::memcpy(e + 52, &a, 4);
    std::memcpy(e + 56, &b, 4);
    std::memcpy(e + 60, &c, 4);
    std::memset(e + 68, text1, 43);
    std::memset(e + 112, text2, 43);
}

TEST_F(OnlineTest, TheVersusExchangeTakesTheSourceWithMoreMeetings) {
    onlVersusListsAlloc();
    OnlVersusExchange* v = onlVersus();
    u8 key0[48] = {1, 2, 3}, key1[48] = {4, 5, 6};
    std::memcpy(v->keys[0], key0, 48);
    std::memcpy(v->keys[1], key1, 48);
    putEntry(v->lists[0], key1, 1, 2, 3, 'a', 'b');   // six meetings with side 1
    putEntry(v->lists[1], key0, 5, 4, 3, 'c', 'd');   // twelve: the source
    int done = 0, calls = 0;
    while (!done && calls < 8) done = onlVersusExchangeStep(), ++calls;
    ASSERT_EQ(done, 1);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(v->total[0], 6);
    EXPECT_EQ(v->total[1], 12);
    s32 w[3];
    std::memcpy(w, v->summary + 96, 12);
    EXPECT_EQ(w[0], 4);   // side 1 is the source: 56 first, then 52
    EXPECT_EQ(w[1], 5);
    EXPECT_EQ(w[2], 3);
    EXPECT_EQ(v->summary[112], 'd');
    EXPECT_EQ(v->summary[156], 'c');
    EXPECT_EQ(mstMenuFlagC(), 2);
}

TEST_F(OnlineTest, AKeyWhoseMeetingsReach9999CountsAsNotFound) {
    onlVersusListsAlloc();
    OnlVersusExchange* v = onlVersus();
    u8 key0[48] = {1}, key1[48] = {2};
    std::memcpy(v->keys[0], key0, 48);
    std::memcpy(v->keys[1], key1, 48);
    putEntry(v->lists[0], key1, 9000, 999, 0, 'a', 'b');
    putEntry(v->lists[1], key0, 0, 0, 0, 'c', 'd');
    onlVersusExchangeStep();
    EXPECT_EQ(v->found[0], -1);
    EXPECT_EQ(v->found[1], 0);   // an unused entry is taken
    mstSetMenuFlagC(0);
    onlVersusExchangeStep();     // side 0 gets its cleared entry
    EXPECT_EQ(v->found[0], 0);
    EXPECT_EQ(v->lists[0][4], 0);
}

}  // namespace

namespace {

TEST_F(OnlineTest, AWaitThatNeverEndsIsOverAtTheLimitWithCodeEight) {
    onlSessionBegin(0);
    onlGoStep(6);
    onlSetErrorCode(0);
    u32 frames = 1;
    while (!onlWaitFor(false) && frames < 2 * kOnlWaitLimitFrames) ++frames;
    EXPECT_EQ(frames, kOnlWaitLimitFrames);
    EXPECT_EQ(onlGetErrorCode(), kOnlWaitTimeoutCode);
    EXPECT_TRUE(onlWaitFor(true));
    onlSetErrorCode(0);
}

}  // namespace

namespace {

void waitMs(u32 ms) { sceKernelDelayThread(ms * 1000); }

// Polls at the given times (ms from the start), with the event there or not.
// Its caller polls it once a frame: between two listed polls it is polled
// every 500 ms without its event, unless `left` says the caller went away.
TEST(NetlibWait, AWaitEndsAtItsEventOrAtItsLimitWithCode8) {
    struct Poll {
        u32 atMs;
        bool done;
        int end;
        bool left = false;
    };
    struct Case {
        const char* name;
        std::vector<Poll> polls;
        const char* logged;
    };
    const Case cases[] = {
        {"at once", {{0, true, kNloWaitDone}}, "net: w after 0 ms"},
        {"before and at its event", {{0, false, kNloWaiting}, {500, false, kNloWaiting}, {700, true, kNloWaitDone}},
         "net: w after 700 ms"},
        {"just short of the limit", {{0, false, kNloWaiting}, {kNloWaitLimitMs - 1, true, kNloWaitDone}}, "after 59999 ms"},
        {"at the limit", {{0, false, kNloWaiting}, {kNloWaitLimitMs - 1, false, kNloWaiting}, {kNloWaitLimitMs, false, kNloWaitLimit}},
         "net: w: given up after 60000 ms, code 8"},
        // An ended wait starts afresh: its clock begins at the next poll.
        {"after its end", {{0, true, kNloWaitDone}, {kNloWaitLimitMs + 5, false, kNloWaiting, true}, {kNloWaitLimitMs + 10, true, kNloWaitDone}},
         "net: w after 5 ms"},
        // So does one its caller left: the time away does not count.
        {"left and asked again", {{0, false, kNloWaiting}, {50000, false, kNloWaiting, true}, {50000 + kNloWaitLimitMs, false, kNloWaitLimit}},
         "net: w: given up after 60000 ms, code 8"},
    };
    logCapture(true);
    for (const Case& c : cases) {
        logClearCaptured();
        NloWait w{};
        const u32 base = 0xfffff000u;   // across the clock's wrap
        u32 at = 0;
        for (const Poll& p : c.polls) {
            for (at += 500; !p.left && at < p.atMs; at += 500) ASSERT_EQ(nloWaitStep(&w, "w", false, base + at), kNloWaiting) << c.name << " " << at;
            at = p.atMs;
            EXPECT_EQ(nloWaitStep(&w, "w", p.done, base + at), p.end) << c.name << " " << at;
        }
        EXPECT_EQ(w.on, 0) << c.name;
        EXPECT_TRUE(logContains(c.logged)) << c.name;
    }
    logCapture(false);
}

TEST_F(OnlineTest, TheCountDownViewCountsTheSecondsItWasGiven) {
    nloCountdownStart(2);
    struct Step {
        u32 waitMs;
        int active;
        s32 left;
    };
    logCapture(true);
    for (Step s : {Step{0, 1, 2}, Step{1, 1, 2}, Step{999, 1, 1}, Step{999, 1, 1}, Step{1, 0, 0}, Step{5000, 0, 0}}) {
        waitMs(s.waitMs);
        EXPECT_EQ(nloCountdownActive(), s.active) << s.waitMs;
        EXPECT_EQ(nloCountdownSeconds(), s.left) << s.waitMs;
    }
    EXPECT_TRUE(logContains("net: count-down of 2 s over"));
    logCapture(false);
    // The set-up's time-out and the view end together.
    EXPECT_EQ(mod_adhoc_timer(0), 1);
    EXPECT_EQ(mod_adhoc_timer(3000), 0);
    waitMs(2999);
    EXPECT_EQ(nloCountdownActive(), 1);
    EXPECT_EQ(mod_adhoc_timer(3000), 0);
    waitMs(1);
    EXPECT_EQ(nloCountdownActive(), 0);
    EXPECT_EQ(mod_adhoc_timer(3000), 1);
    nloCountdownStart(5);
    nloCountdownStop();
    EXPECT_EQ(nloCountdownActive(), 0);
}

TEST_F(OnlineTest, TheExitWaitsForTheLibrarysNextTickWhilePeersAreInTheGroup) {
    am_info.fallbackGroup[0] = 1;   // one client
    logCapture(true);
    const u32 frame = u32(sceDisplayGetVcount());
    EXPECT_EQ(nloExitReady(), 0);
    EXPECT_EQ(nloExitReady(), 0);   // the same frame
    while (u32(sceDisplayGetVcount()) == frame) waitMs(1);
    EXPECT_EQ(nloExitReady(), 1);
    EXPECT_TRUE(logContains("net: exit ready after"));
    // The next exit asks afresh; with nobody left in the group it is ready at once.
    EXPECT_EQ(nloExitReady(), 0);
    am_info.fallbackGroup[0] = 0;
    EXPECT_EQ(nloExitReady(), 1);
    EXPECT_EQ(nloExitReady(), 1);
    logCapture(false);
}

// The library resident, as in a session: its waits against its tick.
class NetlibWaits : public ovlrig::NetlibRig {
protected:
    void SetUp() override {
        NetlibRig::SetUp();
        reachable = 4;
        logCapture(true);
    }
    void TearDown() override {
        logCapture(false);
        NetlibRig::TearDown();
    }
    static int ownState() { return nloMemberState(*static_cast<u16*>(nloMemberRecord())); }
    // Polls once a frame for `ms`: what the last poll answered.
    template <typename F>
    static int pollFor(u32 ms, F poll) {
        int r = 0;
        for (u32 t = 0; t < ms; t += 16) waitMs(ms - t < 16 ? ms - t : 16), r = poll();
        return r;
    }
    // The match load of a session with peers: the own member past the load point.
    static void loadMatch(int role) {
        nloSetMatchRole(role);
        nloMemberReset();
        nloMatchLoadTick();
        nloMatchLoadReady(0);
        nloMatchLoadDone();
    }
    static void postStart() { nloPostEvent(1, 13, 1, 0, *static_cast<u16*>(nloMemberRecord()), 0, 0, 0); }
};

TEST_F(NetlibWaits, TheStatusFlagHoldsAMemberOfALinkedMatchUntilTheLibraryHasItInTheMatch) {
    EXPECT_EQ(nloStatusFlag(), 1);   // no match traffic
    nloSetMatchRole(1);
    EXPECT_EQ(nloStatusFlag(), 1);   // traffic, but no session holds the member
    loadMatch(1);
    EXPECT_EQ(nloStatusFlag(), 0);
    EXPECT_EQ(ownState(), 2);
    postStart();
    EXPECT_EQ(ownState(), 2);   // before the tick
    EXPECT_EQ(ownState(), 2);
    nloSessionTick();
    EXPECT_EQ(ownState(), 3);
    EXPECT_TRUE(logContains("net: member in the match after"));
    EXPECT_EQ(nloStatusFlag(), 0);
    // A start never taken (no tick, or none posted) has it there at the limit.
    loadMatch(1);
    EXPECT_EQ(ownState(), 2);
    EXPECT_EQ(pollFor(kNloWaitLimitMs - 1, ownState), 2);
    EXPECT_EQ(pollFor(1, ownState), 3);
    EXPECT_EQ(nloLastErrorCode(), kNloWaitLimitCode);
    EXPECT_TRUE(logContains("net: member in the match: given up after 60000 ms, code 8"));
    nloMemberReset();
    EXPECT_EQ(nloStatusFlag(), 1);
}

// Held, the match's end waits for the result screen to move the session on;
// nothing doing so, the wait ends at its limit with code 8.
TEST_F(NetlibWaits, AMatchOverWithTheMemberHeldGoesOnToTheMatchEndAtTheLimit) {
    struct Case {
        int role;
        u32 frames;
    };
    for (Case c : {Case{0, 1}, Case{2, kOnlWaitLimitFrames}}) {
        onlSessionBegin(0);
        onlGoStep(8);
        loadMatch(c.role);
        // A follower's match stays up until the host's end notice comes.
        if (c.role == 2) {
            const u8 end[kNloEndPacketSize] = {kNloEndPacket, 0, 0, 0};
            nloRouteTraffic(1, end, sizeof end);
        }
        gwbGet()->run.matchOver = 1;
        u32 frames = 0;
        while (onlGetStep(0) == 8 && frames < 2 * kOnlWaitLimitFrames) {
            onlBeginFrame();
            onlStepMatch(onlSession());
            ++frames;
        }
        EXPECT_EQ(onlGetStep(0), 9) << c.role;
        EXPECT_EQ(frames, c.frames) << c.role;
        EXPECT_EQ(onlGetErrorCode(), c.role ? kOnlWaitTimeoutCode : 0u) << c.role;
        gwbGet()->run.matchOver = 0;
        onlSetErrorCode(0);
    }
}

TEST_F(NetlibWaits, TheResultRequestOfAnOpenSessionIsDoneAtTheNextTick) {
    nloResultBegin();   // no session yet: nothing to ask
    EXPECT_EQ(nloSessionFlag(), 0);
    EXPECT_EQ(nloResultPending(), 0);
    EXPECT_EQ(nloConnectPoll(0, 0, 1, 0), -1);   // no traffic to connect over
    EXPECT_EQ(nloSessionFlag(), 0);
    nloSetMatchRole(2);
    EXPECT_EQ(nloConnectPoll(0, 0, 1, 0), 1);
    EXPECT_EQ(nloSessionFlag(), 1);
    struct Case {
        bool tick;
        u32 waitMs;
        int pending;
    };
    // Before the tick, again before it, then past it (or past the limit without one).
    for (bool ticks : {true, false}) {
        nloResultBegin();
        const Case steps[] = {{false, 0, 1}, {false, kNloWaitLimitMs - 1, 1}, {ticks, ticks ? 0u : 1u, 0}, {false, 0, 0}};
        for (const Case& c : steps) {
            pollFor(c.waitMs, nloResultPending);   // the result screen asks once a frame
            if (c.tick) nloSessionTick();
            EXPECT_EQ(nloResultPending(), c.pending) << ticks << " " << c.waitMs;
            EXPECT_EQ(nloResultRequest(), c.pending) << ticks;
            EXPECT_EQ(nloRequestDone(0), 1 - c.pending) << ticks;
        }
        EXPECT_EQ(nloLastErrorCode(), ticks ? 0u : kNloWaitLimitCode);
        EXPECT_TRUE(logContains(ticks ? "net: result request after 59999 ms" : "net: result request: given up after 60000 ms, code 8"));
        nloClearError();
    }
    nloLobbyRelease();   // the session's close
    EXPECT_EQ(nloSessionFlag(), 0);
}

TEST_F(NetlibWaits, TheFlowStepGoesToEachPeerAndIsToldOnceAtTheOtherEnd) {
    nloSendFlow(4, 5, 1);   // no match traffic
    EXPECT_TRUE(sent.empty());
    reachable = 2;
    nloSetMatchRole(1);
    nloSendFlow(4, 5, 1);
    ASSERT_EQ(sent.size(), 6u);   // three copies to each reachable peer
    const std::vector<u8> packet = {0xEB, 4, 1, 0, 5, 0, 1, 0};
    for (const auto& [peer, p] : sent) EXPECT_EQ(p, packet) << peer;
    EXPECT_TRUE(logContains("net: flow step 4.5 = 1 sent to 2 peers"));
    sent.clear();
    nloSetMatchRole(2);   // a follower tells only the host
    nloSendFlow(4, -2, 300);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].first, 1);
    EXPECT_EQ(sent[0].second, (std::vector<u8>{0xEB, 4, 2, 0, 0xFE, 0xFF, 0x2C, 0x01}));
    struct Case {
        int peer;
        std::vector<u8> p;
        int told;
    };
    const Case cases[] = {
        {1, packet, 1},
        {1, packet, 0},                          // a copy
        {2, packet, 1},                          // the same step from another peer
        {1, {0xEB, 4, 1, 0, 5, 0, 1}, 0},        // short
        {1, {0xEB, 4, 0, 0, 5, 0, 1, 0}, 0},     // no sequence
        {1, {0xEB, 4, 2, 0, 6, 0, 1, 0}, 1},     // the next step
    };
    for (const Case& c : cases) {
        logClearCaptured();
        nloRouteTraffic(c.peer, c.p.data(), int(c.p.size()));
        int told = 0;
        for (const std::string& l : logCaptured()) told += l.rfind("net: flow step", 0) == 0 && l.find(" from peer ") != std::string::npos;
        EXPECT_EQ(told, c.told) << c.peer << " " << c.p.size() << " " << int(c.p[2]);
    }
}

TEST_F(NetlibWaits, InALobbyMatchTheLobbyViewDecidesWhenTheScreensCloseAndOpen) {
    nloSetMatchRole(1);
    nloConnectPoll(0, 0, 1, 0);
    struct Case {
        s32 kind, step;
        int lobby;
    };
    for (Case c : {Case{0, 8, 0}, Case{2, 5, 0}, Case{2, 6, 1}, Case{2, 9, 1}, Case{2, 10, 0}}) {
        onlSessionBegin(c.kind);
        onlGoStep(c.step);
        EXPECT_EQ(nloIsLobbyMatch(), c.lobby) << c.kind << " " << c.step;
        if (!c.lobby) {
            EXPECT_EQ(nloLobbyCheckA() + nloLobbyCheckB(), 2) << c.step;   // nothing holds a screen
        }
    }
    onlGoStep(8);
    EXPECT_EQ(nloLobbyCheckB(), 1);   // the screen is open already
    EXPECT_EQ(nloLobbyCheckA(), 0);
    EXPECT_EQ(nloLobbyCheckA(), 0);
    nloSessionTick();
    EXPECT_EQ(nloLobbyCheckA(), 1);
    EXPECT_EQ(nloLobbyCheckA(), 1);
    EXPECT_TRUE(logContains("net: lobby view closed the screen after"));
    EXPECT_EQ(nloLobbyCheckB(), 0);
    EXPECT_EQ(pollFor(kNloWaitLimitMs - 1, nloLobbyCheckB), 0);
    EXPECT_EQ(pollFor(1, nloLobbyCheckB), 1);
    EXPECT_EQ(nloLastErrorCode(), kNloWaitLimitCode);
    EXPECT_EQ(nloLobbyCheckB(), 1);
    nloLobbyRelease();
    EXPECT_EQ(nloIsLobbyMatch(), 0);
}

}  // namespace
