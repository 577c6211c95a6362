#include "overlays/select1/select1_setup_view.h"

#include "football/players.h"
#include "football/position_ratings.h"
#include "football/teams.h"
#include "gfx2d/font.h"
#include "gfx2d/text_object.h"
#include "menu/message_window.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_env.h"
#include "net/adhoc_group.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "overlays/select1/select1_net.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kFont = 23;
constexpr f32 kLeft = -230.0f, kTop = -120.0f, kRowStep = 17.0f;   // above the dialogs in the middle


// A peer's name field is 32 bytes and need not end in a zero.
void memberName(int slot, char* out) {
    std::memset(out, 0, 33);
    if (const u8* name = a4p_groupinfo_name(slot)) std::memcpy(out, name, 32);
}

const char* clubName(u16 club) {
    const char* name = club == 0xFFFF ? nullptr : dbTeamName(club, 0, 0);
    static char fallback[16];
    if (name && name[0]) return name;
    std::snprintf(fallback, sizeof fallback, "club %u", club);
    return fallback;
}

const char* teamName(u16 team) { return team == kCareerTeamPlaceholder ? "Career team" : clubName(team); }

void rooms(SetupViewText& v) {
    s1oRowAdd(v, "Rooms (UP/DOWN choose, CROSS joins)");
    const RoomList* list = a4p_roomlist_get();
    const int n = list->count < 0 ? 0 : list->count > kRoomMax ? kRoomMax : list->count;
    if (n == 0) s1oRowAdd(v, "  Looking for hosts...");
    for (int i = 0; i < n; ++i) {
        char name[33] = {};
        std::memcpy(name, list->rooms[i].name, 32);
        s1oRowAdd(v, "%s %s", i == list->index ? ">" : " ", name);
    }
}

void lobby(SetupViewText& v, int role) {
    s1oRowAdd(v, "Lobby");
    static const u8 zero[6] = {};
    for (int i = 0; i < 8; ++i) {
        const u8* mac = i == 0 ? a4p_groupinfo_host_mac() : a4p_groupinfo_child_mac(i - 1);
        if (!mac || std::memcmp(mac, zero, 6) == 0) continue;
        char name[33];
        memberName(i, name);
        s1oRowAdd(v, "  %s%s", name[0] ? name : "?", i == 0 ? " (host)" : "");
    }
    if (role == 1) s1oRowAdd(v, mod_adhoc_start_ready() ? "CROSS starts the set-up" : "Waiting for a guest...");
    else s1oRowAdd(v, "Waiting for the host to start...");
}

// Three rows of the first `rows` of the team grid about row `mid` (a row off
// the grid reads as the first); mark(column, row) gives the brackets of a
// cell, 0 for none.
template <class Mark>
void gridRows(SetupViewText& v, u32 mid, u32 rows, Mark mark) {
    if (mid >= rows) mid = 0;
    const u32 first = mid == 0 ? 0 : mid + 1 >= rows ? rows - 3 : mid - 1;
    for (u32 row = first; row < first + 3; ++row) {
        char line[kSetupViewChars] = {};
        for (u32 col = 0; col < u32(kTsColumns); ++col) {
            const u16 team = s1oTeamAt(col, row);
            if (team == 0xFFFF) continue;
            const char* m = mark(col, row);
            char cell[24];
            if (team == kCareerTeamPlaceholder) std::snprintf(cell, sizeof cell, "%cCareer team%c ", m ? m[0] : ' ', m ? m[1] : ' ');
            else std::snprintf(cell, sizeof cell, "%c%3u%c ", m ? m[0] : ' ', team, m ? m[1] : ' ');
            std::strncat(line, cell, sizeof line - std::strlen(line) - 1);
        }
        s1oRowAdd(v, "%s", line);
    }
}

