#include "football/match_team_data.h"

#include "competition/condition_source.h"
#include "console/memory.h"
#include "football/formations.h"
#include "football/match_rules.h"
#include "football/squads.h"
#include "football/user_data.h"
#include "football/lineups.h"
#include "match/effective_abilities.h"
#include "match/match_players.h"
#include "match/kickoff_setup.h"
#include "match/squad_management.h"
#include "match/team_ratings.h"
#include "runtime/game_work.h"
#include "runtime/settings.h"
#include "overlays/league_prog/league_prog.h"
#include "screens/setup/setup_flow.h"
#include "screens/setup/setup_submode.h"

#include <cstring>

namespace {

constexpr u8 kDefaultRoleSlots[kRoleSlotsSize] = {8, 8, 8, 8, 5, 5};
// Levels, two setting bytes, four setting bytes, three key players (u16), their
// roles and shares, three setting bytes, the block's team values, a reserved 0.
constexpr u8 kDefaultTactics[kTacticsRecordSize] = {30, 30, 40, 50, 50, 50, 50, 50, 50, 50, 1, 40, 0, 2, 3, 8, 0, 0,
                                                    0,  0,  0,  0,  7,  7,  7,  0,  0,  0, 50, 50, 1, 1, 1, 1, 1, 0};

// A formation table from its codes, x, y (slots 1-10) and values A and B (slots 0-10).
struct TableText {
    u8 codes[10], x[10], y[10], a[11], b[11];
};
constexpr TableText kDefaultTable = {{7, 3, 1, 14, 10, 16, 15, 26, 40, 36},
                                     {10, 9, 10, 20, 17, 25, 28, 32, 43, 39},
                                     {72, 52, 32, 62, 41, 79, 26, 55, 66, 38},
                                     {0, 0, 0, 0, 0, 1, 24, 40, 0, 0, 0},
                                     {1, 0, 0, 0, 0, 1, 0, 2, 1, 1, 1}};
constexpr TableText kTeam8Formation1 = {{7, 1, 9, 8, 12, 19, 22, 26, 40, 36},
                                        {10, 10, 14, 13, 19, 22, 27, 32, 43, 40},
                                        {63, 41, 88, 16, 43, 62, 28, 51, 63, 41},
                                        {0, 0, 0, 17, 1, 1, 0, 48, 17, 16, 0},
                                        {1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1}};
constexpr TableText kTeam36Formation1 = {{7, 1, 9, 8, 12, 23, 22, 26, 40, 36},
                                         {9, 9, 12, 12, 20, 26, 26, 31, 39, 38},
                                         {62, 41, 88, 16, 52, 77, 27, 52, 63, 41},
                                         {0, 0, 0, 1, 1, 17, 40, 40, 40, 17, 17},
                                         {1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}};

struct Tables {
    u8 roleSlots[202][kRoleSlotsSize];
    u8 formationsMain[240][kFormationTableSize];   // 0-201, then 242-279
    u8 formations202[40][kFormationTableSize];
    u8 formations311[16][kFormationTableSize];
    u8 formations327[2][kFormationTableSize];
    u8 formations329[2][kFormationTableSize];
    u8 tacticsMain[240][kTacticsRecordSize];       // 0-201, then 242-279
    u8 tactics202[40][kTacticsRecordSize];
    u8 tactics311[16][kTacticsRecordSize];
    u8 defaultTable[kFormationTableSize];
    u8 team8Table[kFormationTableSize];
    u8 team36Table[kFormationTableSize];
    u8 ready;   // 0 after console memory is cleared: the defaults go in again
};

static_assert(sizeof Tables::roleSlots == mtdTeamTableCapacity(kSubRoleSlots));
static_assert(sizeof Tables::formationsMain == mtdTeamTableCapacity(kSubFormationsMain));
static_assert(sizeof Tables::tacticsMain == mtdTeamTableCapacity(kSubTacticsMain));
static_assert(sizeof Tables::formations329 == mtdTeamTableCapacity(kSubFormations329));

struct MatchSides {
    SideTeamRecord team[2];
    SideTacticsRecord tactics[2];
    LineupStore store[2];
    u8 subCounters[2][3];
    u8 ratings[2][5];
    u16 loaded[2];
};

Tables* gTables = nullptr;
MatchSides* gSides = nullptr;

void tableFrom(u8* t, const TableText& s) {
    std::memcpy(t, s.codes, 10);
    std::memcpy(t + 10, s.x, 10);
    std::memcpy(t + 20, s.y, 10);
    std::memcpy(t + 30, s.a, 11);
    std::memcpy(t + 41, s.b, 11);
}

Tables* tables() {
    if (!gTables) gTables = mem::staticRecord<Tables>();
    if (!gTables->ready) {
        tableFrom(gTables->defaultTable, kDefaultTable);
        tableFrom(gTables->team8Table, kTeam8Formation1);
        tableFrom(gTables->team36Table, kTeam36Formation1);
        gTables->ready = 1;
        mtdTeamTablesSetDefaults();
    }
    return gTables;
}

MatchSides* sides() {
    if (!gSides) {
        gSides = mem::staticRecord<MatchSides>();
        gSides->loaded[0] = gSides->loaded[1] = kTeamNone;
    }
    return gSides;
}

bool goodSide(int side) { return side == 0 || side == 1; }
bool in(u32 v, u32 lo, u32 hi) { return v >= lo && v <= hi; }

// The team whose tables a team reads: user teams read their base team's.
TeamId tableTeam(TeamId team) { return team == kUserTeamA || team == kUserTeamB ? dbBaseTeamId(team) : team; }

const u8* formationTable(TeamId team) {
    Tables* t = tables();
    if (!dbTeamNotInMainTables(team)) {
        const TeamId b = tableTeam(team);
        return b <= 201 ? t->formationsMain[b] : t->defaultTable;
    }
    if (in(team, 202, 241)) return t->formations202[team - 202];
    if (in(team, 242, 279)) return t->formationsMain[202 + team - 242];
    if (in(team, 311, 326)) return t->formations311[team - 311];
    if (in(team, 327, 328)) return t->formations327[team - 327];
    if (in(team, 329, 330)) return t->formations329[team - 329];
    return t->defaultTable;
}

const u8* roleSlots(TeamId team) {
    if (dbTeamNotInMainTables(team)) return kDefaultRoleSlots;
    const TeamId b = tableTeam(team);
    return b <= 201 ? tables()->roleSlots[b] : kDefaultRoleSlots;
}

int slotValue(TeamId team, int slot, int formation, u32 column) {
    if (slot < 0 || slot > 10) return 0;
    return mtdTeamFormationSlots(team, formation)[column + u32(slot)];
}

}  // namespace

