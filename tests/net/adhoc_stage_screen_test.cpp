// The set-up's stage screen before the alternate deal or the pairing, and the
// host's cursor lock: which road leads to them, the pad that moves them, who
// decides and the limits that end them.
#include "console/kernel.h"
#include "console/log.h"
#include "football/database.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_env.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "net/adhoc_teams.h"
#include "net/adhoc_unit_rig.h"
#include "net/online.h"
#include "overlays/select1/select1_net.h"
#include "runtime/game_work.h"
#include "runtime/pad.h"
#include "match/match_users.h"
#include "net/adhoc_game.h"
#include "screens/setup/side_select.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

void press(u32 buttons) { const_cast<PadState*>(padGetState(0))->pressed = buttons; }
void waitMs(u32 ms) { sceKernelDelayThread(ms * 1000); }

struct StageScreen : ::testing::Test {
    void SetUp() override {
        adhocUnitBoot();
        gwbSetGameMode(16);
        mod_adhoc_reset_for_test();
        mod_adhoc_reset_members();
        onlSetMatchOption2(0);
        press(0);
    }
    void TearDown() override {
        press(0);
        onlSetMatchOption2(0);
        adhocEnvSetWord(10, 0);
        mod_adhoc_reset_for_test();
        adhocMatchingShutdown();
        netadhoc::reset();
        kernel::halt();
    }
    static int frame(u32 p) {
        press(p);
        const int next = s1oLegendsMenuStep();
        press(0);
        return next;
    }
};

// Each console waits for its own user's CROSS: the host then waits for the
// members in its barrier (23), a client sends the host its SYNC (here, with
// no link, the failed send ends the set-up in the error step). The road's
// menu state chooses the stage after it on every console.
TEST_F(StageScreen, EachMemberSaysItIsReadyOnItsOwnPad) {
    struct Case {
        s32 role;
        u32 state, variant;
        int next;
        u32 alternate;
    } cases[] = {{1, 1, 0, 23, 1}, {1, 0, 1, 23, 0}, {2, 1, 0, MOD_ADHOC_STEP_ERROR, 1}};
    for (const Case& c : cases) {
        mod_adhoc_reset_members();
        am_role = c.role;
        mod_adhoc_set_mode_word(6, c.state, c.variant);
        adhocEnvSetWord(10, 1 - c.alternate);   // a stale choice from an earlier set-up
        for (u32 p : {0u, u32(PAD_TRIANGLE), u32(PAD_SQUARE), u32(PAD_UP)})
            EXPECT_EQ(frame(p), MOD_ADHOC_STEP_LEGENDS_MENU) << c.role;
        EXPECT_EQ(adhocEnvWord(10), c.alternate) << c.role;
        EXPECT_EQ(mod_adhoc_members()->stageScreen, 1);
        EXPECT_EQ(am_get_error_kind() | adhocMatchingGetErrorCode(), 0);
        EXPECT_EQ(frame(PAD_CROSS), c.next) << c.role;
        EXPECT_EQ(mod_adhoc_members()->stageScreen, 2);
    }
    u32 type;
    s32 sender;
    std::memcpy(&type, am_info.buffer, 4);
    std::memcpy(&sender, am_info.buffer + 8, 4);
    EXPECT_EQ(type, AMDT_SYNC);
    EXPECT_EQ(sender, am_get_own_index());
    EXPECT_NE(adhocMatchingGetErrorCode(), 0);
}

// Nobody at the pad: the screen's minute ends the set-up as a time-out at
// this step; a minute less one millisecond still waits.
TEST_F(StageScreen, AUserWhoStaysAwayEndsItAtTheMinuteWithCode8) {
    mod_adhoc_set_mode_word(6, 1, 0);
    frame(0);
    waitMs(kStageScreenMs - 1);
    EXPECT_EQ(frame(0), MOD_ADHOC_STEP_LEGENDS_MENU);
    EXPECT_EQ(adhocMatchingGetErrorCode(), 0);
    waitMs(1);
    EXPECT_EQ(frame(0), MOD_ADHOC_STEP_LEGENDS_MENU);
    EXPECT_EQ(adhocMatchingGetErrorCode(), 8);
    EXPECT_EQ(am_get_error_step(), MOD_ADHOC_STEP_LEGENDS_MENU);
    EXPECT_EQ(Mod_ErrorFilter(), MOD_ADHOC_STEP_ERROR);
    // A new set-up's screen has its whole minute again.
    mod_adhoc_reset_members();
    am_info.errKind = am_info.errCode = am_info.errStep = 0;
    frame(0);
    EXPECT_EQ(mod_adhoc_members()->stageOpened, adhocMsTime());
}

