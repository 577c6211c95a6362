/*
 * Turns the pad and the ad hoc work's state into answers for the network set-up screens: room
 * list, lobby, environment, sides, clubs, auction, teams and kits. A step function is called again
 * and again until its answer changes, either to a small result number or to the next MOD_ADHOC
 * step. What this console has chosen is kept in gS between calls, so the opening and reset entries
 * must clear old values before a screen is used again. What the other consoles need to know goes
 * out through the ad hoc calls.
 */
#include "overlays/select1/select1_net.h"

#include "console/log.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_env.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "match/match_length.h"
#include "runtime/pad.h"
#include "screens/setup/side_select.h"
#include "sound/sound_front.h"

#include <algorithm>
#include <cstring>

namespace {
struct Screens {
    int roomList = 0;
    int lobby = 0;
    int env = 0;
    int view = 0;
    // The last lines logged; a list is logged again when its new line differs from them.
    char lastRooms[128] = {};
    char lastMembers[300] = {};
    struct Member {
        u8 mac[6];
        // 32 bytes are copied in at most, so the last one stays 0 and ends the name.
        char name[33];
    } members[8] = {};
    int memberCount = 0;
    S1oTeamCursor team[2] = {};
    // The two sides start on different kits.
    u32 kit[2] = {0, 1};
    u32 kitState[2] = {};
    int auctionLot = 0;
    u32 auctionAmount = 0;
    int together = 0;     // the host's lobby choice: every member on its side
    int sideSent = 0;
    u32 sideStart = 0;
    int coop = 0, stage = 0;   // the team select's pick: 0 the own side, 1 the other
};
Screens gS;

u32 pressed() { return padGetPressed(0); }

void logRooms() {
    char line[128] = {};
    RoomList* list = a4p_roomlist_get();
    // The count is brought into 0 to kRoomMax before it is used to index the rooms.
    int n = list->count < 0 ? 0 : list->count > kRoomMax ? kRoomMax : list->count;
    for (int i = 0; i < n; ++i) {
        char name[33] = {};
        std::memcpy(name, list->rooms[i].name, 32);
        // The limit leaves room for the closing 0, so a long list is cut off; a change beyond the
        // cut is not noticed.
        std::strncat(line, i ? ", " : "", sizeof line - std::strlen(line) - 1);
        std::strncat(line, name, sizeof line - std::strlen(line) - 1);
    }
    if (std::strcmp(line, gS.lastRooms) != 0) {
        std::memcpy(gS.lastRooms, line, sizeof line);
        logf("adhoc: rooms: %s", line[0] ? line : "(none)");
    }
}

// The lobby's members as the group info lists them; a member that has gone
// since the last frame is named.
void logMembers() {
    Screens::Member now[8] = {};
    int n = 0;
    char line[300] = {};
    static const u8 zero[6] = {};
    for (int i = 0; i < 8; ++i) {
        // Slot 0 is the host and slots 1 to 7 are children 0 to 6, while the name is asked for by
        // the slot itself.
        const u8* mac = i == 0 ? a4p_groupinfo_host_mac() : a4p_groupinfo_child_mac(i - 1);
        // A missing or all-zero address is an empty slot. The members found are packed together,
        // so n may be smaller than the slot number.
        if (!mac || std::memcmp(mac, zero, 6) == 0) continue;
        std::memcpy(now[n].mac, mac, 6);
        std::memcpy(now[n].name, a4p_groupinfo_name(i), 32);
        std::strncat(line, line[0] ? ", " : "", sizeof line - std::strlen(line) - 1);
        std::strncat(line, now[n].name[0] ? now[n].name : "?", sizeof line - std::strlen(line) - 1);
        ++n;
    }
    if (std::strcmp(line, gS.lastMembers) == 0) return;
    for (int j = 0; j < gS.memberCount; ++j) {
        bool stays = false;
        // Members are matched by address, since two of them may carry the same name.
        for (int i = 0; i < n && !stays; ++i) stays = std::memcmp(now[i].mac, gS.members[j].mac, 6) == 0;
        if (!stays) logf("adhoc: %s left the lobby", gS.members[j].name[0] ? gS.members[j].name : "?");
    }
    // The old list is replaced only after the search for those who left, which still needs it.
    std::memcpy(gS.members, now, sizeof now);
    gS.memberCount = n;
    std::memcpy(gS.lastMembers, line, sizeof line);
    logf("adhoc: lobby: %s", line[0] ? line : "(none)");
}

// Leaving the lobby cancels the links to the others: the cancel reaches each
// of them as a leave at once, and it goes twice where the bye of the
// shutdown goes once.
void leaveLobby(int host) {
    logf("adhoc: leaving the lobby");
    if (!host) {
        adhocMatchingCancelTarget(a4p_groupinfo_host_mac());
        return;
    }
    u8 macs[7][6];
    const int clients = adhocMatchingGetClientNum();
    // The addresses are copied out before the first cancel, so that a client list shrinking under
    // the cancels can't shift those still to be read.
    for (int i = 0; i < clients; ++i) std::memcpy(macs[i], a4p_groupinfo_child_mac(i), 6);
    for (int i = 0; i < clients; ++i) adhocMatchingCancelTarget(macs[i]);
}
}  // namespace

