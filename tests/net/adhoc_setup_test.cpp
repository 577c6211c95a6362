// The ad hoc set-up flow: its dialogs and timer, the lobby and join steps, the
// error filter, the set-up messages and the Vuroduz stages.
#include "console/kernel.h"
#include "net/adhoc_unit_rig.h"
#include "console/log.h"
#include "console/memory.h"
#include "console/netadhoc/netadhoc.h"
#include "console/power.h"
#include "console/utility.h"
#include "football/database.h"
#include "football/teams.h"
#include "net/adhoc_core.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_env.h"
#include "sound/misc/adhoc_envset_flag.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_screens.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "net/adhoc_teams.h"
#include "net/online_dialog.h"
#include "net/session_bytes.h"
#include "net/session_records.h"
#include "overlay_image.h"
#include "overlays/common/standin.h"
#include "overlays/select/select.h"
#include "overlays/select1/select1_net.h"
#include "runtime/overlay.h"
#include "screens/setup/setup_services.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/pad.h"
#include "screens/setup/side_select.h"
#include "screens/setup/setup_flow.h"
#include "overlays/formation/formation_lock.h"
#include "screens/setup/match_ball.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

void press(u32 buttons) { const_cast<PadState*>(padGetState(0))->pressed = buttons; }
void waitMs(u32 ms) { sceKernelDelayThread(ms * 1000); }

struct AdhocSetup : ::testing::Test {
    void SetUp() override {
        adhocUnitBoot();
        gwbSetGameMode(0);
        mod_adhoc_reset_for_test();
        mod_adhoc_reset_members();
        press(0);
    }
    void TearDown() override {
        press(0);
        mod_adhoc_reset_for_test();
        adhocMatchingShutdown();
        netadhoc::reset();
        kernel::halt();
    }
};

std::vector<u8> message(u32 type, u32 size) {
    std::vector<u8> m(size, 0);
    std::memcpy(m.data(), &type, 4);
    std::memcpy(m.data() + 4, &size, 4);
    return m;
}

TEST_F(AdhocSetup, TimerStopsStartsAndExpiresAtExactlyItsTime) {
    EXPECT_EQ(mod_adhoc_timer(0), 1);   // nothing ran
    EXPECT_EQ(mod_adhoc_timer(2000), 0);
    waitMs(1999);
    EXPECT_EQ(mod_adhoc_timer(2000), 0);
    waitMs(1);
    EXPECT_EQ(mod_adhoc_timer(2000), 1);   // now - start == ms
    EXPECT_EQ(mod_adhoc_timer(2000), 0);   // a new start
    mod_adhoc_timer_hold();
    waitMs(5000);
    EXPECT_EQ(mod_adhoc_timer(2000), 0);   // held
    EXPECT_EQ(mod_adhoc_timer(0), 1);
}

TEST_F(AdhocSetup, TheOtherSideHasFifteenSecondsAfterTheTeamScreensMinute) {
    adhoc_team_select_reset();
    mod_adhoc_timer(60000);
    waitMs(59999);
    EXPECT_EQ(adhoc_decision_window(), 0);   // the minute still runs
    waitMs(1);
    EXPECT_EQ(adhoc_decision_window(), 1);
    EXPECT_EQ(mod_adhoc_dialog_message(), 0x00C8010Du);
    EXPECT_STREQ(mod_adhoc_dialog_line(), "The other side has 15 seconds to decide.");
    waitMs(1000);
    EXPECT_EQ(adhoc_decision_window(), 1);
    EXPECT_STREQ(mod_adhoc_dialog_line(), "The other side has 14 seconds to decide.");
    waitMs(13999);
    EXPECT_EQ(adhoc_decision_window(), 1);
    EXPECT_STREQ(mod_adhoc_dialog_line(), "The other side has 1 seconds to decide.");
    EXPECT_EQ(adhocMatchingGetErrorCode(), 0);
    waitMs(1);
    EXPECT_EQ(adhoc_decision_window(), -1);
    EXPECT_EQ(am_get_error_kind(), 0);
    EXPECT_EQ(adhocMatchingGetErrorCode(), 8);
    EXPECT_EQ(am_get_error_step(), 1);
    mod_adhoc_dialog_close();

    // A minute that ran out on the screen and is held starts the window at once.
    adhoc_team_select_reset();
    mod_adhoc_timer_hold();
    EXPECT_EQ(adhoc_decision_window(), 1);
    EXPECT_STREQ(mod_adhoc_dialog_line(), "The other side has 15 seconds to decide.");
    mod_adhoc_dialog_close();
}