// The cursor lock: a side's eleven, squad order bytes 0-10 naming player
// records 0-10 with shirt names "P0".."P10".
struct CursorLock : StageScreen {
    void SetUp() override {
        StageScreen::SetUp();
        u8* rec = adhocTeamRecPeer();
        std::memset(rec, 0, kNetTeamRecord);
        for (int j = 0; j < 11; ++j) rec[10 + j] = u8(j);
        mod_adhoc_member_teams_clear();
        cselUserSetSlot(0, 255);
        cselUserSetSlot(1, 255);
    }
    static int run(int step, u32 p = 0) {
        press(p);
        const int next = mod_adhoc_stage_step(step);
        press(0);
        return next;
    }
};

// Only the party's menu screen 6 with state 0 and variant 0 leads to it:
// after the club pick the host goes to the lock and a client to its wait.
TEST_F(CursorLock, OnlyItsRoadLeadsThereAfterTheClubPick) {
    struct Case {
        u8 mode;
        u32 screen, state, variant;
        bool road;
    } cases[] = {{16, 6, 0, 0, true}, {16, 6, 0, 1, false}, {16, 6, 1, 0, false}, {16, 6, 2, 0, false},
                 {16, 0, 0, 0, false}, {17, 6, 0, 0, false}};
    for (const Case& c : cases) {
        gwbSetGameMode(c.mode);
        mod_adhoc_set_mode_word(c.screen, c.state, c.variant);
        EXPECT_EQ(mod_adhoc_cursor_lock_road(), c.road) << c.screen << c.state << c.variant << int(c.mode);
    }
    gwbSetGameMode(16);
    mod_adhoc_set_mode_word(6, 0, 0);
    mod_adhoc_member_teams_clear();
    EXPECT_EQ(s1oSetupMenuStep(), MOD_ADHOC_STEP_SETUP_MENU);   // picking
    press(PAD_CROSS);
    int next = MOD_ADHOC_STEP_SETUP_MENU;
    for (int i = 0; i < 10 && next == MOD_ADHOC_STEP_SETUP_MENU; ++i) next = s1oSetupMenuStep(), press(0);
    EXPECT_EQ(next, MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_LOAD);
    // Outside the road and the Vuroduz kinds the set-up goes straight on.
    mod_adhoc_set_mode_word(0, 0, 0);
    EXPECT_EQ(s1oSetupMenuStep(), MOD_ADHOC_STEP_MEMBER_CHECK);
}

// The host's lock: loads, shows rows 1-10, and sends P1's and P2's squad
// slots to every member; the match follows, or the team data with records.
TEST_F(CursorLock, TheHostDecidesAndSendsBothSlots) {
    for (s32 option2 : {0, 1}) {
        onlSetMatchOption2(option2);
        am_info.adhocmatchingEnd = 0;
        // The block's record is the host's club; the fixture's rows stand in.
        EXPECT_EQ(run(14), 15);
        EXPECT_EQ(mod_adhoc_members()->built, 1);
        EXPECT_EQ(run(15, PAD_DOWN), 15);   // cursor on P2's row
        EXPECT_EQ(run(15, PAD_CROSS), 15);  // P2 in hand
        run(15, PAD_DOWN);
        run(15, PAD_DOWN);
        EXPECT_EQ(run(15, PAD_CROSS), 15);  // dropped on row 4
        EXPECT_EQ(run(15, PAD_TRIANGLE), 16);
        EXPECT_EQ(mod_adhoc_members()->built, 0);
        u32 type;
        std::memcpy(&type, am_info.buffer, 4);
        EXPECT_EQ(type, AMDT_CURSORLOCK);
        EXPECT_EQ(am_info.buffer[8], 1);
        EXPECT_EQ(am_info.buffer[9], 4);
        EXPECT_EQ(am_info.adhocmatchingEnd, option2 ? 0 : 1);
        EXPECT_EQ(run(16), option2 ? MOD_ADHOC_STEP_TEAMDATA_SYNC : MOD_ADHOC_STEP_GAME_CONNECT);
        EXPECT_EQ(mod_adhoc_work()->gameConnectDelay, 120);
    }
}