// The grid's rows about the own cursor, both sides' cursors marked. With
// every member on the left the host picks both sides' teams: the right is
// nobody's, and each console follows the cursor the pick is on.
void teams(SetupViewText& v, int role) {
    s1oRowAdd(v, "Team select (arrows move, CROSS decides)");
    const S1oTeamCursor* c[2] = {s1oTeamCursor(0), s1oTeamCursor(1)};
    const bool oneSide = am_find_side_slot(0) == 0 && am_find_side_slot(1) == -1;
    for (int side = 0; side < 2; ++side) {
        char name[33];
        memberName(side, name);
        if (oneSide && side == 1) name[0] = 0;
        s1oRowAdd(v, "%s %s: %s%s", side == 0 ? "[ ]" : "( )", name[0] ? name : side == 0 ? "Home" : "Away",
            teamName(s1oTeamAt(c[side]->column, c[side]->row)), c[side]->decided ? " - decided" : "");
    }
    const u32 own = oneSide ? u32(s1oTeamSelectStage()) : role == 1 ? 0 : 1;
    gridRows(v, c[own]->row, kTsCareerRow + 1, [&](u32 col, u32 row) -> const char* {
        const bool home = c[0]->column == col && c[0]->row == row;
        // One club under both cursors shows half of each mark.
        if (home && c[1]->column == col && c[1]->row == row) return "[)";
        if (home) return "[]";
        if (c[1]->column == col && c[1]->row == row) return "()";
        return nullptr;
    });
}

// The pairing roads' club pick: the own cursor on the grid, then the wait for
// the other members' clubs.
void clubPick(SetupViewText& v) {
    const AdhocClubPick pick = mod_adhoc_club_pick();
    if (!pick.picking && !pick.decided) return;
    // A club off the grid shows the grid's first, where the pick's cursor starts.
    const bool onGrid = pick.club >= 67 && pick.club < 67 + kTsColumns * kTsRows;
    const u32 at = onGrid ? u32(pick.club - 67) : 0;
    const u16 club = s1oTeamAt(at % kTsColumns, at / kTsColumns);
    s1oRowAdd(v, "Club pick (arrows move, CROSS decides)");
    s1oRowAdd(v, "Your club: %s (%u)%s", clubName(club), club, pick.decided ? " - decided" : "");
    gridRows(v, at / kTsColumns, kTsRows, [&](u32 col, u32 row) -> const char* {
        return col == at % kTsColumns && row == at / kTsColumns ? "[]" : nullptr;
    });
    if (pick.decided) s1oRowAdd(v, "Waiting for the other members' clubs...");
}

void kits(SetupViewText& v) {
    s1oRowAdd(v, "Kit select (LEFT/RIGHT, CROSS decides)");
    for (int side = 0; side < 2; ++side) {
        char name[33];
        memberName(side, name);
        s1oRowAdd(v, "%s: %s kit%s", name[0] ? name : side == 0 ? "Home" : "Away", *s1oKitChoice(side) ? "second" : "first",
            s1oSideState(side) ? " - decided" : "");
    }
}

void environment(SetupViewText& v, int role) {
    s1oRowAdd(v, "Match settings");
    if (adhocEnvWord(6) == kEnvRandomBall) s1oRowAdd(v, "  Ball: random");
    else s1oRowAdd(v, "  Ball %u", adhocEnvWord(6));
    s1oRowAdd(v, "  Player lock %s", adhocEnvWord(11) ? "on" : "off");
    s1oRowAdd(v, "  Match length %u of 0-3", adhocEnvWord(kEnvLengthWord));
    s1oRowAdd(v, role == 1 ? "SQUARE player lock, LEFT/RIGHT length, CROSS decides" : "The host decides the settings");
}


int memberCount() { return std::clamp(adhocMatchingGetClientNum() + 1, 1, 8); }

// A player's cell: the id, then the name when the font can draw it (sample
// players may carry texts of other scripts).
const char* playerName(u16 id) {
    static char cell[4][24];
    static int next = 0;
    char* out = cell[next++ & 3];
    if (id == 0xFFFF) return std::snprintf(out, 24, "-"), out;
    const char* name = id ? dbPlayerNameText(id, 0) : nullptr;
    bool latin = name && name[0];
    for (const char* c = name; latin && *c; ++c) latin = u8(*c) < 0xE0;
    if (latin) std::snprintf(out, 24, "%u %.10s", id, name);
    else std::snprintf(out, 24, "%u", id);
    return out;
}

