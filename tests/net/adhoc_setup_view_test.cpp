// The wireless set-up's screen text: each step's rows come from the state the
// pad and the peers move, so a user sees the rooms, the members, both team
// cursors, the kits and the Vuroduz stages.
#include "console/kernel.h"
#include "console/memory.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_env.h"
#include "net/adhoc_group.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "net/adhoc_teams.h"
#include "overlays/select1/select1_net.h"
#include "overlays/select1/select1_setup_view.h"
#include "runtime/game_work.h"
#include "runtime/pad.h"
#include "screens/setup/side_select.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string all(const SetupViewText& v) {
    std::string s;
    for (int i = 0; i < v.rows; ++i) s += std::string(v.row[i]) + "\n";
    return s;
}

struct SetupView : ::testing::Test {
    void SetUp() override {
        std::memset(a4p_groupinfo_get(), 0, kGroupInfoSize);
        *a4p_roomlist_get() = {};
        s1oKitReset();
    }
    void TearDown() override { s1oKitReset(); }
    static void member(int slot, const char* name, u8 mac) {
        u8* m = slot == 0 ? a4p_groupinfo_host_mac() : a4p_groupinfo_child_mac(slot - 1);
        m[0] = 2, m[5] = mac;
        std::memcpy(a4p_groupinfo_name(slot), name, std::strlen(name) < 32 ? std::strlen(name) : 32);
    }
};

TEST_F(SetupView, TheRoomListMarksTheChosenRoom) {
    EXPECT_NE(all(s1oSetupViewText(MOD_ADHOC_STEP_ROOM_SELECT, 2)).find("Looking for hosts"), std::string::npos);
    RoomList* list = a4p_roomlist_get();
    list->count = 2, list->index = 1;
    std::strcpy(list->rooms[0].name, "HOST1");
    std::memset(list->rooms[1].name, 'Z', 32);   // a full name field with no zero
    const std::string s = all(s1oSetupViewText(MOD_ADHOC_STEP_ROOM_SELECT, 2));
    EXPECT_NE(s.find("  HOST1\n"), std::string::npos) << s;
    EXPECT_NE(s.find("> " + std::string(32, 'Z') + "\n"), std::string::npos) << s;
    list->count = 99;   // a count past the table shows the table only
    EXPECT_EQ(s1oSetupViewText(MOD_ADHOC_STEP_ROOM_SELECT, 2).rows, 1 + kRoomMax);
}

TEST_F(SetupView, TheLobbyListsEveryMemberAndTellsTheHostWhatWaits) {
    member(0, "HOST1", 1);
    const std::string alone = all(s1oSetupViewText(MOD_ADHOC_STEP_LOBBY_MAIN, 1));
    EXPECT_NE(alone.find("HOST1 (host)"), std::string::npos) << alone;
    member(1, "GUEST2", 2);
    const std::string guest = all(s1oSetupViewText(MOD_ADHOC_STEP_LOBBY_MAIN, 2));
    EXPECT_NE(guest.find("HOST1 (host)\n  GUEST2\n"), std::string::npos) << guest;
    EXPECT_NE(guest.find("Waiting for the host"), std::string::npos) << guest;
}

// Both cursors show on each console, so the guest sees the host's move.
TEST_F(SetupView, TheTeamGridShowsBothCursorsAboutTheOwnRow) {
    member(0, "HOST1", 1);
    member(1, "GUEST2", 2);
    *s1oTeamCursor(0) = {0, 0, 1, 0, 0, 0};
    *s1oTeamCursor(1) = {7, 0, 0, 0, 2, 1};
    const std::string s = all(s1oSetupViewText(MOD_ADHOC_STEP_TEAM_SELECT, 2));
    EXPECT_NE(s.find("HOST1: "), std::string::npos) << s;
    EXPECT_NE(s.find(" - decided\n( ) GUEST2: "), std::string::npos) << s;
    EXPECT_NE(s.find("[ 67]"), std::string::npos) << s;
    EXPECT_NE(s.find("( 74)"), std::string::npos) << s;
    // Both cursors on one club: the cell carries a half of each mark.
    *s1oTeamCursor(1) = {7, 0, 0, 0, 0, 0};
    EXPECT_NE(all(s1oSetupViewText(MOD_ADHOC_STEP_TEAM_SELECT, 2)).find("[ 67)"), std::string::npos);
    *s1oTeamCursor(1) = {7, 0, 0, 0, 2, 1};
    // The last row (the career team's cell) keeps three rows in view; a
    // cursor off the grid reads as its first row.
    for (u32 row : {27u, 1000u}) {
        *s1oTeamCursor(1) = {7, 0, 0, 0, 0, row};
        const SetupViewText v = s1oSetupViewText(MOD_ADHOC_STEP_TEAM_SELECT, 2);
        ASSERT_EQ(v.rows, 6) << row;
        EXPECT_NE(std::string(v.row[3]).find(row == 27 ? "192" : "[ 67]"), std::string::npos) << all(v);
        EXPECT_NE(std::string(v.row[5]).find(row == 27 ? "(Career team)" : " 81"), std::string::npos) << all(v);
    }
    s1oTeamCursor(1)->row = 27;
    EXPECT_NE(all(s1oSetupViewText(MOD_ADHOC_STEP_TEAM_SELECT, 2)).find("GUEST2: Career team"), std::string::npos);
}

