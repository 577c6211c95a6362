// Line-up records: a team's line-up built from the team tables, formation and
// line-up store records, a running side exported and imported, and a
// formation record applied to a side.
#pragma once

#include "console/types.h"
#include "football/database.h"

inline constexpr u32 kLineupExchangeSize = 380;

TeamId mtdValidTeamId(u32 team);
void mtdBuildLineupData(u32 team, u8* out358);
void mtdBuildLineupStoreRecord(u8* out410, u32 team);
void mtdBuildFormationRecord(u8* out364, u32 team);
void mtdExportFormationRecord(int side, u8* out364);
int mtdApplyFormationRecord(int side, const u8* record364, int kind);
void mtdResetFormationRecordSlots(u8* record364);
void mtdExportLineup(int side, u8* out380);
void mtdImportLineup(int side, const u8* record380);

// A side's planned substitutions are its subPlans entries from the first
// pending one on: byte 0 the player coming on, 1 the player going off (squad
// slots), 2 the minute from which the change is due, 3 the score it waits for
// (255 in either: at the next stoppage).
enum MtdPlanScore : u8 { MTD_PLAN_BEHIND = 0, MTD_PLAN_LEVEL = 1, MTD_PLAN_AHEAD = 2, MTD_PLAN_ANY = 255 };
inline constexpr u8 kMtdPlanAnyMinute = 255;
// The end of the match squad's bench in the order (it starts at position 11).
u32 mtdBenchEnd();
// Appends a plan behind the pending ones: 1 stored, 0 when all seven entries are taken.
int mtdSubPlanAdd(int side, u8 in, u8 out, u8 minute, u8 score);
// Drops pending plan n (0 the first pending); the plans behind it move up.
void mtdSubPlanDrop(int side, u32 n);
