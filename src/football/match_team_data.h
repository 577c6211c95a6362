// Match team data: the team tables of the language data, the side records both
// sides play from, their load from a team, the two passes that prepare the 64
// match players, the line-up store and the controllers' strategy keys.
#pragma once

#include "console/types.h"
#include "football/database.h"

inline constexpr u32 kRoleSlotsSize = 6;
inline constexpr u32 kFormationTableSize = 52;
inline constexpr u32 kTacticsRecordSize = 36;
inline constexpr u32 kFormationBlockSize = 82;
inline constexpr u32 kLineupDataSize = 358;
inline constexpr u32 kLineupStoreRecordSize = 410;
inline constexpr u32 kLineupStoreRecords = 10;

// Offsets inside a LineupData.
inline constexpr u32 kLupOrder = 0, kLupPlayerIds = 32, kLupSettings = 96, kLupBackLine = 100, kLupTacticA = 101,
                     kLupTacticB = 102, kLupSwitch1 = 103, kLupSwitch2 = 104, kLupRoleSlots = 105,
                     kLupExtraRole = 110, kLupBlocks = 111;
// Offsets inside a FormationBlock.
inline constexpr u32 kFbValid = 0, kFbCoords = 1, kFbCodes = 21, kFbValueA = 32, kFbValueB = 43, kFbPresent = 54,
                     kFbMarks = 65, kFbByte76 = 76, kFbTeamValues = 77;

struct SideTeamRecord {
    u8 roleSlots[5];
    u8 spare;
    u8 extraRoleSlot;
    u8 order[32];
    u8 modeNumbers[32];
    u8 squadSelection[11];
    u8 subPlans[7][8];
    u8 lastByte;
};
static_assert(sizeof(SideTeamRecord) == 139);

struct SideTacticsRecord {
    u8 teamIdLow;
    u8 curFormation;
    u8 backLineSlot;
    u8 spare[4];
    u8 formations[3][kFormationBlockSize];
    u8 curCoords[20];
    u8 curCodes[11];
    u8 squadSelection[40];
    u8 tactics[kTacticsRecordSize];
};
static_assert(sizeof(SideTacticsRecord) == 360);

struct LineupStore {
    u8 changed;
    u8 records[kLineupStoreRecords][kLineupStoreRecordSize];
};

SideTeamRecord* mtdSideTeam(int side);       // null for a bad side
SideTacticsRecord* mtdSideTactics(int side);
LineupStore* mtdLineupStore(int side);
// The planned-substitution counters of a side: pending count, first pending, a third byte.
u8* mtdSubCounters(int side);
// The team last loaded into a side (0xffff before any load).
TeamId mtdSideTeamId(int side);
// The five team rating bytes of a side.
u8* mtdSideRatings(int side);

// ---- the team tables
int dbTeamNotInMainTables(TeamId team);
int mtdTeamRoleSlot(TeamId team, int role);
int mtdTeamExtraRoleSlot(TeamId team);
const u8* mtdTeamFormationSlots(TeamId team, int formation);
int mtdFormationSlotCode(TeamId team, int slot, int formation);
int mtdFormationSlotX(TeamId team, int slot, int formation);
int mtdFormationSlotY(TeamId team, int slot, int formation);
int mtdFormationSlotA(TeamId team, int slot, int formation);
int mtdFormationSlotB(TeamId team, int slot, int formation);
const u8* mtdTeamTacticsRecord(TeamId team);
int mtdTeamTacticsSetting(TeamId team, int n);
int mtdTeamTacticsByte31(TeamId team);
int mtdTeamTacticsByte32(TeamId team);
int mtdTeamTacticsByte33(TeamId team);
int mtdTeamTacticsByte34(TeamId team);

// Language data file 1 carries the tables in these sub-blocks.
inline constexpr u32 kSubRoleSlots = 7;        // teams 0-201
inline constexpr u32 kSubFormations202 = 9;    // teams 202-241
inline constexpr u32 kSubFormations311 = 10;   // teams 311-326
inline constexpr u32 kSubFormations327 = 11;   // teams 327-328
inline constexpr u32 kSubFormations329 = 12;   // teams 329-330
inline constexpr u32 kSubFormationsMain = 13;  // teams 0-201, then 242-279
inline constexpr u32 kSubTacticsMain = 14;     // teams 0-201, then 242-279
inline constexpr u32 kSubTactics202 = 15;      // teams 202-241
inline constexpr u32 kSubTactics311 = 16;      // teams 311-326
inline constexpr u32 kTableFile = 1;
// Capacity of each of those sub-blocks (0 for any other).
constexpr u32 mtdTeamTableCapacity(u32 sub) {
    switch (sub) {
    case kSubRoleSlots: return 202 * kRoleSlotsSize;
    case kSubFormations202: return 40 * kFormationTableSize;
    case kSubFormations311: return 16 * kFormationTableSize;
    case kSubFormations327:
    case kSubFormations329: return 2 * kFormationTableSize;
    case kSubFormationsMain: return 240 * kFormationTableSize;
    case kSubTacticsMain: return 240 * kTacticsRecordSize;
    case kSubTactics202: return 40 * kTacticsRecordSize;
    case kSubTactics311: return 16 * kTacticsRecordSize;
    default: return 0;
    }
}
// Fills every table with the default records and registers the tables as the
// destinations of language data file 1; the caller then loads the file.
void mtdTeamTablesSetDestinations();
void mtdTeamTablesSetDefaults();

// ---- loading and preparing the sides
void mtdLoadSideTactics(int side, TeamId team);
void mtdPrepareMatchPlayers();
void mtdInitPlayerWork();
void mtdFinishPlayerWork();
int mtdSetSideConditions(int side);
void mtdClearLineupChanged();

// ---- what the game work block reset calls
void lupRebuildForTeam(int side, u32 team);   // the side's ten line-up store records
void frmResetSide(int side);                  // role slots 255, slot values of the current formation 0 and 1
void frmClearTacticsBytes(int side);          // bytes 12 and 13 of the side tactics record

// ---- the option level (a byte of the match set-up)
void mtdSetOptionLevel(int level);
int mtdGetOptionLevel();
int mtdOptionLevelValue();