TEST_F(SetupView, KitsAndSettingsReadAsTheyStand) {
    *s1oKitChoice(1) = 0;
    s1oKitSetState(0, 1);
    const std::string k = all(s1oSetupViewText(MOD_ADHOC_STEP_UNIFORM_SELECT, 1));
    EXPECT_NE(k.find("Home: first kit - decided\nAway: first kit\n"), std::string::npos) << k;
    adhocEnvSetWord(6, kEnvRandomBall);
    adhocEnvSetWord(11, 1);
    const std::string e = all(s1oSetupViewText(MOD_ADHOC_STEP_ENV_SETTING, 2));
    EXPECT_NE(e.find("Ball: random\n  Player lock on\n"), std::string::npos) << e;
    adhocEnvSetWord(6, 0);
    adhocEnvSetWord(11, 0);
    // Steps with nothing of their own show nothing; without fonts the frame draws nothing.
    EXPECT_EQ(s1oSetupViewText(MOD_ADHOC_STEP_GAME_CONNECT, 1).rows, 0);
    s1oSetupViewFrame(MOD_ADHOC_STEP_UNIFORM_SELECT, 1);
    s1oSetupViewClose();
}

// The pairing roads pick each console's club at the set-up screen: the view
// follows the pick's cursor, then shows the decided club and the wait.
struct ClubPickView : SetupView {
    void SetUp() override {
        SetupView::SetUp();
        mem::init();
        mem::reset();
        kernel::boot();
        am_info_clear();
        am_role = 1;
        gwbSetGameMode(16);
        mod_adhoc_set_mode_word(6, 1, 0);   // the pairing road
        mod_adhoc_member_teams_clear();
    }
    void TearDown() override {
        press(0);
        mod_adhoc_member_teams_clear();
        mod_adhoc_dialog_close();
        mod_adhoc_set_mode_word(0, 0, 0);
        gwbSetGameMode(0);
        kernel::halt();
        SetupView::TearDown();
    }
    static void press(u32 buttons) { const_cast<PadState*>(padGetState(0))->pressed = buttons; }
    static std::string frame(u32 buttons) {
        press(buttons);
        mod_adhoc_member_team_step();
        press(0);
        return all(s1oSetupViewText(MOD_ADHOC_STEP_SETUP_MENU, 1));
    }
};

TEST_F(ClubPickView, TheViewFollowsThePickAndShowsTheDecidedClub) {
    // Before the pick starts the step shows nothing.
    EXPECT_EQ(s1oSetupViewText(MOD_ADHOC_STEP_SETUP_MENU, 1).rows, 0);
    std::string s = frame(0);
    EXPECT_NE(s.find("Club pick"), std::string::npos) << s;
    EXPECT_NE(s.find("(67)\n"), std::string::npos) << s;
    EXPECT_NE(s.find("[ 67]   68 "), std::string::npos) << s;
    // DOWN moves a row: the grid rows follow the cursor.
    s = frame(PAD_DOWN);
    EXPECT_NE(s.find("(72)\n"), std::string::npos) << s;
    EXPECT_NE(s.find("[ 72]"), std::string::npos) << s;
    EXPECT_EQ(s.find("[ 67]"), std::string::npos) << s;
    EXPECT_EQ(s.find("decided"), std::string::npos) << s;
    s = frame(PAD_CROSS);
    EXPECT_NE(s.find("(72) - decided\n"), std::string::npos) << s;
    EXPECT_NE(s.find("Waiting for the other members' clubs"), std::string::npos) << s;
    // Outside the pairing roads step 11 has no rows.
    mod_adhoc_set_mode_word(0, 0, 0);
    EXPECT_EQ(s1oSetupViewText(MOD_ADHOC_STEP_SETUP_MENU, 1).rows, 0);
}