// Left alone the lock decides at 30 seconds with the markers where they
// are; a row whose squad order byte is above 31 locks nobody.
TEST_F(CursorLock, ThirtySecondsDecideAndABadSquadByteLocksNobody) {
    adhocTeamRecPeer()[10 + 2] = 40;
    EXPECT_EQ(mod_adhoc_cursor_lock_player(kCursorLockP1, 2), nullptr);
    EXPECT_NE(mod_adhoc_cursor_lock_player(kCursorLockP2, 1), nullptr);   // one club: P2 reads the same record
    EXPECT_EQ(mod_adhoc_cursor_lock_player(kCursorLockP1, kCursorLockRows), nullptr);
    mod_adhoc_timer(0);
    run(14);
    EXPECT_EQ(run(15), 15);
    waitMs(29999);
    EXPECT_EQ(run(15), 15);
    waitMs(1);
    EXPECT_EQ(run(15), 16);
    EXPECT_EQ(cselUserSlot(0), 1);
    EXPECT_EQ(cselUserSlot(1), 255);
}

// P2 is the first guest: his marker's rows are the eleven of the club his side
// plays, the host's when he plays beside it, his own on the other side. The
// host's pad: CROSS takes the marker under the cursor (P1 starts on row 1,
// P2 on 2), UP/DOWN wrap between rows 1 and 10 (never the goalkeeper's),
// CROSS drops it (never on the other marker's row), TRIANGLE decides. A
// client with the same clubs logs the same lines, and the match locks each
// user to his marker's player.
struct CursorLockClubs : CursorLock {
    void SetUp() override {
        CursorLock::SetUp();
        adhocUnitUserTeams();
        a4p_groupinfo_get()[0] = 1;   // the host and one guest
        mod_adhoc_members()->memberTeam[0] = 70;
        mod_adhoc_members()->memberTeam[1] = 74;
        logCapture(true);
    }
    void TearDown() override {
        logCapture(false);
        for (int n = 0; n < 8; ++n) cselSetSide(n, 0), cselUserSetSlot(n, 255);
        mod_adhoc_member_teams_clear();
        dbResetAll();
        memShutdown();
        CursorLock::TearDown();
    }
    static u16 club(const u8* rec) {
        u16 c;
        std::memcpy(&c, rec + 368, 2);
        return c;
    }
    static std::vector<std::string> lockLines() {
        std::vector<std::string> out;
        for (const std::string& l : logCaptured())
            if (l.rfind("adhoc: cursor lock", 0) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(CursorLockClubs, P2sRowsAreTheClubHisSidePlays) {
    constexpr u32 U = PAD_UP, D = PAD_DOWN, X = PAD_CROSS;
    const struct Case {
        const char* what;
        s8 guestSide;
        std::vector<u32> pads;   // TRIANGLE follows
        int p1Row, p2Row;
        u16 p2Club;
    } cases[] = {
        {"beside the host: the host's club", -1, {D, X, D, X}, 1, 3, 70},
        {"on the other side: his own club", 1, {D, X, D, X}, 1, 3, 74},
        {"UP from row 1 wraps to 10", 1, {X, U, X}, 10, 2, 74},
        {"ten DOWNs come round to row 1, past 10 and never 0", 1, {X, D, D, D, D, D, D, D, D, D, D, X}, 1, 2, 74},
        {"P1 is never dropped on P2's row, even on another club", 1, {X, D, X, X, PAD_TRIANGLE, D, D, X}, 1, 2, 74},
        {"P2 is never dropped on P1's row", -1, {D, X, U, X, D, D, X}, 1, 3, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        am_role = 1;
        cselSetSide(0, -1), cselSetSide(1, c.guestSide);
        logClearCaptured();
        EXPECT_EQ(mod_adhoc_cursor_lock_club(kCursorLockP1), 70);
        EXPECT_EQ(mod_adhoc_cursor_lock_club(kCursorLockP2), c.p2Club);
        EXPECT_EQ(run(13), 14);
        u8* p1 = mod_adhoc_cursor_lock_record(kCursorLockP1);
        u8* p2 = mod_adhoc_cursor_lock_record(kCursorLockP2);
        EXPECT_EQ(p1, adhocTeamRecPeer());
        EXPECT_EQ(club(p1), 70);
        EXPECT_EQ(club(p2), c.p2Club);
        EXPECT_EQ(p1 == p2, c.p2Club == 70);
        // The empty database's eleven stand in: P1's rows name players 0-10,
        // P2's own club 20-30.
        for (int j = 0; j < 11; ++j) p1[10 + j] = u8(j);
        if (p2 != p1)
            for (int j = 0; j < 11; ++j) p2[10 + j] = u8(20 + j);
        EXPECT_EQ(run(14), 15);
        for (u32 p : c.pads) EXPECT_EQ(run(15, p), 15);
        EXPECT_EQ(run(15, PAD_TRIANGLE), 16);
        const u8 s1 = u8(c.p1Row), s2 = u8((p2 != p1 ? 20 : 0) + c.p2Row);
        EXPECT_EQ(am_info.buffer[8], s1);
        EXPECT_EQ(am_info.buffer[9], s2);
        const std::vector<std::string> want = {
            "adhoc: cursor lock clubs: P1 club 70, P2 club " + std::to_string(c.p2Club),
            "adhoc: cursor lock: P1 slot " + std::to_string(s1) + ", P2 slot " + std::to_string(s2),
        };
        EXPECT_EQ(lockLines(), want);

        // The guest takes the same slots and logs the same lines.
        std::vector<u8> lock(am_info.buffer, am_info.buffer + 12);
        cselUserSetSlot(0, 255), cselUserSetSlot(1, 255);
        logClearCaptured();
        am_role = 2;
        am_info.sync = 0;
        EXPECT_EQ(run(17), 18);
        EXPECT_EQ(run(18), 19);
        adhocSetupMessage(AMDT_CURSORLOCK, lock.data(), nullptr);
        EXPECT_EQ(run(19), MOD_ADHOC_STEP_GAME_CONNECT);
        EXPECT_EQ(lockLines(), want);
        mod_adhoc_dialog_close();

        // In the match the guest's user plays his marker's player on his side.
        adhMatchUsersFromMembers(2, false);
        const MatchUserBlock* b = mchUserBlock();
        EXPECT_EQ(b->users[0].side, 0);
        EXPECT_EQ(b->users[0].lockedSlot, s1);
        EXPECT_EQ(b->users[1].side, c.guestSide > 0 ? 1 : 0);
        EXPECT_EQ(b->users[1].switchMode, 0);
        EXPECT_EQ(b->users[1].lockedSlot, s2);
    }
}

// A client shows the wait, then takes the host's slots once they come.
TEST_F(CursorLock, AClientTakesTheHostsSlots) {
    am_role = 2;
    cselUserSetLevel(0, 5);
    EXPECT_EQ(run(17), 18);
    EXPECT_EQ(cselUserLevel(0), 0);
    EXPECT_EQ(run(18), 19);
    EXPECT_EQ(run(19), 19);
    std::vector<u8> lock(12, 0);
    const u32 type = AMDT_CURSORLOCK, size = 12;
    std::memcpy(lock.data(), &type, 4);
    std::memcpy(lock.data() + 4, &size, 4);
    lock[8] = 3, lock[9] = 7;
    adhocSetupMessage(AMDT_CURSORLOCK, lock.data(), nullptr);
    EXPECT_EQ(run(19), MOD_ADHOC_STEP_GAME_CONNECT);
    EXPECT_EQ(cselUserSlot(0), 3);
    EXPECT_EQ(cselUserSlot(1), 7);
}

}  // namespace
