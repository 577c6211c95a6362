// The online session's step machine, hooks, play kind and versus exchange.
#include "net/online.h"
#include "net/online_dialog.h"
#include "net/online_steps.h"
#include "net/online_versus.h"
#include "overlays/select/select_menu_state.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "screens/setup/menu_state.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
