// The records road's team steps (the leaders' club pick, the waits' limits)
// and the auction's won players joining their sides' squads.
#include "console/kernel.h"
#include "net/adhoc_unit_rig.h"
#include "console/log.h"
#include "console/memory.h"
#include "console/netadhoc/netadhoc.h"
#include "football/database.h"
#include "football/players.h"
#include "football/teams.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "net/adhoc_teams.h"
#include "net/online.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/pad.h"
#include "screens/setup/side_select.h"
#include "screens/setup/setup_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

void press(u32 buttons) { const_cast<PadState*>(padGetState(0))->pressed = buttons; }
void waitMs(u32 ms) { sceKernelDelayThread(ms * 1000); }

bool logged(const std::string& line) {
    const std::vector<std::string> all = logCaptured();
    return std::find(all.begin(), all.end(), line) != all.end();
}

bool loggedStart(const std::string& start) {
    for (const std::string& line : logCaptured())
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

// An empty database with the two user teams' blocks.
struct RecordsRoad : ::testing::Test {
    void SetUp() override {
        adhocUnitBoot();
        gwbSetGameMode(0);
        mod_adhoc_reset_for_test();
        mod_adhoc_reset_members();
        mod_adhoc_teams_reset();
        mod_adhoc_member_teams_clear();
        adhocUnitUserTeams();
        onlSetMatchOption2(1);
        sides(-1, 1);
        press(0);
        logCapture(true);
        logClearCaptured();
    }
    void TearDown() override {
        logCapture(false);
        press(0);
        onlSetMatchOption2(0);
        mod_adhoc_reset_for_test();
        mod_adhoc_teams_reset();
        adhocMatchingShutdown();
        dbResetAll();
        memShutdown();
        netadhoc::reset();
        kernel::halt();
    }
    // The host's and the first client's side records; the others have none.
    static void sides(s8 host, s8 client) {
        for (int n = 0; n < 4; ++n) cselSetSide(n, s8(n == 0 ? host : n == 1 ? client : 0));
    }
    static int frame(int step, u32 buttons = 0) {
        press(buttons);
        const int next = mod_adhoc_teamdata_step(step);
        press(0);
        return next;
    }
};

// A side's leader picks its club on the grid before its block is built; the
// block then carries the pick. A member that leads no side picks nothing.
TEST_F(RecordsRoad, TheSidesLeaderPicksItsClubBeforeTheBlockIsBuilt) {
    EXPECT_EQ(frame(50), 50);
    ASSERT_TRUE(mod_adhoc_club_pick().picking);
    const u16 first = mod_adhoc_club_pick().club;   // the run's last pick, or the grid's first
    frame(50, PAD_RIGHT);
    frame(50, PAD_RIGHT);
    EXPECT_EQ(frame(50, PAD_CROSS), 50);   // picked; the clients' barrier is still to come
    const u16 picked = u16(first + 2);
    EXPECT_EQ(mstSetup()->teamId[0], picked);
    EXPECT_TRUE(mod_adhoc_club_pick().decided);
    EXPECT_TRUE(logged("adhoc: records club: side 0 club " + std::to_string(picked)));
    am_info.sync = 1;
    EXPECT_EQ(frame(50), MOD_ADHOC_STEP_TEAMDATA_EXCHANGE);
    u16 club;
    std::memcpy(&club, adhocTeamRecPeer() + 368, 2);
    EXPECT_EQ(club, picked);
    EXPECT_TRUE(logged("adhoc: team block built: side 0 club " + std::to_string(picked)));
    EXPECT_FALSE(mod_adhoc_club_pick().decided);   // the view shows the pick no longer

    // The next set-up starts from the last pick; 30 seconds take the cursor's club.
    mod_adhoc_teams_reset();
    frame(50, PAD_RIGHT);
    waitMs(30000);
    frame(50);
    EXPECT_EQ(mstSetup()->teamId[0], picked + 1);

    // A client beside the host on its one side leads nothing: no pick, no wait.
    logClearCaptured();
    mod_adhoc_teams_reset();
    am_role = 2;
    sides(1, 1);
    cselSetSide(2, 1);
    am_child_index = 1;   // member 2
    mstSetup()->teamId[1] = 0xFFFF;
    EXPECT_NE(frame(50), 50);
    EXPECT_EQ(mstSetup()->teamId[1], 0xFFFF);
    for (const std::string& line : logCaptured()) EXPECT_EQ(line.find("adhoc: records club"), std::string::npos) << line;
}

// Every team step that waits on a peer ends: with both sides the data
// time-out (15 s) ends the transfers, the host's wait for the picks has the
// minute; with every member on one side, where the data time-out does not
// run, the minute ends the transfer too.
TEST_F(RecordsRoad, TheTeamStepsEndAtTheirLimitsWithCode8) {
    struct Case {
        const char* what;
        s32 role;
        bool oneSide;
        int step;
        u32 limit;
    } cases[] = {
        {"host waits for the clients' picks", 1, false, 50, 60000},
        {"host receives the other side's block", 1, false, 53, 15001},
        {"client receives both blocks", 2, false, 54, 15001},
        {"client on one side receives block A", 2, true, 52, 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        am_info_clear();
        mod_adhoc_teams_reset();
        am_role = c.role;
        am_child_index = 0;
        if (c.oneSide) sides(-1, -1);
        else sides(-1, 1);
        mod_adhoc_set_step(c.step);
        if (c.step == 50) frame(50, PAD_CROSS);   // the host's own pick
        mod_adhoc_connect_Timeout_Update();
        const u32 start = adhocMsTime();
        frame(c.step);
        // Frames a quarter second apart until the error comes.
        while (adhocMatchingGetErrorCode() == 0 && adhocMsTime() - start < 70000) {
            waitMs(250);
            EXPECT_EQ(frame(c.step), c.step);
        }
        const u32 elapsed = adhocMsTime() - start;
        EXPECT_GE(elapsed, c.limit);
        EXPECT_LT(elapsed, c.limit + 250);
        EXPECT_EQ(adhocMatchingGetErrorCode(), 8);
        EXPECT_EQ(am_get_error_step(), c.step);
    }
}

// A team record laid out by hand: squad order bytes from 10 (the eleven
// first, then the bench), player records of 124 bytes from 372 (registered
// position in the high nibble of byte 53, the abilities from byte 52), the
// source players from 4340 and the squad ids from 4404.
struct Squad {
    std::vector<u8> b = std::vector<u8>(kNetTeamRecord, 0);
    static constexpr u8 kPosition[18] = {0, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 0, 3, 3, 7, 7, 11, 11};
    Squad() {
        for (int k = 0; k < 32; ++k) b[10 + k] = u8(k);
        for (int i = 0; i < 18; ++i) {
            fill(b.data() + 372 + 124 * i, kPosition[i], u8(40 + (i * 7) % 30));
            put16(4340 + 2 * i, u16(100 + i));
            put16(4404 + 2 * i, u16(0x7060 + i));
        }
    }
    // Every ability at `level`, so that a player's strength follows it.
    static void fill(u8* player, u8 position, u8 level) {
        std::memset(player + 52, level, 72);
        player[53] = u8(position << 4);
    }
    void put16(int at, u16 v) { std::memcpy(b.data() + at, &v, 2); }
    u16 source(int i) const {
        u16 v;
        std::memcpy(&v, b.data() + 4340 + 2 * i, 2);
        return v;
    }
};

u16 basePlayer(u16 id, u8 position) {
    Squad::fill(dbBasePlayers() + u32(id) * kPlayerRecordSize, position, 90);
    return id;
}

// Strength of slot i is 40 + 7i mod 30: defence 1-4 is 47, 54, 61, 68;
// midfield 5-8 75, 52, 59, 66; bench defence 12-13 64, 41.
TEST_F(RecordsRoad, AWonPlayerReplacesTheWeakestOfHisLineInTheElevenThenOnTheBench) {
    const u16 defender = basePlayer(4610, 3), keeper = basePlayer(4611, 0), forward = basePlayer(4612, 12);
    struct Case {
        const char* what;
        u16 player;
        u32 taken;
        int badOrderAt;   // an eleven's squad order byte above 31, -1 none
        int slot;
    } cases[] = {
        {"a defender takes the weakest defender", defender, 0, -1, 1},
        {"the next weakest when that one has joined", defender, 1u << 1, -1, 2},
        {"a keeper takes the keeper's place", keeper, 0, -1, 0},
        {"the bench keeper when the keeper's place is taken", keeper, 1u << 0, -1, 11},
        {"nowhere when both keepers are taken", keeper, 1u << 0 | 1u << 11, -1, -1},
        {"any forward position counts as the line", forward, 0, -1, 9},
        {"a slot off the record is passed over", defender, 0, 1, 2},
        {"a player already in the squad", 100, 0, -1, -1},
        {"no player at all", 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Squad s;
        if (c.badOrderAt >= 0) s.b[10 + c.badOrderAt] = 0xFF;
        u32 taken = c.taken;
        EXPECT_EQ(adhocTeamRecordTakePlayer(s.b.data(), c.player, &taken), c.slot);
        if (c.slot < 0) {
            EXPECT_EQ(taken, c.taken);
            EXPECT_EQ(s.b, Squad().b);   // nothing changed
            continue;
        }
        EXPECT_EQ(taken, c.taken | 1u << c.slot);
        EXPECT_EQ(s.source(c.slot), c.player);
        EXPECT_EQ(std::memcmp(s.b.data() + 372 + 124 * c.slot, dbBasePlayers() + u32(c.player) * kPlayerRecordSize, 124), 0);
        u16 squadId;
        std::memcpy(&squadId, s.b.data() + 4404 + 2 * c.slot, 2);
        EXPECT_EQ(squadId, 0x7060 + c.slot);   // the slot's own squad id stays
        EXPECT_EQ(adhocTeamRecordStarts(s.b.data(), c.slot), c.slot < 11);
    }
}

// The auction road's decision goes into the sides of the match: each won
// player into his member's side, none before the decision or for a member
// outside the match.
TEST_F(RecordsRoad, TheAuctionsWonPlayersJoinTheirMembersSides) {
    gwbSetGameMode(16);
    mod_adhoc_set_mode_word(6, 1, 0);   // the alternate deal and its auction
    AdhocMemberWork* m = mod_adhoc_members();
    const u16 won[4] = {basePlayer(4610, 3), basePlayer(4611, 0), basePlayer(4613, 0), basePlayer(4614, 7)};
    std::memcpy(m->auctionWon, won, sizeof won);
    const s8 memberSide[4] = {0, 1, 1, -1};
    auto lay = [] {
        for (TeamId slot : {TeamId(371), TeamId(372)}) std::memcpy(dbUserTeamRecord(slot), Squad().b.data(), kNetTeamRecord);
        mstSetup()->teamId[0] = 371;
        mstSetup()->teamId[1] = 372;
    };
    lay();
    m->auctionState = kAuctionWaiting;
    EXPECT_EQ(mod_adhoc_auction_join_squads(memberSide, 4), 0);

    m->auctionState = kAuctionDecided;
    EXPECT_EQ(mod_adhoc_auction_join_squads(memberSide, 4), 3);
    EXPECT_EQ(dbUserTeamRecord(371)->sourcePlayers[1], 4610);
    EXPECT_EQ(dbUserTeamRecord(372)->sourcePlayers[0], 4611);
    EXPECT_EQ(dbUserTeamRecord(372)->sourcePlayers[11], 4613);
    for (int i = 0; i < 18; ++i) EXPECT_NE(dbUserTeamRecord(372)->sourcePlayers[i], 4614) << i;
    EXPECT_TRUE(loggedStart("adhoc: auction: player 4613 joins side 1 on the bench ("));
    EXPECT_TRUE(loggedStart("adhoc: auction: player 4611 joins side 1 ("));

    lay();
    mod_adhoc_set_mode_word(6, 0, 1);   // the pairing road has no auction
    EXPECT_EQ(mod_adhoc_auction_join_squads(memberSide, 4), 0);
    EXPECT_EQ(dbUserTeamRecord(371)->sourcePlayers[1], 101);
}

}  // namespace