int s1oRoomListOpen(int) {
    gS.roomList = 1;
    // The mark differs from the empty line of a list without rooms, so the first draw logs
    // "(none)" too.
    std::strcpy(gS.lastRooms, "-");
    return 1;
}
void s1oRoomListUpdate() {
    const u32 p = pressed();
    // One command goes out per call; with several buttons pressed the first in this order wins.
    if (p & PAD_UP) mod_adhoc_room_command(4);
    else if (p & PAD_DOWN) mod_adhoc_room_command(5);
    else if (p & PAD_CROSS) mod_adhoc_room_command(0);
    else if (p & PAD_TRIANGLE) mod_adhoc_room_command(6);
}
void s1oRoomListDraw() {
    if (gS.roomList) logRooms();
}
void s1oRoomListClose() { gS.roomList = 0; }
void s1oRoomListEnd() { gS.roomList = 0; }
void s1oRoomListReset(int) {
    gS.roomList = 1;
    std::strcpy(gS.lastRooms, "-");
}

int s1oLobbyStep(int host) {
    // The first step after a close sets the lobby up; s1oLobbyClose or s1oLobbyEnd must run
    // between two lobbies, or the old member list and side choice stay.
    if (!gS.lobby) {
        gS.lobby = 1;
        gS.lastMembers[0] = 0;
        gS.memberCount = 0;
        gS.together = 0;
        // Clearing this makes s1oSetupStep wait for the side message of this group and not act on
        // an earlier one.
        mod_adhoc_members()->sideReceived = 0;
    }
    logMembers();
    const u32 p = pressed();
    if (host && (p & PAD_SQUARE)) {
        gS.together = !gS.together;
        SD_call(kSoundMenuCursor);
        logf("adhoc: lobby: sides %s", gS.together ? "together" : "apart");
    }
    // CROSS before the start is ready has no effect, and the lobby goes on.
    if (host && (p & PAD_CROSS) && mod_adhoc_start_ready()) return MOD_ADHOC_STEP_DISCONNECT_COUNTDOWN;
    if (p & PAD_TRIANGLE) {
        leaveLobby(host);
        return MOD_ADHOC_STEP_EXIT;
    }
    return MOD_ADHOC_STEP_LOBBY_MAIN;
}
void s1oLobbyClose() { gS.lobby = 0; }
void s1oLobbyEnd() { gS.lobby = 0; }
void s1oLobbyMemberMenu(int) {}