TEST(OnlineText, OnlyALonePercentSIsFilledIn) {
    const struct { const char* format; const char* out; } cases[] = {
        {"%s seconds left.", "9 seconds left."},
        {"Left: %s", "Left: 9"},
        {"No place", "No place 9"},
        {"%s and %s", "%s and %s 9"},
        {"%d%s", "%d%s 9"},
    };
    for (const auto& c : cases) {
        char out[64];
        onlFillText(c.format, "9", out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.format;
    }
}

TEST_F(AdhocSetup, DialogKindsAnswerByTheirButtons) {
    struct Case {
        int kind;
        std::vector<u32> presses;
        int result;
    } cases[] = {
        {0, {PAD_TRIANGLE}, 1},           {1, {PAD_CROSS}, 1},
        {2, {PAD_CROSS}, 2},              {1, {PAD_DOWN, PAD_CROSS}, 2},
        {4, {PAD_UP, PAD_CROSS}, 3},      {4, {PAD_DOWN, PAD_DOWN, PAD_DOWN, PAD_CROSS}, 1},
        {5, {PAD_TRIANGLE}, 3},           {3, {PAD_TRIANGLE}, 3},
    };
    for (const Case& c : cases) {
        press(0);
        ASSERT_EQ(mod_adhoc_dialog(0x100, c.kind, nullptr), 0);
        int r = 0;
        for (u32 p : c.presses) {
            press(p);
            r = mod_adhoc_dialog(0, 0, nullptr);
        }
        EXPECT_EQ(r, c.result) << "kind " << c.kind;
        EXPECT_FALSE(mod_adhoc_dialog_is_open());
    }
    press(0);
    mod_adhoc_dialog(0x100, 6, nullptr);
    press(PAD_CROSS);
    EXPECT_EQ(mod_adhoc_dialog(0x200, 0, nullptr), 0);   // kind 6 only closes by the caller
    EXPECT_EQ(mod_adhoc_dialog_message(), 0x100u);         // not replaced while open
}

TEST_F(AdhocSetup, RoomResultsOf82OrMoreStayInTheRoomList) {
    ModAdhocWork* w = mod_adhoc_work();
    w->step = MOD_ADHOC_STEP_ROOM_SELECT;
    for (auto [result, next] : {std::pair{82, 3}, {90, 3}, {81, 81}, {6, 6}, {-1, 3}}) {
        w->roomCmdIndex = 0;
        w->roomCmdResult = result;
        EXPECT_EQ(mod_am_room_select(), next) << result;
        EXPECT_EQ(w->roomCmdIndex, -1);
    }
    // OK without a current room sends nothing and stays.
    mod_adhoc_room_command(0);
    EXPECT_EQ(w->roomCmdResult, MOD_ADHOC_STEP_ROOM_SELECT);
    mod_adhoc_room_command(6);
    EXPECT_EQ(w->roomCmdResult, MOD_ADHOC_STEP_EXIT);
}

TEST_F(AdhocSetup, HostStartCountdownTimesOutOnlyAfterTenSeconds) {
    mod_adhoc_work()->disconnectStart = adhocMsTime();
    waitMs(10000);
    mod_am_disconnect_countdown();
    EXPECT_EQ(am_get_error_kind(), 0);
    EXPECT_EQ(adhocMatchingGetErrorCode(), 0);
    waitMs(1);
    mod_am_disconnect_countdown();
    EXPECT_EQ(am_get_error_kind(), 1);
    EXPECT_EQ(adhocMatchingGetErrorCode(), 8);
}

TEST_F(AdhocSetup, EachJoinWaitHasTheWholeBudget) {
    am_role = 2;
    for (int join = 0; join < 2; ++join) {
        am_info_clear();
        int step = MOD_ADHOC_STEP_JOIN_WAIT, frames = 0;
        while (step == MOD_ADHOC_STEP_JOIN_WAIT && frames < 2000) step = mod_am_join_wait(), ++frames;
        EXPECT_EQ(step, MOD_ADHOC_STEP_ERROR);
        EXPECT_EQ(frames, 600) << "join " << join;
        EXPECT_EQ(adhocMatchingGetErrorCode(), 8);
        EXPECT_EQ(am_get_error_step(), 6);
    }
}

TEST_F(AdhocSetup, EventsMapToStepsByRole) {
    struct Case {
        s32 role, event, recorded, current, end, next;
    } cases[] = {
        {1, 8, 0, 12, 0, 70}, {1, 3, 4, 4, 0, 4},  {1, 10, 0, 12, 0, 70}, {1, 10, 0, 12, 1, 12},
        {1, 5, 0, 12, 0, 12}, {2, 4, 3, 3, 0, 70}, {2, 8, 0, 9, 1, 70},   {2, 3, 3, 3, 0, 3},
        {2, 3, 4, 4, 0, 70},  {2, 10, 3, 3, 1, 3}, {2, 10, 9, 9, 0, 70},  {2, 6, 4, 4, 0, 4},
    };
    for (const Case& c : cases) {
        am_role = c.role;
        am_info.adhocmatchingEnd = u8(c.end);
        EXPECT_EQ(mod_adhoc_map_event(c.event, c.recorded, c.current), c.next)
            << "role " << c.role << " event " << c.event << " recorded " << c.recorded;
    }
}

TEST_F(AdhocSetup, QuitConfirmReturnsAtOnceOutsideGameMode17) {
    ModAdhocWork* w = mod_adhoc_work();
    gwbSetGameMode(16);
    w->step = MOD_ADHOC_STEP_QUIT_CONFIRM;
    w->returnStep = 42;
    w->filterHold = 1;
    Mod_AdhocMatching();
    EXPECT_EQ(w->step, 42);
    EXPECT_FALSE(mod_adhoc_dialog_is_open());
    for (int idle : {8, 81, 120}) {
        w->step = idle;
        Mod_AdhocMatching();
        EXPECT_EQ(w->step, idle);
    }
}

// The error dialog closing over the menus gives the screen back to the select
// overlay's header title and button guide; with another overlay in the
// menus' area it leaves both.
TEST_F(AdhocSetup, TheErrorDialogHandsTheMenusTheirHeaderBack) {
    adhocUnitUserTeams();
    ovlInit();
    constexpr u32 kScratch = 0x09300000;
    for (bool menus : {false, true}) {
        SCOPED_TRACE(menus);
        if (menus) {
            const std::vector<u8> image = stiImageBuild(*stiForOverlay(kSloOverlay));
            std::memcpy(mem::ptr(kScratch), image.data(), image.size());
            ASSERT_EQ(ovlRestoreAndInit(kSloOverlay, mem::ptr(kScratch)), 1);
        }
        EXPECT_EQ(sloHeaderTitle() != 0, menus);
        mstGuidePreset(40);
        ModAdhocWork* w = mod_adhoc_work();
        w->step = MOD_ADHOC_STEP_ERROR_WAIT;
        press(PAD_CROSS);
        Mod_AdhocMatching();
        press(0);
        EXPECT_EQ(w->step, MOD_ADHOC_STEP_EXIT);
        EXPECT_EQ(mstGuidePresetNow(), menus ? 2 : 40);
    }
    ovlClearArea(kSloArea);
}

TEST_F(AdhocSetup, LegendsKindFollowsTheModeWordInGameMode16Only) {
    struct Case {
        u8 mode;
        u32 screen, state, variant;
        int kind;
    } cases[] = {{16, 6, 1, 0, 1}, {16, 6, 0, 1, 2}, {16, 6, 0, 0, 0}, {16, 6, 2, 0, 0}, {16, 3, 1, 0, 0}, {17, 6, 1, 0, 0}};
    for (const Case& c : cases) {
        gwbSetGameMode(c.mode);
        mod_adhoc_set_mode_word(c.screen, c.state, c.variant);
        EXPECT_EQ(mod_adhoc_legends_kind(), c.kind);
    }
}

TEST_F(AdhocSetup, BadPeerDataIsDroppedAndGoodDataTaken) {
    AdhocMemberWork* mw = mod_adhoc_members();
    // Host: a side-sync index outside 0-7 changes nothing.
    auto side = message(AMDT_SIDESYNC, 18);
    side[8] = 9;
    adhocSetupMessage(AMDT_SIDESYNC, side.data(), nullptr);
    EXPECT_EQ(mw->sideReceived, 0);
    side[8] = 3;
    adhocSetupMessage(AMDT_SIDESYNC, side.data(), nullptr);
    EXPECT_EQ(mw->ready[3], 1);

    // Client: cursor-lock slots above 31 (255 none is fine).
    am_role = 2;
    auto lock = message(AMDT_CURSORLOCK, 12);
    lock[8] = 40;
    lock[9] = 2;
    cselUserSetSlot(0, 7);
    adhocSetupMessage(AMDT_CURSORLOCK, lock.data(), nullptr);
    EXPECT_EQ(cselUserSlot(0), 7);
    EXPECT_EQ(adhoc_sync_check(), 0);
    lock[8] = 255;
    adhocSetupMessage(AMDT_CURSORLOCK, lock.data(), nullptr);
    EXPECT_EQ(cselUserSlot(0), 255);
    EXPECT_EQ(cselUserSlot(1), 2);
    EXPECT_EQ(adhoc_sync_check(), 1);

    // Client: a pairing order that is no permutation of the members (a host alone: {0}).
    auto pair = message(AMDT_PAIR, 40);
    pair[16] = 1;
    std::memset(pair.data() + 24, 0xFF, 16);
    adhocSetupMessage(AMDT_PAIR, pair.data(), nullptr);
    EXPECT_EQ(adhoc_sync_check(), 0);
    pair[16] = 0;
    adhocSetupMessage(AMDT_PAIR, pair.data(), nullptr);
    EXPECT_EQ(adhoc_sync_check(), 1);

    // Unknown team ids and player ids.
    auto team = message(AMDT_TEAMID, 10);
    const u16 bad = 900;
    std::memcpy(team.data() + 8, &bad, 2);
    adhocSetupMessage(AMDT_TEAMID, team.data(), am_get_host_mac());
    EXPECT_EQ(adhoc_sync_check(), 0);
    auto alt = message(AMDT_ALTERNATE, 88);
    std::memset(alt.data() + 8, 0xFF, 80);
    const u16 stranger = 12;
    std::memcpy(alt.data() + 10, &stranger, 2);
    adhocSetupMessage(AMDT_ALTERNATE, alt.data(), nullptr);
    EXPECT_EQ(adhoc_sync_check(), 0);
}

// The Vuroduz roads' member clubs: the host files a client's club under the
// member whose MAC sent it; a client takes every member's club from the
// host's answer, refuses a list with an unknown club and keeps them over the
// stages' member reset.
TEST_F(AdhocSetup, MemberClubsComeInByTheirSendersAndStayOverTheReset) {
    u8* g = a4p_groupinfo_get();
    std::memset(g, 0, kGroupInfoSize);
    g[0] = 2;
    const u8 host[6] = {2, 0, 0, 0, 0, 1}, child1[6] = {2, 0, 0, 0, 0, 2}, child2[6] = {2, 0, 0, 0, 0, 3},
             stranger[6] = {2, 0, 0, 0, 0, 9};
    std::memcpy(g + kGiHostMac, host, 6);
    std::memcpy(g + kGiChildMacs, child1, 6);
    std::memcpy(g + kGiChildMacs + 6, child2, 6);
    mod_adhoc_member_teams_clear();
    AdhocMemberWork* w = mod_adhoc_members();
    auto club = [](u16 team) {
        auto m = message(AMDT_TEAMID, 10);
        std::memcpy(m.data() + 8, &team, 2);
        return m;
    };
    adhocSetupMessage(AMDT_TEAMID, club(80).data(), stranger);
    adhocSetupMessage(AMDT_TEAMID, club(74).data(), child2);
    EXPECT_EQ(w->memberTeam[2], 74);
    EXPECT_EQ(w->memberTeam[1], 0xFFFF);
    EXPECT_EQ(adhoc_sync_check(), 0);   // one of two clients
    adhocSetupMessage(AMDT_TEAMID, club(68).data(), child1);
    EXPECT_EQ(w->memberTeam[1], 68);
    EXPECT_EQ(adhoc_sync_check(), 1);

    am_role = 2;
    am_set_host_mac(host);
    mod_adhoc_member_teams_clear();
    auto answer = message(AMDT_TEAMID, 26);
    const u16 teams[8] = {67, 68, 74, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    std::memcpy(answer.data() + 8, &teams[0], 2);
    std::memcpy(answer.data() + 10, teams, 16);
    answer[10 + 2 * 3] = 0x84;   // member 3: club 900
    answer[11 + 2 * 3] = 0x03;
    adhocSetupMessage(AMDT_TEAMID, answer.data(), host);
    EXPECT_EQ(w->memberTeam[1], 0xFFFF);
    EXPECT_EQ(adhoc_sync_check(), 1);   // the host's answer ends the wait all the same
    std::memcpy(answer.data() + 10, teams, 16);
    adhocSetupMessage(AMDT_TEAMID, answer.data(), stranger);
    EXPECT_EQ(w->memberTeam[2], 0xFFFF);   // not from the host
    adhocSetupMessage(AMDT_TEAMID, answer.data(), host);
    mod_adhoc_reset_members();
    EXPECT_EQ(std::memcmp(w->memberTeam, teams, 16), 0);
}

TEST_F(AdhocSetup, TeamSelectCursorsOffTheGridAreDropped) {
    EXPECT_EQ(s1oTeamAt(0, 0), 67);
    EXPECT_EQ(s1oTeamAt(4, 26), 201);
    EXPECT_EQ(s1oTeamAt(5, 0), 0xFFFF);
    S1oTeamCursor c{0, 0, 0, 0, 2, 3};
    EXPECT_TRUE(s1oTeamCursorOnGrid(c));
    c.row = 27;
    EXPECT_FALSE(s1oTeamCursorOnGrid(c));   // the career row has its first cell only
    c.column = 0;
    EXPECT_EQ(s1oTeamAt(0, 27), 363);
    EXPECT_TRUE(s1oTeamCursorOnGrid(c));
    c.row = 28;
    EXPECT_FALSE(s1oTeamCursorOnGrid(c));
}

TEST_F(AdhocSetup, CursorLockMovesMarkersAndRefusesTheOtherRow) {
    u8* rec = adhocTeamRecPeer();
    for (int j = 0; j < 11; ++j) rec[10 + j] = u8(j);
    mod_adhoc_cursor_lock_build();
    AdhocMemberWork* w = mod_adhoc_members();
    auto frame = [](u32 p) {
        press(p);
        return mod_adhoc_cursor_lock_step();
    };
    frame(PAD_CROSS);   // picks up P1 on row 1
    EXPECT_EQ(w->lockState, 1);
    frame(PAD_DOWN);    // row 2: the P2 row
    frame(PAD_CROSS);
    EXPECT_EQ(w->lockState, 1);   // refused: still in hand
    EXPECT_EQ(w->p1Row, 1);
    frame(PAD_UP);
    frame(PAD_UP);      // 2 -> 1 -> 10
    EXPECT_EQ(w->cursorRow, 10);
    frame(PAD_CROSS);
    EXPECT_EQ(w->p1Row, 10);
    frame(PAD_DOWN);
    EXPECT_EQ(w->cursorRow, 1);   // 10 wraps to 1
    EXPECT_EQ(frame(PAD_TRIANGLE), 2);
    EXPECT_EQ(cselUserSlot(0), 10);
    EXPECT_EQ(cselUserSlot(1), 2);
}

TEST_F(AdhocSetup, PairingAndAlternateDeals) {
    mod_adhoc_pair_draw(1);
    EXPECT_EQ(mod_adhoc_pair_order(0), 0);
    for (int n = 2; n <= 8; ++n) {
        mod_adhoc_pair_draw(n);
        u8 order[8];
        for (int i = 0; i < 8; ++i) order[i] = mod_adhoc_pair_order(i);
        EXPECT_TRUE(mod_adhoc_pair_is_permutation(order, n)) << n;
    }
    mod_adhoc_alternate_draw();
    for (int row = 0; row < 8; ++row) EXPECT_EQ(mod_adhoc_members()->alternate[row][0], 0) << row;
}

// A guest's leave reaches the host's lobby: the member goes from the group,
// the next member list carries the group without it and the lobby names
// who left. Outside the lobby the leave is an error at that step; after the
// host's set-up has ended it is no longer heard.
TEST_F(AdhocSetup, TheHostsLobbyDropsALeaverAndNamesIt) {
    mod_adhoc_set_step(kLobbyMainStep);
    ASSERT_EQ(adhocMatchingStart(0, 8), 0);
    u8* g = a4p_groupinfo_get();
    std::vector<u8> peer(kPeerInfoSize, 0);
    u8 macs[4][6];
    for (int i = 0; i < 4; ++i) {
        netadhoc::macOf(i + 2, macs[i]);
        std::snprintf(reinterpret_cast<char*>(peer.data()), 32, "GUEST%d", i + 2);
        peer[kPiBlock] = u8(0x40 + i);
        ASSERT_EQ(a4p_groupinfo_add_child(g, macs[i], peer.data()), i);
        a4p_groupinfo_add_child(g, macs[i], nullptr);
    }
    logCapture(true);
    logClearCaptured();
    s1oLobbyStep(1);
    EXPECT_TRUE(logContains(", GUEST2, GUEST3, GUEST4, GUEST5"));
    const u8 stranger[6] = {2, 0, 0, 0, 0, 0x77};
    adhocMatchingHostHandler(0, 3, const_cast<u8*>(stranger), 0, nullptr);
    adhocMatchingHostHandler(0, 3, macs[1], 0, nullptr);   // GUEST3 leaves
    EXPECT_EQ(adhocMatchingGetClientNum(), 3);
    EXPECT_EQ(std::memcmp(a4p_groupinfo_child_mac(1), macs[2], 6), 0);
    EXPECT_EQ(am_info.buffer[12], 3);   // the member list's group: three children
    EXPECT_EQ(am_get_error_kind() | adhocMatchingGetErrorCode(), 0);
    s1oLobbyStep(1);
    EXPECT_TRUE(logContains("adhoc: GUEST3 left the lobby"));
    EXPECT_TRUE(logContains(", GUEST2, GUEST4, GUEST5"));

    mod_adhoc_set_step(MOD_ADHOC_STEP_SETUP_MENU);
    adhocMatchingHostHandler(0, 10, macs[3], 0, nullptr);   // GUEST5, in the set-up
    EXPECT_EQ(adhocMatchingGetErrorCode(), 10);
    EXPECT_EQ(am_get_error_step(), MOD_ADHOC_STEP_SETUP_MENU);
    // The last child's slot keeps nothing of it.
    EXPECT_EQ(adhocMatchingGetClientNum(), 2);
    EXPECT_EQ(a4p_groupinfo_name(3)[1], 0);
    EXPECT_EQ(g[kGiBlocks + 48 * 3], 0);
    EXPECT_EQ(Mod_ErrorFilter(), MOD_ADHOC_STEP_ERROR);

    am_info_clear();
    am_info.adhocmatchingEnd = 1;
    adhocMatchingHostHandler(0, 10, macs[0], 0, nullptr);
    EXPECT_EQ(adhocMatchingGetClientNum(), 2);
    EXPECT_EQ(adhocMatchingGetErrorCode(), 0);
    logCapture(false);
}

// Three members (the host and two clients) with a dealt table: lot L is row
// L / 4, column 1 + L % 4; the third row's last column has no player.
struct Auction : AdhocSetup {
    AdhocMemberWork* w = nullptr;
    void SetUp() override {
        AdhocSetup::SetUp();
        deal();
    }
    void deal() {
        a4p_groupinfo_get()[0] = 2;
        w = mod_adhoc_members();
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 5; ++c) w->alternate[r][c] = c == 0 ? 0 : u16(4603 + r * 5 + c);
        w->alternate[2][4] = 0xFFFF;
        w->auctionOpened = adhocMsTime();
    }
    static u16 lot(int l) { return u16(4603 + (l / 4) * 5 + 1 + l % 4); }
    static std::vector<u8> bid(s32 sender, s32 lot, u32 amount, u32 phase = 0) {
        auto m = message(AMDT_OVL_42, 24);
        std::memcpy(m.data() + 8, &sender, 4);
        std::memcpy(m.data() + 12, &phase, 4);
        std::memcpy(m.data() + 16, &lot, 4);
        std::memcpy(m.data() + 20, &amount, 4);
        return m;
    }
};

TEST_F(Auction, EachLotGoesToItsHighestBidTheLowerMemberOnATie) {
    constexpr u16 none = 0xFFFF;
    struct Case {
        const char* what;
        s8 lots[3];
        u16 amount[3];
        u16 won[3];
        u16 price[3];
    } cases[] = {
        {"distinct lots", {4, 0, 1}, {100, 200, 50}, {lot(4), lot(0), lot(1)}, {100, 200, 50}},
        {"the highest bid", {4, 4, 4}, {100, 300, 200}, {none, lot(4), none}, {0, 300, 0}},
        {"a tie", {5, 5, 5}, {100, 150, 150}, {none, lot(5), none}, {0, 150, 0}},
        {"nothing and a pass never win", {2, -1, 2}, {0, 400, 10}, {none, none, lot(2)}, {0, 0, 10}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) w->bids[i] = {c.lots[i], 1, c.amount[i]};
        mod_adhoc_auction_decide(3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(w->auctionWon[i], c.won[i]) << c.what << " member " << i;
            EXPECT_EQ(w->auctionPrice[i], c.price[i]) << c.what << " member " << i;
        }
    }
    EXPECT_EQ(mod_adhoc_auction_lot(11), 0xFFFF);   // no player
    EXPECT_EQ(mod_adhoc_auction_lot(12), 0xFFFF);   // beyond the three rows
}

// The host waits for one good bid from every member, drops bad ones, and
// then sends its decision, which a client takes whole or not at all.
TEST_F(Auction, HostDecidesOnceEveryMemberHasBidAndClientsTakeItsDecision) {
    ASSERT_EQ(mod_adhoc_auction_bid(4, 100), 0);
    EXPECT_EQ(mod_adhoc_auction_wait(), 0);
    const std::vector<u8> bad[] = {bid(0, 4, 100), bid(3, 4, 100), bid(1, 11, 100), bid(1, 12, 100), bid(1, 4, 1001),
                                   bid(1, 4, 100, 1)};
    for (const auto& m : bad) adhocAuctionMessage(m.data());
    EXPECT_FALSE(w->bids[1].in);
    adhocAuctionMessage(bid(1, 4, 300).data());
    adhocAuctionMessage(bid(1, 0, 900).data());   // a second bid changes nothing
    EXPECT_EQ(mod_adhoc_auction_wait(), 0);       // member 2 has not bid
    EXPECT_EQ(am_info.adhocmatchingEnd, 0);
    adhocAuctionMessage(bid(2, -1, 500).data());
    EXPECT_EQ(mod_adhoc_auction_wait(), 1);   // no joined child: the send ends at once
    EXPECT_EQ(am_info.adhocmatchingEnd, 1);
    const u16 won[3] = {0xFFFF, lot(4), 0xFFFF};
    EXPECT_EQ(std::memcmp(w->auctionWon, won, 6), 0);
    EXPECT_EQ(w->auctionPrice[1], 300);
    EXPECT_EQ(am_get_error_kind() | adhocMatchingGetErrorCode(), 0);

    std::vector<u8> decision(am_info.buffer, am_info.buffer + 48);
    am_role = 2;
    std::memset(w->auctionWon, 0, sizeof w->auctionWon);
    auto forged = decision;
    forged[16] = 12;   // member 0 won player 12: no lot
    forged[17] = 0;
    adhocAuctionMessage(forged.data());
    adhocAuctionMessage(bid(1, 4, 100).data());   // a bid is no decision
    EXPECT_EQ(w->auctionDecided, 0);
    adhocAuctionMessage(decision.data());
    EXPECT_EQ(w->auctionDecided, 1);
    EXPECT_EQ(std::memcmp(w->auctionWon, won, 6), 0);
    EXPECT_EQ(mod_adhoc_auction_wait(), 1);
}

// A member that never bids ends the host's wait a minute after the bidding
// minute, and a client's wait for the decision half a minute after that.
TEST_F(Auction, AWaitBeyondItsLimitIsATimeOutAtTheAuctionStep) {
    for (auto [role, limit] : {std::pair{1, 120000u}, {2, 150000u}}) {
        am_info_clear();
        am_role = role;
        w->auctionOpened = adhocMsTime();
        waitMs(limit - 1);
        EXPECT_EQ(mod_adhoc_auction_wait(), 0);
        EXPECT_EQ(adhocMatchingGetErrorCode(), 0) << role;
        waitMs(1);
        EXPECT_EQ(mod_adhoc_auction_wait(), 0);
        EXPECT_EQ(adhocMatchingGetErrorCode(), 8) << role;
        EXPECT_EQ(am_get_error_step(), MOD_ADHOC_STEP_AUCTION_MAIN) << role;
    }
}

// The screen: the cursor starts on the next member's first lot at 100; the
// pad moves it and the bid, CROSS places it, and at the screen's minute the
// bid under the cursor goes. The winner pays out of its budget.
TEST_F(Auction, TheScreenBidsByThePadOrAtItsMinute) {
    auto frame = [](u32 p) {
        press(p);
        const int next = s1oAuctionStep();
        press(0);
        return next;
    };
    EXPECT_EQ(frame(0), MOD_ADHOC_STEP_AUCTION_MAIN);   // opens
    frame(PAD_RIGHT);
    frame(PAD_UP);
    frame(PAD_CROSS);
    EXPECT_EQ(w->auctionState, kAuctionWaiting);
    EXPECT_EQ(w->bids[0].lot, 5);
    EXPECT_EQ(w->bids[0].amount, 150);

    mod_adhoc_reset_members();
    deal();
    frame(0);
    waitMs(59999);
    frame(0);
    EXPECT_EQ(w->auctionState, kAuctionBidding);
    waitMs(1);
    frame(0);
    EXPECT_EQ(w->bids[0].lot, 4);
    EXPECT_EQ(w->bids[0].amount, 100);
    adhocAuctionMessage(bid(1, 0, 50).data());
    adhocAuctionMessage(bid(2, 0, 60).data());
    EXPECT_EQ(frame(0), MOD_ADHOC_STEP_GAME_CONNECT);
    EXPECT_EQ(w->word1000, 900);
}

TEST_F(AdhocSetup, TeamRecordsKeepNoPointerAndRefuseSquadBytesAbove31) {
    std::vector<u8> rec(kNetTeamRecord, 0);
    rec[0] = 0x12;
    rec[3] = 0x08;
    rec[368] = 67;   // a known club
    adhocTeamRecordForWire(rec.data());
    EXPECT_EQ(rec[0] | rec[1] | rec[2] | rec[3], 0);
    EXPECT_TRUE(adhocTeamRecordSane(rec.data()));
    rec[10 + 5] = 32;
    EXPECT_FALSE(adhocTeamRecordSane(rec.data()));
}

// A wire team record laid out by hand: the pointer word at 0, the squad order
// bytes from 10, the club id at 368, the source players from 4340 and the
// squad ids from 4404 (u16 each).
struct WireTeam {
    std::vector<u8> b = std::vector<u8>(kNetTeamRecord, 0);
    WireTeam(u16 club, u16 squadBase) {
        put16(368, club);
        for (int k = 0; k < 32; ++k) b[10 + k] = u8(k);
        for (int i = 0; i < 18; ++i) {   // 18 players, the rest of the lists empty
            put16(4340 + 2 * i, u16(100 + i));
            put16(4404 + 2 * i, u16(squadBase + i));
        }
        b[0] = 0x78, b[3] = 0x08;   // a pointer from the other console
    }
    void put16(int at, u16 v) { std::memcpy(b.data() + at, &v, 2); }
};

TEST_F(AdhocSetup, ReceivedTeamRecordsRefuseUnknownIdsAndSquadBytesAbove31) {
    struct Case {
        const char* what;
        int at;   // -1: a one-byte squad order entry at 10 + 5
        u16 value;
        const char* fault;
    } const cases[] = {
        {"sound", 368, 67, nullptr},
        {"last club", 368, 201, nullptr},
        {"no club", 368, 0xFFFF, "unknown team id 65535"},
        {"below the clubs", 368, 66, "unknown team id 66"},
        {"above the clubs", 368, 202, "unknown team id 202"},
        {"a user team", 368, 371, "unknown team id 371"},
        {"squad byte 31", -1, 31, nullptr},
        {"squad byte none", -1, 0xFF, nullptr},
        {"squad byte 32", -1, 32, "squad order byte above 31"},
        {"last base player", 4340 + 2 * 3, 4989, nullptr},
        {"past the base players", 4340 + 2 * 3, 4990, "unknown player id 4990"},
        {"squad id of 372", 4404 + 2 * 31, 0x709F, nullptr},
        {"squad id past 372's", 4404 + 2 * 31, 0x70A0, "unknown player id 28832"},
        {"squad id below 371's", 4404, 0x705F, "unknown player id 28767"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WireTeam t(67, 0x7060);
        if (c.at < 0) t.b[10 + 5] = u8(c.value);
        else t.put16(c.at, c.value);
        const char* fault = adhocTeamRecordFault(t.b.data());
        if (!c.fault) EXPECT_EQ(fault, nullptr) << fault;
        else {
            ASSERT_NE(fault, nullptr);
            EXPECT_STREQ(fault, c.fault);
        }
        EXPECT_EQ(adhocTeamRecordSane(t.b.data()), c.fault == nullptr);
    }
}

// An empty database with the two user teams' blocks, so that clubs can be
// built into 371 and 372.
struct UserTeamBuild : AdhocSetup {
    void SetUp() override {
        AdhocSetup::SetUp();
        adhocUnitUserTeams();
    }
    void TearDown() override {
        dbResetAll();
        memShutdown();
        AdhocSetup::TearDown();
    }
    static void lay(const WireTeam& own, const WireTeam& other) {
        std::memcpy(adhocTeamRecPeer(), own.b.data(), kNetTeamRecord);
        std::memcpy(adhocTeamRecOwn(), other.b.data(), kNetTeamRecord);
    }
};

TEST_F(UserTeamBuild, EachSideBecomesItsUserTeamRepointedAnd372Renumbered) {
    for (int ownRight : {0, 1}) {
        SCOPED_TRACE(ownRight ? "own side right" : "own side left");
        lay(WireTeam(67, 0x7060), WireTeam(68, 0x7060));
        mstSetup()->teamId[0] = mstSetup()->teamId[1] = 0xFFFF;
        mod_adhoc_build_user_teams(ownRight);
        EXPECT_EQ(mstSetup()->teamId[0], 371);
        EXPECT_EQ(mstSetup()->teamId[1], 372);
        const UserTeamRecord* a = dbUserTeamRecord(371);
        const UserTeamRecord* b = dbUserTeamRecord(372);
        // Own side left: block A (own) is 371; own side right: block B is 371.
        EXPECT_EQ(a->baseTeam, ownRight ? 68 : 67);
        EXPECT_EQ(b->baseTeam, ownRight ? 67 : 68);
        // The pointer words are this console's data blocks, never the wire's.
        EXPECT_EQ(a->dataBlock.get(), dbUserTeamDataBlock(371));
        EXPECT_EQ(b->dataBlock.get(), dbUserTeamDataBlock(372));
        EXPECT_NE(a->dataBlock.get(), nullptr);
        EXPECT_EQ(a->squad[17], 0x7060 + 17);
        EXPECT_EQ(a->sourcePlayers[17], 117);
        for (int i : {0, 17}) {
            EXPECT_EQ(b->squad[i], 0x7080 + i);
            EXPECT_EQ(b->sourcePlayers[i], 0x7080 + i);
        }
        EXPECT_EQ(b->squad[18], 0);   // an empty entry stays empty
        EXPECT_EQ(b->sourcePlayers[18], 0);
    }
}

TEST_F(UserTeamBuild, AllOnOneSideBuildsOnly371) {
    lay(WireTeam(67, 0x7060), WireTeam(0xFFFF, 0x7060));
    mstSetup()->teamId[0] = 69;
    mstSetup()->teamId[1] = 70;
    mod_adhoc_build_user_teams(0);
    EXPECT_EQ(mstSetup()->teamId[0], 371);
    EXPECT_EQ(mstSetup()->teamId[1], 70);
    EXPECT_EQ(dbUserTeamRecord(371)->baseTeam, 67);
}

TEST_F(UserTeamBuild, ARecordFromAClubTravelsWithoutPointerAndPassesTheChecks) {
    std::vector<u8> rec(kNetTeamRecord, 0xEE);
    ASSERT_TRUE(adhocTeamRecordFromClub(rec.data(), 68));
    EXPECT_EQ(rec[0] | rec[1] | rec[2] | rec[3], 0);
    EXPECT_EQ(adhocTeamRecordFault(rec.data()), nullptr);
    u16 club;
    std::memcpy(&club, rec.data() + 368, 2);
    EXPECT_EQ(club, 68);
    EXPECT_FALSE(adhocTeamRecordFromClub(rec.data(), 371));   // a user team is no club
}

TEST_F(AdhocSetup, ClientKeepsTheFirstDecidedEnvironmentBlock) {
    am_role = 2;
    adhoc_env_setting_reset();
    adhoc_env_setting();   // step 0: the screen is up
    auto m = message(AMDT_ENVSET, 72);
    const u32 ball = 5;
    std::memcpy(m.data() + 8 + 24, &ball, 4);
    EXPECT_EQ(adhoc_envset_is_updated(), 0);
    adhoc_envset_data(m.data(), 72);   // not decided: taken, the next is taken too
    EXPECT_EQ(adhocEnvWord(6), 5u);
    // the accepted settings raise the sound side's update word, which the
    // network side's accessor reads
    EXPECT_EQ(adhoc_envset_is_updated(), 1);
    EXPECT_EQ(adhoc_env_get_received(), 1);
    adhoc_envset_set_updated(0);
    const u32 ball2 = 7, one = 1;
    std::memcpy(m.data() + 8 + 24, &ball2, 4);
    std::memcpy(m.data() + 68, &one, 4);
    adhoc_envset_data(m.data(), 72);
    EXPECT_EQ(adhocEnvWord(6), 7u);
    EXPECT_EQ(adhoc_env_decided(), 1);
    EXPECT_EQ(adhoc_envset_is_updated(), 1);
    adhoc_envset_set_updated(0);
    const u32 ball3 = 9;
    std::memcpy(m.data() + 8 + 24, &ball3, 4);
    adhoc_envset_data(m.data(), 72);
    EXPECT_EQ(adhocEnvWord(6), 7u);
    EXPECT_EQ(adhoc_envset_is_updated(), 0);   // refused after the decision: no update
    adhoc_env_set_received(1);
    adhoc_env_setting_term();
    EXPECT_EQ(adhoc_envset_is_updated(), 0);   // the exchange's end clears it
}

TEST_F(AdhocSetup, HostRollsARandomBallThatEveryConsoleUses) {
    adhoc_env_setting_reset();
    am_info.sync = 1;   // the opening barrier
    for (int i = 0; i < 3; ++i) adhoc_env_setting();
    adhocEnvSetWord(6, kEnvRandomBall);
    for (int i = 0; i < 3 && adhoc_env_decided() == 0; ++i) {
        press(PAD_CROSS);
        adhoc_env_setting();
        press(0);
    }
    ASSERT_EQ(adhoc_env_decided(), 1);
    const u32 rolled = adhocEnvWord(14);
    EXPECT_LT(rolled, kEnvRandomBall);
    int r = 0;
    for (int i = 0; i < 10 && r != 2; ++i) r = adhoc_env_setting();
    EXPECT_EQ(r, 2);
    EXPECT_EQ(mstSetupBall(), rolled);
}

// The flow's waits without a limit of their own (the connect, the stages'
// barriers) end after a minute with code 8, which the filter takes.
TEST_F(AdhocSetup, TheFlowsUntimedWaitsEndAfterAMinuteWithCode8) {
    ModAdhocWork* w = mod_adhoc_work();
    for (int step : {1, 19, 23, 26, 45, 49}) {
        am_info_clear();
        mod_adhoc_reset_for_test();
        while (adhocCorePollingConnect() != 0) {}   // no connection comes
        w->step = step;
        Mod_AdhocMatching();
        waitMs(59999);
        Mod_AdhocMatching();
        EXPECT_EQ(w->step, step);
        EXPECT_EQ(adhocMatchingGetErrorCode(), 0) << step;
        waitMs(1);
        Mod_AdhocMatching();
        EXPECT_EQ(adhocMatchingGetErrorCode(), 8) << step;
        EXPECT_NE(w->step, step);
    }
    // The menu's hand-over at the exit gives up at a minute too.
    am_info_clear();
    mod_adhoc_reset_for_test();
    w->step = MOD_ADHOC_STEP_EXIT_SAVE;
    logCapture(true);
    EXPECT_EQ(Mod_AdhocMatching(), 0);
    waitMs(59999);
    EXPECT_EQ(Mod_AdhocMatching(), 0);
    waitMs(1);
    EXPECT_EQ(Mod_AdhocMatching(), 1);
    EXPECT_EQ(adhocMatchingGetErrorCode(), 8);
    EXPECT_TRUE(logContains("adhoc: the menu's hand-over given up after 60000 ms, code 8"));
    logCapture(false);
}

// The shared screens' opening barrier (kit steps 3-5 among them) ends after
// a minute with code 8, on the host and on a client.
TEST_F(AdhocSetup, TheKitScreensOpeningBarrierEndsAfterAMinute) {
    for (int role : {1, 2}) {
        am_info_clear();
        am_role = role;
        adhoc_uniform_select_reset();
        adhoc_uniform_select();   // the barrier begins; a client's SYNC has nobody to go to
        am_set_error(0, 0, 0, nullptr, "test");
        waitMs(60000);
        adhoc_uniform_select();
        EXPECT_EQ(adhocMatchingGetErrorCode(), 0) << role;
        waitMs(1);
        adhoc_uniform_select();
        EXPECT_EQ(adhocMatchingGetErrorCode(), 8) << role;
        adhoc_uniform_select_term();
    }
}

// The environment screen's opening barrier, which the flow does not time:
// the host's has 15 s in the party's game modes and 60 s elsewhere, the
// client's 60 s, each then a time-out with code 8.
TEST_F(AdhocSetup, TheEnvironmentScreensOpeningBarrierEndsAtItsLimit) {
    struct Case {
        int role, mode;
        u32 limitMs;
    };
    for (const Case c : {Case{1, 0, 60000}, Case{1, 16, 15000}, Case{1, 17, 15000}, Case{2, 0, 60000}, Case{2, 16, 60000}}) {
        am_info_clear();
        am_role = c.role;
        gwbSetGameMode(c.mode);
        adhoc_env_setting_reset();
        adhoc_env_setting();   // step 0: the opening barrier begins
        am_set_error(0, 0, 0, nullptr, "test");   // a client's SYNC has nobody to go to
        waitMs(c.limitMs);
        adhoc_env_setting();
        EXPECT_EQ(adhocMatchingGetErrorCode(), 0) << c.role << " " << c.mode;
        waitMs(1);
        adhoc_env_setting();
        EXPECT_EQ(adhocMatchingGetErrorCode(), 8) << c.role << " " << c.mode;
        adhoc_env_setting_term();
    }
}

TEST_F(AdhocSetup, EntryDialogShowsThePowerNoticeOncePerRun) {
    power::setFullDrawAnswer(0);
    mod_adhoc_entry_reset_for_test();
    int noticed = 0;
    for (int run = 0; run < 2; ++run) {
        int r = -2, frames = 0;
        while (r == -2 && frames++ < 20) {
            press(0);
            if (mod_adhoc_dialog_message() == 0x03270097) ++noticed, press(PAD_CROSS);
            else if (mod_adhoc_dialog_message() == 0 && frames > 6) press(PAD_CROSS);
            r = mod_adhoc_entry_dialog();
        }
        EXPECT_EQ(r, 0) << "run " << run;   // the cursor starts on the second choice
    }
    EXPECT_EQ(noticed, 1);
    power::setFullDrawAnswer(1);
    mod_adhoc_entry_reset_for_test();
}

TEST_F(AdhocSetup, NicknamesAreCutOnWholeCharacters) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"HOST1", "HOST1"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"AB\xE2\x82", "AB"},   // a sequence cut short ends the name
        {"A\x80" "B", "A"},      // a stray continuation byte too
    };
    for (const Case& c : cases) {
        char out[48];
        std::memset(out, 'x', sizeof out);
        adhocCutName(c.in, out, 12);
        EXPECT_STREQ(out, c.out) << c.in;
    }
}