// Steps 20-23: the road's next stage, the members' clubs and who is ready
// (the host hears every member's; a client knows its own).
void stageScreen(SetupViewText& v, int step, int role) {
    const AdhocMemberWork* m = mod_adhoc_members();
    s1oRowAdd(v, "Vuroduz stages: %s next", adhocEnvWord(10) == 1 ? "the alternate deal" : "the pairing");
    for (int i = 0; i < memberCount(); ++i) {
        char name[33];
        memberName(i, name);
        const u16 club = mod_adhoc_member_team(i);
        const bool own = i == mod_adhoc_own_slot();
        const bool ready = own ? m->stageScreen == 2 : role == 1 && am_info.syncChild[i] != 0;
        s1oRowAdd(v, "%c %s: %s%s", own ? '>' : ' ', name[0] ? name : "?", clubName(club), ready ? " - ready" : "");
    }
    if (step == MOD_ADHOC_STEP_LEGENDS_DATA_LOAD) s1oRowAdd(v, "Loading the default squads and players...");
    else if (step == MOD_ADHOC_STEP_LEGENDS_MENU && m->stageScreen != 2) {
        const s32 left = s32(kStageScreenMs) - s32(adhocMsTime() - m->stageOpened);
        s1oRowAdd(v, "CROSS when you are ready (%d s)", left > 0 ? (left + 999) / 1000 : 0);
    } else {
        s1oRowAdd(v, "Waiting for the members...");
    }
}

// A player row of the cursor lock: its line and the name the record gives
// it (the 8-bit shirt name, as far as the font draws it).
void lockPlayer(int marker, int row, char* out, int size) {
    static const char* const kLines[4] = {"GK", "DF", "MF", "FW"};
    const u8* p = mod_adhoc_cursor_lock_player(marker, row);
    if (!p) {
        std::snprintf(out, size_t(size), "-- (none)");
        return;
    }
    char name[17] = {};
    for (int i = 0; i < 16 && p[32 + i]; ++i) name[i] = p[32 + i] >= 0x20 && p[32 + i] < 0xE0 ? char(p[32 + i]) : '?';
    const int line = pabRegisteredLine(p[53] >> 4);
    std::snprintf(out, size_t(size), "%s %s", line >= 0 && line < 4 ? kLines[line] : "--", name[0] ? name : "?");
}

// Steps 13-16 on the host: rows 0-10 of its side, the cursor on one, the P1
// (the host's user) and P2 (the first guest's) markers on theirs; a marker
// in hand moves with the cursor. When P2's side plays another club, each
// row shows that club's player beside the host's, P2's marker on that one.
void cursorLock(SetupViewText& v, int step) {
    const AdhocMemberWork* m = mod_adhoc_members();
    char p1[33], p2[33];
    memberName(0, p1);
    memberName(1, p2);
    if (!m->built) {
        s1oRowAdd(v, step < 15 ? "Cursor lock: loading the side's players..." : "Cursor lock: sent to the members");
        return;
    }
    s1oRowAdd(v, "Cursor lock: P1 %s, P2 %s%s", p1[0] ? p1 : "?", p2[0] ? p2 : "?",
              m->lockState == 1 ? " - moving P1" : m->lockState == 2 ? " - moving P2" : "");
    s1oRowAdd(v, "UP/DOWN row, CROSS takes or drops a marker, TRIANGLE decides");
    const bool two = mod_adhoc_cursor_lock_two_clubs();
    if (two)
        s1oRowAdd(v, "P1 club %u | P2 club %u", mod_adhoc_cursor_lock_club(kCursorLockP1),
                  mod_adhoc_cursor_lock_club(kCursorLockP2));
    const int p1Row = m->lockState == 1 ? m->cursorRow : m->p1Row, p2Row = m->lockState == 2 ? m->cursorRow : m->p2Row;
    for (int row = 0; row < kCursorLockRows; ++row) {
        char player[32], other[32];
        lockPlayer(kCursorLockP1, row, player, sizeof player);
        const char cursor = row == m->cursorRow ? '>' : ' ';
        if (!two) {
            s1oRowAdd(v, "%c%2d %s%s", cursor, row, player, row == p1Row ? "  - P1" : row == p2Row ? "  - P2" : "");
            continue;
        }
        lockPlayer(kCursorLockP2, row, other, sizeof other);
        s1oRowAdd(v, "%c%2d %s%s | %s%s", cursor, row, player, row == p1Row ? "  - P1" : "", other, row == p2Row ? "  - P2" : "");
    }
}

// Steps 17-19 on a client: the host chooses.
void cursorLockWait(SetupViewText& v) {
    char host[33], p2[33];
    memberName(0, host);
    memberName(1, p2);
    s1oRowAdd(v, "Cursor lock: %s chooses the players", host[0] ? host : "the host");
    s1oRowAdd(v, "that P1 (%s) and P2 (%s) control", host[0] ? host : "?", p2[0] ? p2 : "?");
    s1oRowAdd(v, "Waiting for the host...");
}