// The host's screen starts from its own match length; a client's block is
// the host's.
void s1oEnvScreenOpen() {
    gS.env = 1;
    if (am_role == 1) adhocEnvSetWord(kEnvLengthWord, mchOwnMatchLength());
}
void s1oEnvScreenClose() { gS.env = 0; }
int Mdsl_ExEnvStep() {
    const u32 p = pressed();
    // A client's buttons count only in the host environment's acknowledge step, and there just to
    // answer: 2 for CROSS, 1 for TRIANGLE. Changing the settings is left to the host.
    if (am_role == 1 || mod_adhoc_get_step() == MOD_ADHOC_STEP_HOSTENV_ACK) {
        // The host's square asks for the player-lock screen; left and right
        // choose the match length.
        if (am_role == 1 && (p & PAD_SQUARE)) adhocEnvSetWord(11, adhocEnvWord(11) ? 0 : 1);
        if (am_role == 1 && (p & (PAD_LEFT | PAD_RIGHT))) {
            // The word is reduced to the valid range first, then wraps at both ends: LEFT on 0
            // gives n - 1.
            const u32 n = kMatchLengthSettings, at = adhocEnvWord(kEnvLengthWord) % n;
            adhocEnvSetWord(kEnvLengthWord, (p & PAD_RIGHT) ? (at + 1) % n : (at + n - 1) % n);
            SD_call(kSoundMenuCursor);
            logf("adhoc: environment: match length %u", adhocEnvWord(kEnvLengthWord));
        }
        if (p & PAD_CROSS) return 2;
        if (p & PAD_TRIANGLE) return 1;
    }
    return 0;
}

// The set-up screen: the host tells every client the sides it chose in the
// lobby (apart: the host left, its clients right; together: all on the
// left), and every console takes them from there.
int s1oSetupStep() {
    AdhocMemberWork* w = mod_adhoc_members();
    // The first call starts the clock and, on the host, builds the message once; later calls just
    // drive the sending or wait.
    if (!gS.sideSent) {
        gS.sideSent = 1;
        gS.sideStart = adhocMsTime();
        if (am_role == 1) {
            u8 m[18] = {};
            const u32 type = AMDT_SIDESYNC, size = sizeof m;
            std::memcpy(m, &type, 4);
            std::memcpy(m + 4, &size, 4);
            // The message holds its type at byte 0, its size of 18 at byte 4, one flag per console
            // from byte 9 with the host first, and the side choice at byte 17. Three clients set
            // bytes 9 to 12; the cap of 7 ends the flags at byte 16.
            for (int n = 0; n <= std::min(adhocMatchingGetClientNum(), 7); ++n) m[9 + n] = 1;
            m[17] = u8(gS.together);
            std::memcpy(am_info.buffer, m, sizeof m);
            am_parent_send_begin();
        }
    }
    const bool host = am_role == 1;
    // The host is done when the send to its children answers 2, a client when the side message has
    // come in.
    if (host ? am_parent_sendto_all_child(AMDT_SIDESYNC) != 2 : !w->sideReceived) {
        if (adhocMsTime() - gS.sideStart > 60000) {
            // Clearing the mark lets a later set-up begin with a new message and a new clock.
            gS.sideSent = 0;
            am_set_error(0, 8, MOD_ADHOC_STEP_SETUP_SCREEN, nullptr, "s1oSetupStep");
        }
        return MOD_ADHOC_STEP_SETUP_SCREEN;
    }
    const int together = host ? gS.together : w->readyFlag != 0;
    // Both marks are cleared on the way out, so the next set-up sends and waits afresh.
    w->sideReceived = 0;
    gS.sideSent = 0;
    // With three clients, apart gives side -1 to user 0, 1 to users 1 to 3 and 0 to the rest;
    // together gives -1 to users 0 to 3.
    const int clients = adhocMatchingGetClientNum();
    // Every record gets a side, so none keeps one from a group before.
    for (int n = 0; n < kCselUsers; ++n) cselSetSide(n, s8(n == 0 || (together && n <= clients) ? -1 : n <= clients ? 1 : 0));
    logf("adhoc: sides: %s", together ? "all on the left" : "host left, clients right");
    return MOD_ADHOC_STEP_SETUP_MENU;
}