// The nickname goes into the profile's name field only: a fresh profile (its
// date 0) keeps its counts, and the peer block the others see carries the
// name, not the bytes at the profile's start.
TEST_F(AdhocSetup, ANicknameNamesTheProfileAndLeavesItsRecordsAlone) {
    struct Case {
        const char* nick;
        const char* name;
    } cases[] = {
        {"HOST1", "HOST1"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
    };
    for (const Case& c : cases) {
        std::vector<u8> prof(kSessProfileSize, 0);
        const u32 counts[] = {5, 3, 2, 17, 9};   // wins, losses, draws, goals for and against
        for (u32 i = 0; i < 5; ++i) std::memcpy(prof.data() + kSpWins + 4 * i, &counts[i], 4);
        ASSERT_EQ(sessProfileLoad(prof.data()), 1);
        utility::setNickname(c.nick);
        adhocNameProfile();
        EXPECT_STREQ(sessGetName(), c.name);
        for (u32 i = 0; i < 5; ++i) EXPECT_EQ(sbRd32(sessProfilePtr() + kSpWins + 4 * i), counts[i]) << c.nick << " " << i;
        EXPECT_EQ(sbRd32(sessProfilePtr() + kSpDate), 0u);
        // A later nickname leaves the name as it is.
        utility::setNickname("OTHER");
        adhocNameProfile();
        EXPECT_STREQ(sessGetName(), c.name);
        // Once dated, the profile's first bytes are no name either.
        sbWr32(sessProfilePtr() + kSpDate, 0x7EAC2B5Au);
        ASSERT_EQ(adhocMatchingStart(0, 4), 0);
        const u8* peer = adhocMatchingGetPeerInfo();
        ASSERT_NE(peer, nullptr);
        EXPECT_STREQ(reinterpret_cast<const char*>(peer), c.name);
        adhocMatchingShutdown();
    }
    utility::setNickname("Player");
    std::vector<u8> none(kSessProfileSize, 0);
    sessProfileLoad(none.data());
}

struct PlayerLock : AdhocSetup {
    void SetUp() override {
        AdhocSetup::SetUp();
        for (int n = 0; n < 4; ++n) cselSetSide(n, 0);
        std::memset(fmoLockBytes(0), 0xFF, 8);
        std::memset(fmoLockBytes(1), 0xFF, 8);
    }
    void TearDown() override {
        adhoc_player_lock_term();
        for (int n = 0; n < 4; ++n) cselSetSide(n, 0);
        AdhocSetup::TearDown();
    }
    std::vector<u8> lockMessage(u32 ok0, u32 ok1, const u8* row0, const u8* row1) {
        auto m = message(AMDT_PLAYERLOCK, 60);
        std::memcpy(m.data() + 8, &ok0, 4);
        std::memcpy(m.data() + 12, &ok1, 4);
        std::memcpy(m.data() + 16, row0, 8);
        std::memcpy(m.data() + 24, row1, 8);
        return m;
    }
};

TEST_F(PlayerLock, AnAllZeroRowLeavesTheLocksButTakesTheDecision) {
    cselSetSide(0, -1);   // the host on the left, a guest on the right
    cselSetSide(1, 1);
    adhoc_player_lock();
    const u8 zero[8] = {}, row[8] = {0xFF, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    auto m = lockMessage(0, 1, zero, zero);
    adhocSetupMessage(AMDT_PLAYERLOCK, m.data(), nullptr);
    EXPECT_EQ(fmoLockBytes(1)[1], 0xFF);
    m = lockMessage(0, 1, zero, row);
    adhocSetupMessage(AMDT_PLAYERLOCK, m.data(), nullptr);
    EXPECT_EQ(fmoLockBytes(1)[1], 4);
    const u8 bad[8] = {0xFF, 40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    m = lockMessage(0, 1, zero, bad);
    adhocSetupMessage(AMDT_PLAYERLOCK, m.data(), nullptr);
    EXPECT_EQ(fmoLockBytes(1)[1], 4);   // a slot above 31 drops the message
}

TEST_F(PlayerLock, CoOpEndsOnOneDecisionVersusNotOnThePeersAlone) {
    const u8 row[8] = {1, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (bool versus : {false, true}) {
        am_role = 2;
        am_child_index = 0;   // member 1, its side's leader
        cselSetSide(0, -1);
        cselSetSide(1, versus ? 1 : -1);
        adhoc_player_lock_reset();
        adhoc_player_lock();
        am_info.adhocmatchingEnd = 0;
        auto m = lockMessage(1, 0, row, row);
        adhocSetupMessage(AMDT_PLAYERLOCK, m.data(), nullptr);
        EXPECT_EQ(am_info.adhocmatchingEnd, versus ? 0 : 1) << (versus ? "versus" : "co-op");
        // A side leader's own decision is its own: the message's word for its side is not taken.
        m = lockMessage(1, 1, row, row);
        adhocSetupMessage(AMDT_PLAYERLOCK, m.data(), nullptr);
        EXPECT_EQ(am_info.adhocmatchingEnd, versus ? 0 : 1);
    }
}

TEST_F(PlayerLock, MembersTakeTheirOwnPlayerThenThePresentThenTheBackOfTheOrder) {
    // Four members on the left; the squad order is entries 0..31 in order.
    for (int n = 0; n < 4; ++n) cselSetSide(n, -1);
    u8* block = adhocTeamBlocks();
    std::memset(block, 0, kNetTeamBlock);
    u8* rec = adhocTeamRecPeer();
    for (int k = 0; k < 32; ++k) rec[10 + k] = u8(k);
    auto word = [&](int off, u32 v) { std::memcpy(block + off, &v, 4); };
    // Entry 5 is present and belongs to member 2's player; entry 7 is present and unowned.
    word(128 + 4 * 5, 1);
    word(4 * 5, 0xABCD);
    word(128 + 4 * 7, 1);
    std::memcpy(a4p_groupinfo_get() + kGiBlocks + 48 * 2, block + 4 * 5, 4);
    init_player_lock();
    const u8* lock = fmoLockBytes(0);
    EXPECT_EQ(lock[2], 5);    // its own player
    EXPECT_EQ(lock[0], 7);    // the first member without one gets the present entry
    EXPECT_EQ(lock[1], 10);   // then from the back of the order
    EXPECT_EQ(lock[3], 9);
    EXPECT_EQ(lock[4], 0xFF); // not on the side
    std::memset(a4p_groupinfo_get() + kGiBlocks + 48 * 2, 0, 4);
}

}  // namespace