// ---- records

SideTeamRecord* mtdSideTeam(int side) { return goodSide(side) ? &sides()->team[side] : nullptr; }
SideTacticsRecord* mtdSideTactics(int side) { return goodSide(side) ? &sides()->tactics[side] : nullptr; }
LineupStore* mtdLineupStore(int side) { return goodSide(side) ? &sides()->store[side] : nullptr; }
u8* mtdSubCounters(int side) { return goodSide(side) ? sides()->subCounters[side] : nullptr; }
TeamId mtdSideTeamId(int side) { return goodSide(side) ? TeamId(sides()->loaded[side]) : kTeamNone; }
u8* mtdSideRatings(int side) { return goodSide(side) ? sides()->ratings[side] : nullptr; }

// ---- team tables

int dbTeamNotInMainTables(TeamId team) {
    if (team == kUserTeamA || team == kUserTeamB) return dbBaseTeamId(team) >= 67 ? 1 : 0;
    return team >= 202 ? 1 : 0;
}

int mtdTeamRoleSlot(TeamId team, int role) { return role >= 0 && role <= 4 ? roleSlots(team)[role] : 0; }
int mtdTeamExtraRoleSlot(TeamId team) { return roleSlots(team)[5]; }

const u8* mtdTeamFormationSlots(TeamId team, int formation) {
    if (formation == 1 && team == 8) return tables()->team8Table;
    if (formation == 1 && team == 36) return tables()->team36Table;
    return formationTable(team);
}

