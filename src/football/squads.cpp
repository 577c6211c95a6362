/*
 * Answers which player and which shirt number belong to a squad slot, for every kind of team
 * number. dbSquadTableIndex turns a team and slot into a table, row and column, and the cell
 * helpers turn those into an address or nothing. Above them, dbSquadPlayerId and
 * dbSquadShirtNumber first consider the running game mode: source 0 can be answered by the career,
 * league or competition code, while 1 and 2 choose among the stored tables. The searches by player
 * go through dbSquadPlayerId and so see the same squads.
 */
#include "football/squads.h"

#include "competition/career_squads.h"
#include "competition/mode_blocks.h"
#include "football/players.h"
#include "overlays/career/career.h"
#include "overlays/competition/competition.h"
#include "overlays/league_prog/league_prog.h"
#include "overlays/select/select.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"

#include <initializer_list>

namespace {

enum : u32 { KIND_NATIONAL = 0, KIND_CLUB = 1, KIND_USER = 2, KIND_LANG = 3, KIND_NONE = 4 };

// Rows 0 to 66 are the teams of the same number. Rows 67 to 74 hold the long lists of teams 361
// and 362, cut into pieces of 23.
constexpr u32 kNationalRows = 75, kNationalCols = 23;
// The rows follow dbSquadTableIndex: 0 to 134 for teams 67 to 201, 136 to 141 for 351 to 356, and
// 142 and 143 for 329 and 330.
constexpr u32 kClubRows = 144, kClubCols = 32;
constexpr u32 kLangRows = 38;

bool in(u32 v, u32 lo, u32 hi) { return v >= lo && v <= hi; }

// Cell offset of (kind, row, column) in a table, -1 outside it.
s32 cellIndex(u32 kind, u32 row, u32 col) {
    // Cells lie row after row: club row 2, column 5 is cell 2 * 32 + 5 = 69. The limits are
    // checked here, so callers need only test for -1.
    if (kind == KIND_NATIONAL) return row < kNationalRows && col < kNationalCols ? s32(row * kNationalCols + col) : -1;
    if (kind == KIND_CLUB) return row < kClubRows && col < kClubCols ? s32(row * kClubCols + col) : -1;
    if (kind == KIND_LANG) return row < kLangRows && col < kClubCols ? s32(row * kClubCols + col) : -1;
    return -1;
}

u8* squadCell(u8* national, u8* club, u8* lang, TeamId team, u32 slot) {
    // Copies, because dbSquadTableIndex overwrites both; the user team branch still needs the
    // original team and slot.
    u32 row = team, col = slot;
    const u32 kind = dbSquadTableIndex(&row, &col);
    if (kind == KIND_USER) return slot < 32 ? reinterpret_cast<u8*>(&dbUserTeamRecord(team)->squad[slot]) : nullptr;
    u8* table = kind == KIND_NATIONAL ? national : kind == KIND_CLUB ? club : kind == KIND_LANG ? lang : nullptr;
    const s32 i = cellIndex(kind, row, col);
    // Squad cells are two bytes wide, so cell 69 starts at byte 138; shirt cells are one byte.
    return table && i >= 0 ? table + 2 * i : nullptr;
}

// A missing cell reads as player 0, while a missing shirt cell below reads as 255.
u16 cellValue(const u8* cell) { return cell ? rdU16(cell) : 0; }

// A shirt-number cell of a table of one byte per cell.
u8* shirtCell(u8* table, u32 kind, u32 row, u32 col) {
    const s32 i = cellIndex(kind, row, col);
    return table && i >= 0 ? table + i : nullptr;
}

u8 shirtValue(const u8* cell) { return cell ? *cell : 255; }

}  // namespace

// On a table kind, team and slot come back as row and column. For KIND_USER and KIND_NONE both are
// left unchanged.
u32 dbSquadTableIndex(u32* team, u32* slot) {
    const u32 t = *team;
    if (t <= 66) return KIND_NATIONAL;
    if (t == 361 || t == 362) {
        u32 s = *slot;
        if (t == 362) {
            if (s >= 32) return KIND_NONE;
            // Team 362 is the tail of the same list as 361. Its slot 31 becomes 183, which is row
            // 67 + 7 = 74, column 22, the last cell of the table.
            s += 152;
        }
        const u32 row = 67 + s / kNationalCols;
        if (row >= kNationalRows) return KIND_NONE;
        *team = row;
        *slot = s % kNationalCols;
        return KIND_NATIONAL;
    }
    // Each range is shifted to its own rows: team 201 gives row 134, team 351 row 136 and team 330
    // row 143.
    if (in(t, 67, 201)) { *team = t - 67; return KIND_CLUB; }
    if (t == 329 || t == 330) { *team = 142 + (t - 329); return KIND_CLUB; }
    if (in(t, 351, 356)) { *team = 136 + (t - 351); return KIND_CLUB; }
    if (in(t, 242, 279)) { *team = t - 242; return KIND_LANG; }
    if (t == kUserTeamA || t == kUserTeamB) return KIND_USER;
    return KIND_NONE;
}