// Step 31: every member's dealt row, the own one marked; column 0 is the
// own career player when the profile brings one.
void alternateTable(SetupViewText& v) {
    const AdhocMemberWork* m = mod_adhoc_members();
    s1oRowAdd(v, "Alternate deal (%s)", mod_adhoc_work()->cursorStep == 2 ? "CROSS takes your row" : "your row is marked");
    for (int i = 0; i < memberCount(); ++i) {
        char name[33];
        memberName(i, name);
        const u16* row = m->alternate[i];
        s1oRowAdd(v, "%c %s:%s GK %s, DF %s, MF %s, FW %s", i == mod_adhoc_own_slot() ? '>' : ' ', name[0] ? name : "?",
            row[0] == kOwnCareerPlayer ? " own player," : "", playerName(row[1]), playerName(row[2]), playerName(row[3]),
            playerName(row[4]));
    }
}

// Step 38: the lots by the rows they come from, the cursor's in brackets,
// then the own bid and budget and the screen's time; after the bid, the wait.
void auction(SetupViewText& v) {
    const AdhocMemberWork* m = mod_adhoc_members();
    const S1oAuctionCursor c = s1oAuctionCursor();
    const bool bidding = m->auctionState == kAuctionBidding;
    s1oRowAdd(v, bidding ? "Auction (LEFT/RIGHT lot, UP/DOWN bid, CROSS places it)" : "Auction");
    if (bidding) s1oRowAdd(v, "Budget %d  Your bid %u  %d s left", m->word1000, c.amount, (c.msLeft + 999) / 1000);
    for (int r = 0; r < memberCount(); ++r) {
        char name[33], line[kSetupViewChars] = {};
        memberName(r, name);
        std::snprintf(line, sizeof line, "  %s's row:", name[0] ? name : "?");
        for (int k = 0; k < kAuctionLotsPerRow; ++k) {
            const int lot = r * kAuctionLotsPerRow + k;
            const bool at = bidding && lot == c.lot;
            char cell[24];
            std::snprintf(cell, sizeof cell, " %c%s%c", at ? '[' : ' ', playerName(mod_adhoc_auction_lot(lot)), at ? ']' : ' ');
            std::strncat(line, cell, sizeof line - std::strlen(line) - 1);
        }
        s1oRowAdd(v, "%s", line);
    }
    if (bidding) return;
    const int own = am_get_own_index();
    const AuctionBid b = own >= 0 && own < 8 ? m->bids[own] : AuctionBid{-1, 0, 0};
    if (b.lot < 0) s1oRowAdd(v, "You passed. Waiting for the others' bids...");
    else s1oRowAdd(v, "Your bid: %s for %u. Waiting for the others' bids...", playerName(mod_adhoc_auction_lot(b.lot)), b.amount);
}

// Steps 42-43 and 47-48: the drawn order, read two by two into pairs when
// the party splits into a knockout.
void pairing(SetupViewText& v, int step) {
    const int n = memberCount();
    u8 order[8];
    for (int i = 0; i < 8; ++i) order[i] = mod_adhoc_pair_order(i);
    const bool deciding = step == MOD_ADHOC_STEP_PAIR_HOST_MAIN || step == MOD_ADHOC_STEP_PAIR_CLIENT_MAIN;
    s1oRowAdd(v, deciding ? "Pairing order (CROSS confirms)" : "Pairing order");
    if (!mod_adhoc_pair_is_permutation(order, n)) {
        s1oRowAdd(v, "  No order yet");
        return;
    }
    auto entry = [&](int at, char* out) {
        char name[33];
        memberName(order[at], name);
        std::snprintf(out, 64, "%c%d. %s (%s)", order[at] == mod_adhoc_own_slot() ? '>' : ' ', at + 1, name[0] ? name : "?",
                      clubName(mod_adhoc_member_team(order[at])));
    };
    // Up to four members play one match; more split into pairs in this order.
    for (int at = 0; at < n; at += n > 4 ? 2 : 1) {
        char a[64], b[64];
        entry(at, a);
        if (n <= 4) s1oRowAdd(v, "%s", a);
        else if (at + 1 < n) entry(at + 1, b), s1oRowAdd(v, "%s  v %s", a, b);
        else s1oRowAdd(v, "%s  goes on to the next round", a);
    }
    if (!deciding) s1oRowAdd(v, "Waiting for the others...");
}