int mtdFormationSlotCode(TeamId team, int slot, int formation) {
    return slot == 0 ? 0 : slotValue(team, slot - 1, formation, 0);
}
int mtdFormationSlotX(TeamId team, int slot, int formation) {
    return slot == 0 ? 2 : slotValue(team, slot - 1, formation, 10);
}
int mtdFormationSlotY(TeamId team, int slot, int formation) {
    return slot == 0 ? 52 : slotValue(team, slot - 1, formation, 20);
}
int mtdFormationSlotA(TeamId team, int slot, int formation) { return slotValue(team, slot, formation, 30); }
int mtdFormationSlotB(TeamId team, int slot, int formation) { return slotValue(team, slot, formation, 41); }

const u8* mtdTeamTacticsRecord(TeamId team) {
    Tables* t = tables();
    if (!dbTeamNotInMainTables(team)) {
        const TeamId b = tableTeam(team);
        return b <= 201 ? t->tacticsMain[b] : kDefaultTactics;
    }
    if (in(team, 202, 241)) return t->tactics202[team - 202];
    if (in(team, 242, 279)) return t->tacticsMain[202 + team - 242];
    if (in(team, 311, 326)) return t->tactics311[team - 311];
    return kDefaultTactics;
}

int mtdTeamTacticsSetting(TeamId team, int n) { return n >= 0 && n <= 3 ? mtdTeamTacticsRecord(team)[12 + n] : 0; }
int mtdTeamTacticsByte31(TeamId team) { return mtdTeamTacticsRecord(team)[31]; }
int mtdTeamTacticsByte32(TeamId team) { return mtdTeamTacticsRecord(team)[32]; }
int mtdTeamTacticsByte33(TeamId team) { return mtdTeamTacticsRecord(team)[33]; }
int mtdTeamTacticsByte34(TeamId team) { return mtdTeamTacticsRecord(team)[34]; }


void mtdTeamTablesSetDefaults() {
    Tables* t = tables();
    for (auto& r : t->roleSlots) std::memcpy(r, kDefaultRoleSlots, kRoleSlotsSize);
    auto fillTables = [&](u8(*rows)[kFormationTableSize], u32 n) {
        for (u32 i = 0; i < n; ++i) std::memcpy(rows[i], t->defaultTable, kFormationTableSize);
    };
    fillTables(t->formationsMain, 240);
    fillTables(t->formations202, 40);
    fillTables(t->formations311, 16);
    fillTables(t->formations327, 2);
    fillTables(t->formations329, 2);
    auto fillTactics = [&](u8(*rows)[kTacticsRecordSize], u32 n) {
        for (u32 i = 0; i < n; ++i) std::memcpy(rows[i], kDefaultTactics, kTacticsRecordSize);
    };
    fillTactics(t->tacticsMain, 240);
    fillTactics(t->tactics202, 40);
    fillTactics(t->tactics311, 16);
}

void mtdTeamTablesSetDestinations() {
    Tables* t = tables();
    mtdTeamTablesSetDefaults();
    dbLangDataSetSlotSized(t->roleSlots, kSubRoleSlots, sizeof t->roleSlots);
    dbLangDataSetSlotSized(t->formations202, kSubFormations202, sizeof t->formations202);
    dbLangDataSetSlotSized(t->formations311, kSubFormations311, sizeof t->formations311);
    dbLangDataSetSlotSized(t->formations327, kSubFormations327, sizeof t->formations327);
    dbLangDataSetSlotSized(t->formations329, kSubFormations329, sizeof t->formations329);
    dbLangDataSetSlotSized(t->formationsMain, kSubFormationsMain, sizeof t->formationsMain);
    dbLangDataSetSlotSized(t->tacticsMain, kSubTacticsMain, sizeof t->tacticsMain);
    dbLangDataSetSlotSized(t->tactics202, kSubTactics202, sizeof t->tactics202);
    dbLangDataSetSlotSized(t->tactics311, kSubTactics311, sizeof t->tactics311);
}