u8* dbSquadSlotRef(TeamId team, u32 slot) {
    return squadCell(dbNationalSquads(), dbClubSquads(), dbLangSquads242(), team, slot);
}

u8* dbSquadSlotRefAlt(TeamId team, u32 slot) {
    if (team == kUserTeamA || team == kUserTeamB) {
        // A user team has no alternate squad of its own, so its base team's is used. If the base
        // is a user team again there is none.
        const TeamId base = dbBaseTeamId(team);
        if (base == kUserTeamA || base == kUserTeamB) return nullptr;
        team = base;
    }
    return squadCell(dbLangNationalSquadsAlt(), dbLangClubSquadsAlt(), dbLangSquads242(), team, slot);
}

u16 dbSquadSlotValue(TeamId team, u32 slot) { return cellValue(dbSquadSlotRef(team, slot)); }

void dbSquadSetPlayerId(TeamId team, u32 slot, u16 player) {
    if (u8* c = dbSquadSlotRef(team, slot)) wrU16(c, player);
}

u16 dbSquadPlayerId(TeamId team, u32 slot, u32 source) {
    if (source > 2) source = 0;
    const u8 mode = gwbGameMode();
    // In a career these ranges are answered by the career code before any table is looked at.
    // Teams it does not cover go on to the general rules below.
    if (dbCareerActive()) {
        if (in(team, 311, 326)) return mdaUserTeamPlayerId(team, slot, source);
        if (in(team, 202, 241)) return u16(faoTeamPlayerInfo(team, slot));
        if (team <= 59) {
            if (source == 0) return mdaSquadPlayerId(team, slot);
            return cellValue(source == 1 ? dbSquadSlotRef(team, slot) : dbSquadSlotRefAlt(team, slot));
        }
    } else {
        const int state = dbProgState();
        if (state == 2 && in(team, 311, 326)) return u16(lpoModeTeamPlayerId(team, slot, source));
        if (state == 1) {
            if (in(team, 202, 241)) return u16(cmoTeamPlayerId(team, slot));
            if (mode == GAME_MODE_COMPETITION && team == lpoUserTeamId()) return u16(cmoUserTeamPlayerId(slot));
        }
        // sloSquadPlayerId belongs to the select overlay, so it is called only while that overlay
        // is in its area.
        if (ovlGetAreaOverlay(kLpoArea) != kLpoOverlay && dbMainMenuMode() && in(team, 202, 241) &&
            ovlGetAreaOverlay(kSloArea) == kSloOverlay)
            return u16(sloSquadPlayerId(team, slot));
    }
    const bool wide = in(team, 67, 201) || in(team, 351, 356) || team == kUserTeamA || team == kUserTeamB;
    // Also protects the direct read of the user team's squad array further down.
    if (wide && slot >= 32) return 0;
    if (team <= 66 && slot >= 23) return 0;
    // These teams have no table; the id is worked out from the slot. Team 369, slot 5 gives 0x7000
    // + 32 + 5 = 0x7025.
    if (in(team, 368, 370) && slot < 32) return u16(0x7000 + 32 * (team - 368) + slot);
    if (team == kUserTeamA || team == kUserTeamB) return dbUserTeamRecord(team)->squad[slot];
    if (in(team, 67, 201)) {
        // For clubs only source 0 lets the running mode answer. Source 1 is the stored table and
        // source 2 the alternate one.
        if (source == 0 && mode == GAME_MODE_CAREER_LEAGUE && ovlGetAreaOverlay(kLpoArea) == kLpoOverlay)
            return u16(lpoSquadPlayerId(team, slot));
        if (source == 0 && mode == GAME_MODE_CAREER) return mdaSquadPlayerId(team, slot);
        return cellValue(source == 2 ? dbSquadSlotRefAlt(team, slot) : dbSquadSlotRef(team, slot));
    }
    if ((in(team, 351, 356) || team == 329 || team == 330 || in(team, 242, 279)) && slot < 32)
        return dbSquadSlotValue(team, slot);
    // Unlike the clubs, the teams that get this far read the alternate table for source 1 as well
    // as for 2.
    return cellValue(source == 0 ? dbSquadSlotRef(team, slot) : dbSquadSlotRefAlt(team, slot));
}

PlayerAbilities* dbSquadPlayerAbilities(TeamId team, u32 slot, u32 source) {
    return dbPlayerAbilities(dbSquadPlayerId(team, slot, source));
}

u32 dbSquadSize(TeamId team) {
    return in(team, 67, 201) || in(team, 351, 356) || in(team, 368, 372) ? 32 : 23;
}

u32 dbSquadIndexOfPlayer(u32 player, TeamId team) {
    // Player 0 is what a missing cell reads as, so a search for it could hit an empty slot. 255
    // means not found.
    if (player == 0) return 255;
    const u32 n = dbSquadSize(team);
    for (u32 s = 0; s < n; ++s)
        if (dbSquadPlayerId(team, s, 0) == player) return s;
    return 255;
}

