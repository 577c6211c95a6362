#include "overlays/select1/select1_setup_view.h"

#include "football/teams.h"
#include "gfx2d/font.h"
#include "gfx2d/text_object.h"
#include "net/adhoc_env.h"
#include "net/adhoc_group.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "overlays/select1/select1_net.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kFont = 23;
constexpr f32 kLeft = -230.0f, kTop = -120.0f, kRowStep = 17.0f;   // above the dialogs in the middle

void add(SetupViewText& v, const char* format, ...) {
    if (v.rows >= kSetupViewRows) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(v.row[v.rows++], kSetupViewChars, format, args);
    va_end(args);
}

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

void rooms(SetupViewText& v) {
    add(v, "Rooms (UP/DOWN choose, CROSS joins)");
    const RoomList* list = a4p_roomlist_get();
    const int n = list->count < 0 ? 0 : list->count > kRoomMax ? kRoomMax : list->count;
    if (n == 0) add(v, "  Looking for hosts...");
    for (int i = 0; i < n; ++i) {
        char name[33] = {};
        std::memcpy(name, list->rooms[i].name, 32);
        add(v, "%s %s", i == list->index ? ">" : " ", name);
    }
}

void lobby(SetupViewText& v, int role) {
    add(v, "Lobby");
    static const u8 zero[6] = {};
    for (int i = 0; i < 8; ++i) {
        const u8* mac = i == 0 ? a4p_groupinfo_host_mac() : a4p_groupinfo_child_mac(i - 1);
        if (!mac || std::memcmp(mac, zero, 6) == 0) continue;
        char name[33];
        memberName(i, name);
        add(v, "  %s%s", name[0] ? name : "?", i == 0 ? " (host)" : "");
    }
    if (role == 1) add(v, mod_adhoc_start_ready() ? "CROSS starts the set-up" : "Waiting for a guest...");
    else add(v, "Waiting for the host to start...");
}

// Three rows of the team grid about row `mid` (a row off the grid reads as the
// first); mark(column, row) gives the brackets of a cell, 0 for none.
template <class Mark>
void gridRows(SetupViewText& v, u32 mid, Mark mark) {
    if (mid >= u32(kTsRows)) mid = 0;
    const u32 first = mid == 0 ? 0 : mid + 1 >= u32(kTsRows) ? u32(kTsRows) - 3 : mid - 1;
    for (u32 row = first; row < first + 3; ++row) {
        char line[kSetupViewChars] = {};
        for (u32 col = 0; col < u32(kTsColumns); ++col) {
            const char* m = mark(col, row);
            char cell[24];
            std::snprintf(cell, sizeof cell, "%c%3u%c ", m ? m[0] : ' ', s1oTeamAt(col, row), m ? m[1] : ' ');
            std::strncat(line, cell, sizeof line - std::strlen(line) - 1);
        }
        add(v, "%s", line);
    }
}

// The grid's rows about the own cursor, both sides' cursors marked.
void teams(SetupViewText& v, int role) {
    add(v, "Team select (arrows move, CROSS decides)");
    const S1oTeamCursor* c[2] = {s1oTeamCursor(0), s1oTeamCursor(1)};
    for (int side = 0; side < 2; ++side) {
        char name[33];
        memberName(side, name);
        add(v, "%s %s: %s%s", side == 0 ? "[ ]" : "( )", name[0] ? name : side == 0 ? "Home" : "Away",
            clubName(s1oTeamAt(c[side]->column, c[side]->row)), c[side]->decided ? " - decided" : "");
    }
    const u32 own = role == 1 ? 0 : 1;
    gridRows(v, c[own]->row, [&](u32 col, u32 row) -> const char* {
        if (c[0]->column == col && c[0]->row == row) return "[]";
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
    add(v, "Club pick (arrows move, CROSS decides)");
    add(v, "Your club: %s (%u)%s", clubName(club), club, pick.decided ? " - decided" : "");
    gridRows(v, at / kTsColumns, [&](u32 col, u32 row) -> const char* {
        return col == at % kTsColumns && row == at / kTsColumns ? "[]" : nullptr;
    });
    if (pick.decided) add(v, "Waiting for the other members' clubs...");
}

void kits(SetupViewText& v) {
    add(v, "Kit select (LEFT/RIGHT, CROSS decides)");
    for (int side = 0; side < 2; ++side) {
        char name[33];
        memberName(side, name);
        add(v, "%s: %s kit%s", name[0] ? name : side == 0 ? "Home" : "Away", *s1oKitChoice(side) ? "second" : "first",
            s1oSideState(side) ? " - decided" : "");
    }
}

void environment(SetupViewText& v, int role) {
    add(v, "Match settings");
    if (adhocEnvWord(6) == kEnvRandomBall) add(v, "  Ball: random");
    else add(v, "  Ball %u", adhocEnvWord(6));
    add(v, "  Player lock %s", adhocEnvWord(11) ? "on" : "off");
    add(v, role == 1 ? "SQUARE player lock, CROSS decides" : "The host decides the settings");
}

struct View {
    TextObj* row[kSetupViewRows] = {};
    SetupViewText shown;
};
View gView;

}  // namespace

SetupViewText s1oSetupViewText(int step, int role) {
    SetupViewText v;
    switch (step) {
    case MOD_ADHOC_STEP_ROOM_LIST_OPEN:
    case MOD_ADHOC_STEP_ROOM_SELECT:
    case MOD_ADHOC_STEP_HOSTENV_ACK:
    case MOD_ADHOC_STEP_JOIN_WAIT: rooms(v); break;
    case MOD_ADHOC_STEP_SETUP_MENU:
        if (mod_adhoc_legends_kind()) clubPick(v);
        break;
    case MOD_ADHOC_STEP_TEAMDATA_SYNC: clubPick(v); break;   // the records road's pick
    case MOD_ADHOC_STEP_LOBBY_MAIN:
    case MOD_ADHOC_STEP_DISCONNECT_COUNTDOWN: lobby(v, role); break;
    case MOD_ADHOC_STEP_TEAM_SELECT: teams(v, role); break;
    case MOD_ADHOC_STEP_UNIFORM_SELECT: kits(v); break;
    case MOD_ADHOC_STEP_ENV_SETTING: environment(v, role); break;
    default: break;
    }
    return v;
}

void s1oSetupViewFrame(int step, int role) {
    const SetupViewText v = s1oSetupViewText(step, role);
    if (!fontIsLoaded(kFont)) return;
    for (int i = 0; i < kSetupViewRows; ++i) {
        const char* text = i < v.rows ? v.row[i] : "";
        if (std::strcmp(text, gView.shown.row[i]) == 0 && (gView.row[i] != nullptr) == (text[0] != 0)) continue;
        if (gView.row[i]) txtFree(gView.row[i]);
        gView.row[i] = nullptr;
        if (text[0]) {
            const f32 pos[3] = {kLeft, kTop + kRowStep * f32(i), 1.0f};
            gView.row[i] = txtNewAuto(kFont, pos, text);
        }
        std::snprintf(gView.shown.row[i], kSetupViewChars, "%s", text);
    }
    gView.shown.rows = v.rows;
}

void s1oSetupViewClose() {
    for (TextObj*& t : gView.row)
        if (t) txtFree(t), t = nullptr;
    gView.shown = {};
}
