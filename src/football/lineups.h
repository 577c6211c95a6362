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