// ---- loading a side

namespace {

// Squad players who are key players of other main-table teams fill the gaps,
// the largest share first, never two of one role.
void adoptKeyPlayers(TeamId team, u8* tactics) {
    u8 share[32] = {}, role[32] = {};
    u32 candidates = 0;
    for (u32 m = 0; m < 32; ++m) {
        const u16 h = dbSquadPlayerId(team, m, 0);
        if (h < 1 || h > 4989) continue;
        for (TeamId other = 0; other < 202; ++other) {
            const u8* r = mtdTeamTacticsRecord(other);
            for (u32 k = 0; k < 3; ++k) {
                if (rdU16(r + 16 + 2 * k) != h) continue;
                if (share[m] == 0) ++candidates;
                if (r[25 + k] > share[m]) {
                    share[m] = r[25 + k];
                    role[m] = r[22 + k];
                }
            }
        }
    }
    for (u32 round = 0; round < candidates; ++round) {
        u32 t = 0;
        for (u32 m = 1; m < 32; ++m)
            if (share[m] > share[t]) t = m;
        if (share[t] == 0) break;
        bool held = false;
        for (u32 k = 0; k < 3; ++k)
            if (tactics[16 + 2 * k] != 255 && tactics[22 + k] == role[t]) held = true;
        if (!held) {
            for (u32 k = 0; k < 3; ++k) {
                if (tactics[16 + 2 * k] != 255) continue;
                wrU16(tactics + 16 + 2 * k, u16(t));
                tactics[22 + k] = role[t];
                tactics[25 + k] = share[t];
                break;
            }
        }
        share[t] = 0;
    }
    const u32 sum = u32(tactics[25]) + tactics[26] + tactics[27];
    if (sum > 100)
        for (u32 k = 0; k < 3; ++k) tactics[25 + k] = u8(tactics[25 + k] * 100 / sum);
}

}  // namespace

void mtdLoadSideTactics(int side, TeamId team) {
    SideTacticsRecord* st = mtdSideTactics(side);
    SideTeamRecord* tr = mtdSideTeam(side);
    if (!st || !tr) return;
    frmSetAiRow(side, frmTeamAiRow(dbTeamNotInMainTables(team) ? -1 : int(dbBaseTeamId(team))));
    sides()->loaded[side] = team;
    st->teamIdLow = u8(team);
    st->curFormation = 0;
    st->backLineSlot = 0;
    frmSetTacticB(side, 2);
    frmClearFlags(side, 6);
    frmSetByte3Low(side, 0);
    for (int f = 0; f < 3; ++f) {
        u8* b = st->formations[f];
        b[kFbValid] = 1;
        for (int s = 1; s <= 10; ++s) {
            b[kFbCoords + 2 * (s - 1)] = u8(mtdFormationSlotX(team, s, f));
            b[kFbCoords + 2 * (s - 1) + 1] = u8(mtdFormationSlotY(team, s, f));
        }
        for (int s = 0; s <= 10; ++s) {
            const int code = mtdFormationSlotCode(team, s, f);
            b[kFbCodes + s] = u8(code);
            b[kFbValueA + s] = u8(mtdFormationSlotA(team, s, f));
            b[kFbValueB + s] = u8(mtdFormationSlotB(team, s, f));
            b[kFbPresent + s] = code != 4;
            b[kFbMarks + s] = 255;
        }
    }
    for (int k = 0; k < 5; ++k) tr->roleSlots[k] = u8(mtdTeamRoleSlot(team, k));
    tr->extraRoleSlot = u8(mtdTeamExtraRoleSlot(team));
    std::memcpy(st->tactics, mtdTeamTacticsRecord(team), kTacticsRecordSize);
    const u8* cur = st->formations[st->curFormation];
    std::memcpy(st->curCodes, cur + kFbCodes, 11);
    std::memcpy(st->curCoords, cur + kFbCoords, 20);
    for (u32 n = 0; n < 10; ++n)
        if (n != 3 && st->tactics[n] == 0) st->tactics[n] = 1;
    // Key players become squad slots (a u16 field holding 0-31 or 255).
    u32 found = 0;
    for (u32 k = 0; k < 3; ++k) {
        const u32 slot = dbSquadIndexOfPlayer(rdU16(st->tactics + 16 + 2 * k), team);
        wrU16(st->tactics + 16 + 2 * k, u16(slot));
        if (slot != 255) ++found;
    }
    if (found < 3 && in(team, 67, 201)) adoptKeyPlayers(team, st->tactics);
    u8* b0 = st->formations[0];
    b0[77] = st->tactics[31];
    b0[78] = st->tactics[32];
    b0[79] = st->tactics[33];
    b0[80] = u8(st->tactics[34] & 15);
    b0[81] = 0;
    frmSetSlotFlag(b0, 4, 1);
    for (u8 i = 0; i < 32; ++i) tr->order[i] = i;
    mchSetActorFormationFlags(side, b0 + kFbPresent);
}