int s1oClubPickStep(u16* club) {
    // The cursor starts on the club it is given, or the grid's first.
    u32 at = *club >= 67 && *club < 67 + kTsColumns * kTsRows ? u32(*club - 67) : 0;
    const u32 p = pressed(), all = u32(kTsColumns * kTsRows);
    // CROSS is handled before the directions, so it picks the club the cursor stood on when the
    // call began.
    if (p & PAD_CROSS) {
        SD_call(kSoundMenuDecide);
        *club = s1oTeamAt(at % kTsColumns, at / kTsColumns);
        return 1;
    }
    const u32 before = at;
    // The grid is walked as one run of cells: RIGHT at the end of a row goes on to the next row,
    // and DOWN on the last row returns to the first in the same column. The additions before each
    // remainder keep the unsigned index from going below 0.
    if (p & PAD_RIGHT) at = (at + 1) % all;
    if (p & PAD_LEFT) at = (at + all - 1) % all;
    if (p & PAD_DOWN) at = (at + kTsColumns) % all;
    if (p & PAD_UP) at = (at + all - kTsColumns) % all;
    if (at != before) SD_call(kSoundMenuCursor);
    *club = s1oTeamAt(at % kTsColumns, at / kTsColumns);
    return 0;
}
void s1oSetupClose() {}
void s1oCloseViewA() {}
void s1oCloseViewB() {}
void s1oAdhocViewSet(int view, int) { gS.view = view; }
int s1oAdhocView() { return gS.view; }

int s1oLegendsCancelAllowed() { return 0; }
int s1oAlternateReady() { return 1; }
void s1oAlternateShow(const u16*) {}
int s1oAlternateStep() { return (pressed() & PAD_CROSS) ? 1 : 0; }
void s1oAlternateClose() {}
namespace {
constexpr u32 kAuctionStepAmount = 50, kAuctionFirstAmount = 100;
constexpr s32 kAuctionScreenMs = 60000;

// The next lot with a player from `lot` in direction `dir`, wrapping.
int auctionLotFrom(int lot, int dir) {
    const int n = mod_adhoc_auction_lot_count();
    // The walk takes at most n steps and ends on the starting lot itself, so a single lot with a
    // player is found again. The answer is -1 when no lot has one, or when there are no lots.
    for (int k = 0; k < n; ++k) {
        // Adding n covers a step back from lot 0, which lands on n - 1. A start of -1 going
        // forward tries lot 0 first.
        lot = (lot + dir + n) % n;
        if (mod_adhoc_auction_lot(lot) != 0xFFFF) return lot;
    }
    return -1;
}
}  // namespace

