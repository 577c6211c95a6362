/*
 * Checks the game work block: where it lives, what gwbReset leaves in it and what gwbStartValues
 * writes. Most tests first spoil the block or its neighbours with values that cannot be right,
 * then make the call and read everything back, so a field the call forgets shows up. The rate
 * words set through cfgSetRateWords must be in place before the call, because the logic rate is
 * taken from them. The frame hooks, the rate words and the network session outlive a test, so the
 * fixture puts them back.
 */
#include "../competition/mode_rig.h"
#include "competition/career_record.h"
#include "console/memory.h"
#include "football/match_team_data.h"
#include "gfx3d/display_frame.h"
#include "match/match_runtime.h"
#include "match/match_users.h"
#include "matchview/match_camera.h"
#include "net/block_transfer.h"
#include "players/match_rate.h"
#include "players/player_setup.h"
#include "program/game_work_setup.h"
#include "program/hooks.h"
#include "runtime/game_work.h"
#include "runtime/settings.h"
#include "runtime/sys_utils.h"
#include "screens/setup/setup_flow.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct GameWork : ::testing::Test {
    void SetUp() override {
        prgInstallHooks();
        mem::init();
        sysSettingsResetForTest();
        sysNetSessionEnd();
        cfgSetRateWords(0, 0);
    }
    void TearDown() override {
        cfgSetRateWords(0, 0);
        sysNetSessionEnd();
        // The last test installs hooks that count their calls; left in place, they would run in
        // any later test that sets the start values.
        mchGetFrameHooks()[0] = mchHookNone;
        mchGetFrameHooks()[1] = mchHookNone;
    }
};

TEST_F(GameWork, LivesInConsoleMemory) {
    GameWorkBlock* g = gwbGet();
    EXPECT_EQ(gwbGet(), g);
    EXPECT_TRUE(mem::contains(mem::addrOf(g), sizeof(GameWorkBlock)));
    EXPECT_GE(mem::addrOf(g), mem::kStaticBase);
    EXPECT_LE(mem::addrOf(g) + sizeof(GameWorkBlock), mem::kStaticEnd);
}