// ---- the preparation passes

namespace {

void allConditions(int side, int c) {
    for (u32 s = 0; s < 32; ++s) mchPlayer(u32(side), s)->condition = u8(c);
}

// A mode's condition beyond the five levels plays as the nearest one.
u8 level(int c) { return u8(c < 0 ? 0 : c > 4 ? 4 : c); }

// Position l takes the condition of the mode's squad entry its order names;
// an entry beyond the squad sets nothing.
void fromOrder(int side, int (*condition)(u32, u32), u32 (*order)(u32, u32), u32 t) {
    for (u32 l = 0; l < 32; ++l) {
        const u32 slot = order(t, l);
        if (slot < 32) mchPlayer(u32(side), l)->condition = level(condition(t, slot));
    }
}

}  // namespace

int mtdSetSideConditions(int side) {
    switch (gwbGameMode()) {
    case 0:
    case 7:
    case 8: {
        const u8* o = dbUserDataMatchOptions();
        const u8 c = o ? o[side == 1 ? 4 : 3] : 0;
        if (c == 0) return 0;
        allConditions(side, level(c - 1));
        return 1;
    }
    case 1:
    case 2:
    case 4:
    case 14: {
        fromOrder(side, lpoPlayerCondition, lpoSquadOrder, mdbSideTeamSlot(side));
        return 1;
    }
    case 5: {
        if (mdbIsLeagueContext()) {
            const u32 t = mdbSideTeamSlot(side);
            for (u32 k = 0; k < 32; ++k) mchPlayer(u32(side), k)->condition = level(lpoPlayerCondition(t, k));
            return 1;
        }
        switch (mstSubModeGet()) {
        case 2: {
            const int v = mstSubModeConditionSetting();
            if (v == 0) return 0;
            allConditions(side, level(v - 1));
            return 1;
        }
        case 4: allConditions(side, 2); return 1;
        case 5:
        case 6: allConditions(side, side == 1 ? 4 : 0); return 1;
        default: return 0;
        }
    }
    case GAME_MODE_CAREER:
        fromOrder(side, mdaPlayerCondition, mdaSquadOrder, mdaSideTeamSlot(side));
        return 1;
    default: return 0;
    }
}