// The auction screen: LEFT and RIGHT move over the lots, UP and DOWN raise
// and lower the bid, CROSS places it; when the screen's minute is up the bid
// under the cursor is placed. Then it waits for the host's decision.
int s1oAuctionStep() {
    AdhocMemberWork* m = mod_adhoc_members();
    const int members = std::min(adhocMatchingGetClientNum() + 1, 8);
    // The states run closed, bidding, waiting, decided; each call handles one of them and the step
    // stays on the auction until the decision.
    switch (m->auctionState) {
    case kAuctionClosed: {
        // The cursor starts on the next member's first lot.
        const int own = std::clamp(am_get_own_index(), 0, 7);
        // The search starts one before the wanted row, so the row's first lot is tried first.
        // Member 0 of 4 starts on row 1; member 3 wraps to row 0.
        gS.auctionLot = auctionLotFrom(((own + 1) % members) * kAuctionLotsPerRow - 1, 1);
        // The first bid is 100, or the whole budget when that is smaller; a negative budget counts
        // as 0.
        gS.auctionAmount = std::min(kAuctionFirstAmount, u32(m->word1000 > 0 ? m->word1000 : 0));
        m->auctionOpened = adhocMsTime();
        m->auctionState = kAuctionBidding;
        mod_adhoc_dialog_close();
        mod_adhoc_work()->auctionShown = 1;
        // The timer is cleared before it is given the screen's length, so time left from an
        // earlier use does not count.
        mod_adhoc_timer(0);
        mod_adhoc_timer(kAuctionScreenMs);
        logf("adhoc: auction open, %d lots, budget %d", mod_adhoc_auction_lot_count(), m->word1000);
        return MOD_ADHOC_STEP_AUCTION_MAIN;
    }
    case kAuctionBidding: {
        const u32 p = pressed();
        const u32 budget = u32(m->word1000 > 0 ? m->word1000 : 0);
        // A lot of -1 means that no lot has a player, and then there is nothing to move over.
        if (gS.auctionLot >= 0 && (p & (PAD_LEFT | PAD_RIGHT))) {
            gS.auctionLot = auctionLotFrom(gS.auctionLot, (p & PAD_RIGHT) ? 1 : -1);
            SD_call(kSoundMenuCursor);
        }
        // The bid stays between 0 and the budget: with a budget of 120, UP on 100 gives 120, and
        // DOWN on 50 or less gives 0.
        if (p & PAD_UP) gS.auctionAmount = std::min(gS.auctionAmount + kAuctionStepAmount, budget);
        if (p & PAD_DOWN) gS.auctionAmount = gS.auctionAmount > kAuctionStepAmount ? gS.auctionAmount - kAuctionStepAmount : 0;
        const bool late = mod_adhoc_timer(kAuctionScreenMs) == 1;
        // Past this line the bid is placed, by CROSS or because time is up, with any change made
        // in this same call included.
        if (!(p & PAD_CROSS) && !late) return MOD_ADHOC_STEP_AUCTION_MAIN;
        SD_call(kSoundMenuDecide);
        mod_adhoc_timer(0);
        if (mod_adhoc_auction_bid(gS.auctionLot, gS.auctionAmount) < 0) return MOD_ADHOC_STEP_ERROR;
        mod_adhoc_dialog(0x03270085, 0, nullptr);
        m->auctionState = kAuctionWaiting;
        return MOD_ADHOC_STEP_AUCTION_MAIN;
    }
    case kAuctionWaiting: {
        mod_adhoc_dialog_update();
        if (!mod_adhoc_auction_wait()) return MOD_ADHOC_STEP_AUCTION_MAIN;
        mod_adhoc_dialog_close();
        const int own = am_get_own_index();
        // The price comes off the budget once, because the state moves to decided in the same call
        // and later calls take the default case.
        if (own >= 0 && own < 8) m->word1000 -= m->auctionPrice[own];
        adhocLogAuction(members);
        m->auctionState = kAuctionDecided;
        mod_adhoc_work()->auctionShown = 0;
        return MOD_ADHOC_STEP_GAME_CONNECT;
    }
    default: return MOD_ADHOC_STEP_GAME_CONNECT;
    }
}
S1oAuctionCursor s1oAuctionCursor() {
    // The time left is held at 0 once the minute has passed: 61000 ms after the opening gives 0
    // and not -1000.
    const s32 gone = s32(adhocMsTime() - mod_adhoc_members()->auctionOpened);
    return {gS.auctionLot, gS.auctionAmount, std::max(kAuctionScreenMs - gone, 0)};
}
int s1oPairOpen(int) { return 1; }
int s1oPairStep(const u16*, const u8*, int, int) { return (pressed() & PAD_CROSS) ? 1 : 0; }
void s1oPairClose() {}
int s1oTeamDataStep() { return 2; }

// Club ids run row by row from 67, so the first cell of row 1 is 67 + kTsColumns. 0xFFFF means no
// cell there; the career row has one in column 0.
u16 s1oTeamAt(u32 column, u32 row) {
    if (row == u32(kTsCareerRow)) return column == 0 ? kCareerTeamPlaceholder : 0xFFFF;
    if (column >= u32(kTsColumns) || row >= u32(kTsRows)) return 0xFFFF;
    return u16(67 + row * kTsColumns + column);
}
bool s1oTeamCursorOnGrid(const S1oTeamCursor& c) { return s1oTeamAt(c.column, c.row) != 0xFFFF; }
S1oTeamCursor* s1oTeamCursor(int side) { return &gS.team[side & 1]; }