// The Vuroduz stages: three members, this console the second; each stage's
// screen shows while its step runs and nothing in the steps after.
struct StageView : SetupView {
    void SetUp() override {
        SetupView::SetUp();
        member(0, "HOST1", 1);
        member(1, "GUEST2", 2);
        member(2, "GUEST3", 3);
        a4p_groupinfo_get()[0] = 2;   // two clients
        am_role = 2;
        am_child_index = 0;
        AdhocMemberWork* m = mod_adhoc_members();
        *m = {};
        std::memset(m->alternate, 0xFF, sizeof m->alternate);
        for (int i = 0; i < 8; ++i) m->memberTeam[i] = u16(i < 3 ? 67 + i : 0xFFFF);
        m->ownSlot = 1;
        m->word1000 = 1000;
        adhocEnvSetWord(10, 0);
    }
    void TearDown() override {
        *mod_adhoc_members() = {};
        adhocEnvSetWord(10, 0);
        am_role = 0;
        am_child_index = -1;
        SetupView::TearDown();
    }
    static std::string at(int step) { return all(s1oSetupViewText(step, 2)); }
};

TEST_F(StageView, TheStageScreenNamesTheNextStageAndTheMembersClubs) {
    std::string s = at(MOD_ADHOC_STEP_LEGENDS_DATA_LOAD);
    EXPECT_NE(s.find("the pairing next"), std::string::npos) << s;
    EXPECT_NE(s.find("  HOST1: "), std::string::npos) << s;
    EXPECT_NE(s.find("> GUEST2: "), std::string::npos) << s;   // the own row
    EXPECT_NE(s.find("Loading the default squads"), std::string::npos) << s;
    adhocEnvSetWord(10, 1);
    s = at(MOD_ADHOC_STEP_LEGENDS_MENU + 1);
    EXPECT_NE(s.find("the alternate deal next"), std::string::npos) << s;
    EXPECT_NE(s.find("Waiting for the members"), std::string::npos) << s;
    EXPECT_EQ(s1oSetupViewText(24, 2).rows, 0);
}

// Step 21 waits for the own CROSS with the screen's seconds; the host marks
// each member whose readiness has come, a client only its own.
TEST_F(StageView, TheStageScreenAsksForCrossAndMarksWhoIsReady) {
    AdhocMemberWork* m = mod_adhoc_members();
    m->stageScreen = 1;
    m->stageOpened = adhocMsTime() - 15500;
    am_info.syncChild[2] = 1;
    std::string s = at(MOD_ADHOC_STEP_LEGENDS_MENU);
    EXPECT_NE(s.find("CROSS when you are ready (45 s)"), std::string::npos) << s;
    EXPECT_EQ(s.find("ready\n"), std::string::npos) << s;   // a client hears nobody's
    m->stageScreen = 2;
    s = at(MOD_ADHOC_STEP_LEGENDS_MENU);
    EXPECT_NE(s.find("> GUEST2: club 68 - ready\n"), std::string::npos) << s;
    EXPECT_NE(s.find("Waiting for the members"), std::string::npos) << s;
    am_role = 1;
    m->ownSlot = 0;
    s = all(s1oSetupViewText(MOD_ADHOC_STEP_LEGENDS_MENU + 2, 1));
    EXPECT_NE(s.find("> HOST1: club 67 - ready\n  GUEST2: club 68\n  GUEST3: club 69 - ready\n"), std::string::npos) << s;
    am_info.syncChild[2] = 0;
}