// Kind 0 searches teams 0 to 59, kind 3 the clubs and then one user team, and other values teams
// 60 to 66. The lowest team number that holds the player wins.
TeamId dbFindTeamOfPlayer(u32 player, u32 kind, u32 source, u32) {
    auto holds = [&](TeamId t, u32 slots) {
        for (u32 s = 0; s < slots; ++s)
            if (dbSquadPlayerId(t, s, source) == player) return true;
        return false;
    };
    if (kind == 0) {
        for (TeamId t = 0; t <= 59; ++t)
            if (holds(t, 23)) return t;
    } else if (kind == 3) {
        // Every club, the last two included.
        for (TeamId t = 67; t <= 201; ++t)
            if (holds(t, 32)) return t;
        if (holds(kUserTeamA, 32)) return kUserTeamA;
    } else {
        for (TeamId t = 60; t <= 66; ++t)
            if (holds(t, 23)) return t;
    }
    return kTeamNone;
}

u8 dbSquadShirtNumber(TeamId team, u32 slot, u32 source) {
    if (source > 2) source = 0;
    if (dbPlayerIsEmpty(dbSquadPlayerId(team, slot, source))) return 255;
    // For teams 54 and 57 the number follows the player: he is looked up in both teams' source 2
    // squads and the number beside him there is used. If he is in neither, the normal rules below
    // apply.
    if (source != 0 && (team == 54 || team == 57)) {
        const u16 p = dbSquadPlayerId(team, slot, source);
        for (TeamId t : {TeamId(54), TeamId(57)})
            for (u32 s = 0; s < 23; ++s)
                if (dbSquadPlayerId(t, s, 2) == p) return shirtValue(shirtCell(dbLangNationalShirtNumbersAlt(), KIND_NATIONAL, t, s));
    }
    if (team == 361) return 0;
    if (team == kUserTeamA || team == kUserTeamB)
        return slot >= 32 ? 255 : dbUserTeamRecord(team)->shirtNumbers[slot];
    u32 row = team, col = slot;
    switch (dbSquadTableIndex(&row, &col)) {
    case KIND_LANG: return shirtValue(shirtCell(dbLangShirtNumbers242(), KIND_LANG, row, col));
    case KIND_CLUB:
        if (col >= 32) return 255;
        // Teams 329 and 330 use the stored table whatever the source.
        if (team == 329 || team == 330 || source == 1) return shirtValue(shirtCell(dbClubShirtNumbers(), KIND_CLUB, row, col));
        if (source == 0) return dbSquadShirtNumberMode(team, slot);
        return shirtValue(shirtCell(dbLangClubShirtNumbersAlt(), KIND_CLUB, row, col));
    case KIND_NATIONAL:
        if (col >= 23) return 255;
        if (source == 0 && gwbGameMode() == GAME_MODE_CAREER) return dbSquadShirtNumberMode(team, slot);
        return shirtValue(shirtCell(source == 0 ? dbNationalShirtNumbers() : dbLangNationalShirtNumbersAlt(), KIND_NATIONAL,
                                    row, col));
    default: return 0;
    }
}

// Falls back to dbSquadShirtNumber with source 1. That function comes here only for source 0, so
// the two cannot keep calling each other.
u8 dbSquadShirtNumberMode(TeamId team, u32 slot) {
    if (gwbGameMode() == GAME_MODE_CAREER) {
        if (in(team, 202, 241)) return u8(faoTeamShirtNumber(team, slot));
        // While this holds, team 201 takes its stored number instead of one from the career code.
        if (team == 201 && mdaIsActive()) return dbSquadShirtNumber(team, slot, 1);
        return mdaSquadShirtOfTeam(team, slot);
    }
    if (dbProgState() == 2) return u8(lpoSquadShirtNumber(team, slot));
    return dbSquadShirtNumber(team, slot, 1);
}

void dbSetSquadShirtNumber(TeamId team, u32 slot, u32 source, u8 number) {
    if (source > 1) source = 0;
    if (in(team, 67, 201)) {
        if (slot >= 32) return;
        // Source 1 writes the stored club table. Source 0 reaches only the league's own squad, in
        // state 2; in other states nothing is written.
        if (source == 1) {
            if (u8* c = shirtCell(dbClubShirtNumbers(), KIND_CLUB, team - 67, slot)) *c = number;
        } else if (dbProgState() == 2) {
            lpoSetSquadShirtNumber(team, slot, number);
        }
        return;
    }
    if (team == kUserTeamA || team == kUserTeamB) {
        if (slot < 32) dbUserTeamRecord(team)->shirtNumbers[slot] = number;
        return;
    }
    u32 row = team, col = slot;
    // Of the remaining teams, only those in the national table can be changed; for others the call
    // does nothing.
    if (dbSquadTableIndex(&row, &col) == KIND_NATIONAL)
        if (u8* c = shirtCell(dbNationalShirtNumbers(), KIND_NATIONAL, row, col)) *c = number;
}