// The cursors and their decided marks are left as they were; s1oTeamSelectUndo clears the marks,
// s1oKitReset the cursors as well.
void s1oTeamSelectBegin(int coop) {
    gS.coop = coop;
    gS.stage = 0;
}
int s1oTeamSelectStage() { return gS.stage; }
void s1oTeamSelectView(int side) { gS.stage = side ? 1 : 0; }
void s1oTeamSelectUndo() {
    gS.stage = 0;
    for (S1oTeamCursor& c : gS.team) c.decided = c.mark = 0;
}

int s1oTeamSelectStep(int side) {
    // Co-op picks the own side's team, then the other side's on its grid.
    const bool second = gS.coop && gS.stage == 1;
    // In co-op's second stage the exclusive or swaps the side: side 0 then moves and decides
    // cursor 1.
    S1oTeamCursor& c = gS.team[(side ^ (second ? 1 : 0)) & 1];
    const u32 p = pressed();
    if (p & PAD_TRIANGLE) {
        // TRIANGLE leaves the screen from the first pick, but from co-op's second pick it goes
        // back to the first.
        if (!second) return 1;
        s1oTeamSelectUndo();
        SD_call(kSoundMenuCursor);
        return 0;
    }
    if (p & PAD_CROSS) {
        SD_call(kSoundMenuDecide);
        c.decided = 1;
        // Co-op's first CROSS answers 0 and opens the second pick, so the caller sees 2 only when
        // both teams are decided.
        if (gS.coop && !second) {
            gS.stage = 1;
            return 0;
        }
        return 2;
    }
    // The career cell is the own side's only.
    const u32 before = c.column + c.row * kTsColumns, rows = second ? kTsRows : kTsCareerRow + 1;
    // The career row has a single cell, so LEFT and RIGHT do nothing on it.
    if (c.row != u32(kTsCareerRow)) {
        if (p & PAD_RIGHT) c.column = (c.column + 1) % kTsColumns;
        if (p & PAD_LEFT) c.column = (c.column + kTsColumns - 1) % kTsColumns;
    }
    // On the own side UP from row 0 reaches the career row; in the second pick, with rows at
    // kTsRows, it reaches the last club row.
    if (p & PAD_DOWN) c.row = (c.row + 1) % rows;
    if (p & PAD_UP) c.row = (c.row + rows - 1) % rows;
    // The career row holds one cell: the cursor enters it on the first column.
    if (c.row == u32(kTsCareerRow)) c.column = 0;
    if (c.column + c.row * kTsColumns != before) SD_call(kSoundMenuCursor);
    c.slot = c.row * kTsColumns + c.column;
    return 0;
}

// The caller gets the stored kit itself, so a write through the pointer changes the choice.
u32* s1oKitChoice(int side) { return &gS.kit[side & 1]; }
u32 s1oSideState(int side) { return gS.kitState[side & 1]; }
void s1oKitSetState(int side, u32 value) { gS.kitState[side & 1] = value; }
int s1oKitScreenStep(int side) {
    const u32 p = pressed();
    if (p & PAD_TRIANGLE) return 1;
    if (p & (PAD_LEFT | PAD_RIGHT)) {
        // With two kits LEFT and RIGHT do the same: 0 becomes 1 and 1 becomes 0.
        gS.kit[side & 1] ^= 1;
        SD_call(kSoundMenuCursor);
    }
    if (p & PAD_CROSS) {
        // The side stays marked as decided until s1oKitSetState or s1oKitReset changes it;
        // TRIANGLE does not clear it.
        gS.kitState[side & 1] = 1;
        return 2;
    }
    return 0;
}
// Goes further than the kits: the team cursors and the co-op pick are cleared too, so
// s1oTeamSelectBegin must follow before a co-op team select.
void s1oKitReset() {
    gS.kit[0] = 0;
    gS.kit[1] = 1;
    gS.kitState[0] = gS.kitState[1] = 0;
    gS.team[0] = gS.team[1] = {};
    gS.coop = gS.stage = 0;
}