TEST_F(StageView, TheAlternateTableShowsEveryRowWithTheOwnMarked) {
    AdhocMemberWork* m = mod_adhoc_members();
    const u16 own[5] = {kOwnCareerPlayer, 4603, 4604, 0xFFFF, 4606};
    std::memcpy(m->alternate[1], own, sizeof own);
    const u16 host[5] = {0, 4610, 4611, 4612, 4613};
    std::memcpy(m->alternate[0], host, sizeof host);
    const SetupViewText v = s1oSetupViewText(MOD_ADHOC_STEP_ALTERNATE_MAIN, 2);
    ASSERT_EQ(v.rows, 4) << all(v);   // the title and three members; rows of absent members stay off
    const std::string own1 = v.row[2], host1 = v.row[1], empty = v.row[3];
    EXPECT_EQ(own1.rfind("> GUEST2: own player, GK 4603", 0), 0u) << own1;
    EXPECT_NE(own1.find("MF -, FW 4606"), std::string::npos) << own1;   // an empty column
    EXPECT_EQ(host1.rfind("  HOST1: GK 4610", 0), 0u) << host1;
    EXPECT_EQ(host1.find("own player"), std::string::npos) << host1;
    EXPECT_NE(empty.find("GK -, DF -, MF -, FW -"), std::string::npos) << empty;
    // The waits after the screen show nothing of it.
    EXPECT_EQ(s1oSetupViewText(29, 2).rows, 0);
}

TEST_F(StageView, TheAuctionShowsTheLotsTheCursorTheBidAndThenTheWait) {
    AdhocMemberWork* m = mod_adhoc_members();
    for (int r = 0; r < 3; ++r)
        for (int c = 1; c < 5; ++c) m->alternate[r][c] = u16(4603 + 4 * r + c - 1);
    m->alternate[2][4] = 0;   // a column with no player is no lot
    am_role = 1;              // the host keeps its own bid
    // Not open yet: nothing; the pad opens it on the next member's first lot.
    EXPECT_EQ(s1oSetupViewText(MOD_ADHOC_STEP_AUCTION_MAIN, 2).rows, 0);
    mem::init();
    mem::reset();
    kernel::boot();
    ASSERT_EQ(s1oAuctionStep(), MOD_ADHOC_STEP_AUCTION_MAIN);
    m->word1000 = 850;
    std::string s = all(s1oSetupViewText(MOD_ADHOC_STEP_AUCTION_MAIN, 2));
    EXPECT_NE(s.find("Budget 850  Your bid 100  60 s left"), std::string::npos) << s;
    EXPECT_NE(s.find("  GUEST2's row: [4607]  4608 "), std::string::npos) << s;
    EXPECT_NE(s.find("  GUEST3's row:  4611   4612   4613   - \n"), std::string::npos) << s;
    const_cast<PadState*>(padGetState(0))->pressed = PAD_CROSS;
    s1oAuctionStep();
    const_cast<PadState*>(padGetState(0))->pressed = 0;
    s = all(s1oSetupViewText(MOD_ADHOC_STEP_AUCTION_MAIN, 2));
    EXPECT_NE(s.find("Your bid: 4607 for 100. Waiting"), std::string::npos) << s;
    EXPECT_EQ(s.find('['), std::string::npos) << s;   // no cursor while waiting
    m->auctionState = kAuctionDecided;
    EXPECT_EQ(s1oSetupViewText(MOD_ADHOC_STEP_AUCTION_MAIN, 2).rows, 0);
    mod_adhoc_dialog_close();
    kernel::halt();
}

TEST_F(StageView, ThePairingOrderListsTheMembersAndPairsThemForAKnockout) {
    AdhocMemberWork* m = mod_adhoc_members();
    const u8 order[8] = {2, 0, 1};
    std::memcpy(m->pairOrder, order, 8);
    std::string s = at(MOD_ADHOC_STEP_PAIR_CLIENT_MAIN);
    EXPECT_NE(s.find("Pairing order (CROSS confirms)\n 1. GUEST3 (club 69)\n 2. HOST1 (club 67)\n>3. GUEST2 (club 68)\n"),
              std::string::npos)
        << s;
    s = at(MOD_ADHOC_STEP_PAIR_CLIENT_MAIN + 1);
    EXPECT_NE(s.find("Waiting for the others"), std::string::npos) << s;
    // Five members: pairs in the order, the last goes on alone.
    a4p_groupinfo_get()[0] = 4;
    const u8 five[8] = {4, 3, 2, 1, 0};
    std::memcpy(m->pairOrder, five, 8);
    s = at(MOD_ADHOC_STEP_PAIR_HOST_MAIN);
    EXPECT_NE(s.find(" v "), std::string::npos) << s;
    EXPECT_NE(s.find("5. HOST1 (club 67)  goes on to the next round"), std::string::npos) << s;
    // An order that is no permutation of the members shows none.
    m->pairOrder[1] = 4;
    EXPECT_NE(at(MOD_ADHOC_STEP_PAIR_HOST_MAIN).find("No order yet"), std::string::npos);
    EXPECT_EQ(s1oSetupViewText(MOD_ADHOC_STEP_PAIR_HOST_MAIN + 2, 2).rows, 0);
}