void mtdInitPlayerWork() {
    for (u32 side = 0; side < 2; ++side)
        for (u32 s = 0; s < 32; ++s) {
            MatchPlayer* p = mchPlayer(side, s);
            p->abilities = p->baseAbilities;
        }
    const bool raised = mrlGetByte339() != 0;
    for (int side = 0; side < 2; ++side) {
        if (!mtdSetSideConditions(side))
            for (u32 s = 0; s < 32; ++s) {
                MatchPlayer* p = mchPlayer(u32(side), s);
                int c = rndInt(5);
                if (c == 4 && rndInt(3) != 0) c = 2;
                else if (c == 0 && rndInt(3) == 0) c = 2;
                if (side == 1 && raised && c != 4 && rndInt(100) < 50) ++c;
                if (c == 3 || c == 4) {
                    const int v = p->abilities.bytes[29] & 7;
                    if (rndInt(v * 10) >= 25) --c;
                }
                p->condition = u8(c);
                // The one-team mode's second sub-mode plays both sides alike.
                if (side == 1 && gwbGameMode() == GAME_MODE_TRAINING && mstSubModeGet() == 2)
                    p->condition = mchPlayer(0, s)->condition;
            }
        SideTeamRecord* tr = mtdSideTeam(side);
        if (gwbGameMode() == GAME_MODE_FULL_LOAD) {
            for (u32 i = 0; i < 11; ++i) tr->modeNumbers[i] = u8(11 - i);
            for (u32 i = 11; i < 32; ++i) tr->modeNumbers[i] = u8(i + 1);
        }
        for (auto& e : tr->subPlans) std::memset(e, 255, 4);
        std::memset(mtdSubCounters(side), 0, 3);
        gwbGet()->run.sideEntryIndex[side] = 0;   // no change made yet
    }
}

void mtdFinishPlayerWork() {
    for (u32 side = 0; side < 2; ++side)
        for (u32 s = 0; s < 32; ++s) {
            MatchPlayer* p = mchPlayer(side, s);
            p->abilities = p->baseAbilities;
        }
    for (u32 side = 0; side < 2; ++side)
        for (u32 s = 0; s < 32; ++s) mchApplyEffectiveAbilities(int(side), int(s));
    for (int side = 0; side < 2; ++side) mchSideRatings(mtdSideRatings(side), side, 0, 1);
    for (int side = 0; side < 2; ++side)
        for (int s = 0; s < 32; ++s) mchUnderdogAdjust(mtdSideRatings(side), mtdSideRatings(side ^ 1), side, s);
}

void mtdPrepareMatchPlayers() {
    mtdInitPlayerWork();
    mtdFinishPlayerWork();
}

void mtdClearLineupChanged() {
    sides()->store[0].changed = 0;
    sides()->store[1].changed = 0;
}

// ---- the game work block reset

void lupRebuildForTeam(int side, u32 team) {
    LineupStore* s = mtdLineupStore(side);
    if (!s) return;
    for (auto& r : s->records) mtdBuildLineupStoreRecord(r, team);
}

void frmResetSide(int side) {
    SideTeamRecord* tr = mtdSideTeam(side);
    SideTacticsRecord* st = mtdSideTactics(side);
    if (!tr || !st) return;
    std::memset(tr->roleSlots, 255, 5);
    u8* b = st->formations[st->curFormation < 3 ? st->curFormation : 0];
    std::memset(b + kFbValueA, 0, 11);
    std::memset(b + kFbValueB, 1, 11);
}

void frmClearTacticsBytes(int side) {
    if (SideTacticsRecord* st = mtdSideTactics(side)) st->tactics[12] = st->tactics[13] = 0;
}

// ---- option level

void mtdSetOptionLevel(int level) {
    static constexpr u8 kLevels[6] = {0, 2, 3, 4, 5, 5};
    mstSetup()->optionLevel = kLevels[level < 0 ? 0 : level > 5 ? 5 : level];
}
int mtdGetOptionLevel() { return mstSetup()->optionLevel; }
int mtdOptionLevelValue() {
    static constexpr u8 kValues[6] = {0, 0, 1, 2, 3, 4};
    const u8 level = mstSetup()->optionLevel;
    return kValues[level < 6 ? level : 5];
}