SetupViewRows gView;

}  // namespace

SetupViewText s1oSetupViewText(int step, int role) {
    SetupViewText v;
    switch (step) {
    case MOD_ADHOC_STEP_ROOM_LIST_OPEN:
    case MOD_ADHOC_STEP_ROOM_SELECT:
    case MOD_ADHOC_STEP_HOSTENV_ACK:
    case MOD_ADHOC_STEP_JOIN_WAIT: rooms(v); break;
    case MOD_ADHOC_STEP_SETUP_MENU:
        if (mod_adhoc_legends_kind() || mod_adhoc_cursor_lock_road()) clubPick(v);
        break;
    case MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_LOAD:
    case MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_LOAD + 1:
    case MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_LOAD + 2:
    case MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_LOAD + 3: cursorLock(v, step); break;
    case MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_CLIENT:
    case MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_CLIENT + 1:
    case MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_CLIENT + 2: cursorLockWait(v); break;
    case MOD_ADHOC_STEP_TEAMDATA_SYNC: clubPick(v); break;   // the records road's pick
    case MOD_ADHOC_STEP_LOBBY_MAIN:
    case MOD_ADHOC_STEP_DISCONNECT_COUNTDOWN: lobby(v, role); break;
    case MOD_ADHOC_STEP_TEAM_SELECT: teams(v, role); break;
    case MOD_ADHOC_STEP_UNIFORM_SELECT: kits(v); break;
    case MOD_ADHOC_STEP_ENV_SETTING: environment(v, role); break;
    case MOD_ADHOC_STEP_LEGENDS_DATA_LOAD:
    case MOD_ADHOC_STEP_LEGENDS_MENU:
    case MOD_ADHOC_STEP_LEGENDS_MENU + 1:
    case MOD_ADHOC_STEP_LEGENDS_MENU + 2: stageScreen(v, step, role); break;
    case MOD_ADHOC_STEP_ALTERNATE_MAIN: alternateTable(v); break;
    case MOD_ADHOC_STEP_AUCTION_MAIN:
        if (mod_adhoc_members()->auctionState == kAuctionBidding || mod_adhoc_members()->auctionState == kAuctionWaiting)
            auction(v);
        break;
    case MOD_ADHOC_STEP_PAIR_HOST_MAIN:
    case MOD_ADHOC_STEP_PAIR_HOST_MAIN + 1:
    case MOD_ADHOC_STEP_PAIR_CLIENT_MAIN:
    case MOD_ADHOC_STEP_PAIR_CLIENT_MAIN + 1: pairing(v, step); break;
    default: break;
    }
    return v;
}

void s1oRowAdd(SetupViewText& v, const char* format, ...) {
    if (v.rows >= kSetupViewRows) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(v.row[v.rows++], kSetupViewChars, format, args);
    va_end(args);
}

void s1oRowsShow(SetupViewRows& rows, const SetupViewText& v) {
    // Outside the set-up (the party's ladder after a match) the menu windows' font stands in.
    const int font = fontIsLoaded(kFont) ? kFont : fontIsLoaded(kMnWindowFont) ? kMnWindowFont : -1;
    if (font < 0) return;
    for (int i = 0; i < kSetupViewRows; ++i) {
        const char* text = i < v.rows ? v.row[i] : "";
        if (std::strcmp(text, rows.shown.row[i]) == 0 && (rows.row[i] != nullptr) == (text[0] != 0)) continue;
        if (rows.row[i]) txtFree(rows.row[i]);
        rows.row[i] = nullptr;
        if (text[0]) {
            const f32 pos[3] = {kLeft, kTop + kRowStep * f32(i), 1.0f};
            rows.row[i] = txtNewAuto(font, pos, text);
            if (rows.layer) txtSetLayer(rows.row[i], rows.layer);
        }
        std::snprintf(rows.shown.row[i], kSetupViewChars, "%s", text);
    }
    rows.shown.rows = v.rows;
}

void s1oRowsHide(SetupViewRows& rows) {
    for (TextObj*& t : rows.row)
        if (t) txtFree(t), t = nullptr;
    rows.shown = {};
}

void s1oSetupViewFrame(int step, int role) { s1oRowsShow(gView, s1oSetupViewText(step, role)); }

void s1oSetupViewClose() { s1oRowsHide(gView); }