// The host's cursor lock: rows 0-10 of its side by line and shirt name, the
// cursor, and the P1 and P2 markers (one in hand follows the cursor); a
// row whose squad byte is above 31 names nobody. A client sees who chooses.
TEST_F(StageView, TheCursorLockShowsTheSidesRowsTheCursorAndBothMarkers) {
    u8* rec = adhocTeamRecPeer();
    std::memset(rec, 0, kNetTeamRecord);
    const char* names[3] = {"KEEPER", "BACK", "WINGER"};
    const u8 positions[3] = {0, 3, 9};   // goalkeeper, a defender, a midfielder
    for (int j = 0; j < 11; ++j) {
        rec[10 + j] = u8(j < 3 ? j : 40);
        u8* player = rec + 372 + 124 * j;
        if (j < 3) std::memcpy(player + 32, names[j], std::strlen(names[j]));
        player[53] = u8(positions[j < 3 ? j : 0] << 4);
    }
    rec[10 + 3] = 2;   // two rows may name one player
    cselSetSide(0, -1), cselSetSide(1, -1);   // the guest beside the host: one club
    AdhocMemberWork* m = mod_adhoc_members();
    EXPECT_NE(at(MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_LOAD).find("loading the side's players"), std::string::npos);
    m->built = 1, m->cursorRow = 2, m->p1Row = 1, m->p2Row = 2, m->lockState = 0;
    std::string s = at(MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_LOAD + 2);
    EXPECT_NE(s.find("Cursor lock: P1 HOST1, P2 GUEST2\n"), std::string::npos) << s;
    EXPECT_NE(s.find("  0 GK KEEPER\n  1 DF BACK  - P1\n> 2 MF WINGER  - P2\n  3 MF WINGER\n  4 -- (none)\n"),
              std::string::npos)
        << s;
    m->lockState = 1, m->cursorRow = 3;   // P1 in hand over row 3
    s = at(MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_LOAD + 2);
    EXPECT_NE(s.find(" - moving P1\n"), std::string::npos) << s;
    EXPECT_NE(s.find("  1 DF BACK\n  2 MF WINGER  - P2\n> 3 MF WINGER  - P1\n"), std::string::npos) << s;
    m->built = 0;
    EXPECT_NE(at(MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_LOAD + 3).find("sent to the members"), std::string::npos);
    s = at(MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_CLIENT + 2);
    EXPECT_NE(s.find("HOST1 chooses the players\nthat P1 (HOST1) and P2 (GUEST2) control\n"), std::string::npos) << s;

    // The guest on the other side: each row shows his club's player beside
    // the host's, his marker on his club's column.
    cselSetSide(1, 1);
    u8* other = mod_adhoc_cursor_lock_record(kCursorLockP2);
    ASSERT_NE(other, rec);
    std::memset(other, 0, kNetTeamRecord);
    for (int j = 0; j < 11; ++j) other[10 + j] = u8(j == 1 ? 31 : j);
    std::memcpy(other + 372 + 124 * 31 + 32, "STRIKER", 7);
    other[372 + 124 * 31 + 53] = u8(12 << 4);
    m->built = 1, m->cursorRow = 1, m->p1Row = 2, m->p2Row = 1, m->lockState = 0;
    s = at(MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_LOAD + 2);
    EXPECT_NE(s.find("P1 club 67 | P2 club 68\n"), std::string::npos) << s;
    EXPECT_NE(s.find("> 1 DF BACK | FW STRIKER  - P2\n  2 MF WINGER  - P1 | GK ?\n"), std::string::npos) << s;
    cselSetSide(0, 0), cselSetSide(1, 0);
}

}  // namespace