TEST_F(GameWork, FrameRateFlagGivesTheLogicRate) {
    struct Case { u32 flag; u8 rate; s32 frameMode; int fps; };
    // With flag 0 the block gets 30 logic frames and the match reports 30; with flag 1 it gets 25
    // while the match reports 50, so the two rates differ only in the second case.
    const Case cases[] = {{0, 30, 0, 30}, {1, 25, 1, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        cfgSetRateWords(c.flag, c.flag ? 50 : 60);
        gwbReset();
        GameWorkBlock* g = gwbGet();
        EXPECT_EQ(g->logicFrameRate, c.rate);
        EXPECT_EQ(g->frameMode, c.frameMode);
        EXPECT_EQ(mchGetFrameRate(), c.fps);
        // Cleared by hand so that the rate read below must come from gwbStartValues and not from
        // the reset before it.
        g->logicFrameRate = 0;
        EXPECT_EQ(gwbStartValues(), 1);
        EXPECT_EQ(g->logicFrameRate, c.rate);
    }
}

// After a match every byte of the block is cleared but the reset's own values.
TEST_F(GameWork, ResetAfterAMatchKeepsOnlyItsStartValues) {
    for (u32 flag : {0u, 1u}) {
        SCOPED_TRACE(flag);
        cfgSetRateWords(flag, 0);
        GameWorkBlock* g = gwbGet();
        // A byte the reset misses keeps 0xab, which differs from each value expected below. The
        // neighbours get odd values for the same reason: option level 7, display parameter 5 and 9
        // for the stadium settings.
        std::memset(g, 0xab, sizeof *g);
        mtdSetOptionLevel(7);
        gfxSetDisplayParam(5);
        for (int u = 0; u < kMatchUsers; u++) std::memset(mchUser(u), 1, sizeof(MatchUser));
        mstSetup()->night = mstSetup()->weather = mstSetup()->stadium = 9;
        gwbReset();
        const u8* b = reinterpret_cast<const u8*>(g);
        // Works out the expected value of each byte: zero unless one of the ranges below claims
        // it. With flag 1, for example, the logic rate byte is 25 and the first byte of frameMode
        // is 1, its other bytes staying 0.
        for (u32 i = 0; i < sizeof *g; i++) {
            u8 want = 0;
            if (i == offsetof(GameWorkBlock, logicFrameRate)) want = flag ? 25 : 30;
            if (i == offsetof(GameWorkBlock, frameMode)) want = u8(flag);
            const u32 table = offsetof(GameWorkBlock, run) + offsetof(MatchRunState, frameTable60);
            if (i >= table && i < table + 33) want = u8(evsFramesFor60Hz(s32(i - table)));   // the frame-rate set-up's table
            // the flag words' start values: team 0 every bit, team 1 bit 0
            const u32 words = offsetof(GameWorkBlock, matchFlagWords);
            if (i >= words && i < words + 4) want = 0xff;
            if (i == words + 4) want = 1;
            ASSERT_EQ(b[i], want) << "byte " << i;
        }
        EXPECT_EQ(mtdGetOptionLevel(), 3);   // level 2 as the option level table stores it
        EXPECT_EQ(mcmSettings()->cameraType, 2);
        EXPECT_EQ(gfxGetDisplayParam(), 2);
        EXPECT_EQ(mstSetup()->night, 0);
        EXPECT_EQ(mstSetup()->weather, 0);
        EXPECT_EQ(mstSetup()->stadium, 0);
        for (int u = 0; u < kMatchUsers; u++) {
            EXPECT_EQ(mchUser(u)->userNo, 0xff);
            EXPECT_EQ(mchUser(u)->switchMode, 4);
            EXPECT_EQ(mchUser(u)->pad, 255);
        }
    }
}

TEST_F(GameWork, StartValuesByGameMode) {
    struct Case { u8 gameMode; u16 careerId; };
    // Only mode 13 takes the career's own player, 0x7000; each other mode listed must end with 0,
    // not with the 0x1234 put in before the call.
    const Case cases[] = {{0, 0}, {1, 0}, {4, 0}, {7, 0}, {10, 0}, {13, 0x7000}, {14, 0}, {255, 0}};
    moderig::layBlocks();   // a career whose own player is 0x7000
    wrU16(moderig::a(kCareerRecordOffset + 372), 0x7000);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.gameMode));
        gwbReset();
        GameWorkBlock* g = gwbGet();
        g->gameMode = c.gameMode;
        g->run.returnToMenu = 1;
        g->careerPlayerId = 0x1234;
        g->endRecordFlag = 1;
        g->startByte = 1;
        EXPECT_EQ(gwbStartValues(), 1);
        EXPECT_EQ(g->gameMode, c.gameMode);   // survives the start values
        EXPECT_EQ(g->careerPlayerId, c.careerId);
        EXPECT_EQ(g->endRecordFlag, 0);       // the competition always has a record
        EXPECT_EQ(g->run.returnToMenu, 0);
        EXPECT_EQ(g->startByte, 0);
        EXPECT_EQ(g->kitBytes[0], 0);
        EXPECT_EQ(g->kitBytes[1], 1);
        EXPECT_EQ(g->hookBytes[0], 0);
        EXPECT_EQ(g->hookBytes[1], 1);
    }
}

TEST_F(GameWork, StartValuesOpenTheBlockTransferAndRunHookZero) {
    // Static because the hooks are lambdas without captures, which cannot reach ordinary locals.
    static int hook0 = 0, hook1 = 0;
    gwbReset();
    gwbStartValues();   // the default hooks do nothing
    EXPECT_EQ(hook0, 0);
    EXPECT_EQ(nbxIsOpen(), 1);
    EXPECT_EQ(nbxHandlerCount(0), 1);
    mchGetFrameHooks()[0] = [](u32, u32) { return s32(++hook0); };
    mchGetFrameHooks()[1] = [](u32, u32) { return s32(++hook1); };
    sysNetSessionBegin(1, 0);
    gwbStartValues();
    EXPECT_EQ(hook0, 1);
    EXPECT_EQ(hook1, 0);
    // Two and not three: the handler counted after the first call is not counted again by the
    // second.
    EXPECT_EQ(nbxHandlerCount(0), 2);   // the network handler too
}

}  // namespace
