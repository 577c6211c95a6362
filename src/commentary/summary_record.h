// The summary rotation's records: the rotation with the zone shares the
// presentation keeps at the breaks, and the memo of a formation change.
#pragma once

#include "console/types.h"
#include "overlays/game/game_stats.h"

struct CommentaryTask;

struct SummaryRotation {
    s32 rowCount;
    s32 shareMark[2];   // group 0's shares at the first break
    s32 shares[2];      // group 1's shares at the second break
};
SummaryRotation* cmtSummaryRotation();

void cmtSummaryShares(u32 a, u32 b);
void cmtSummaryShareMark(u32 a, u32 b);

inline constexpr u8 kNoThird = 8;   // fills the third codes: no code takes 0x08080808

struct FormationChangeMemo {
    s32 thirds[4];   // thirdNow[0], thirdAtChange[0], thirdNow[1], thirdAtChange[1]
    s16 stat6AtChange;
    u8 installed;
    u8 pending;
    u8 side;     // 255 none
    u8 minute;   // 255 none
    s32 deepCount[2];
    StatListenerNode handlerRecord;
    s32& now(u32 s) { return thirds[2 * (s & 1)]; }
    s32& atChange(u32 s) { return thirds[2 * (s & 1) + 1]; }
};
FormationChangeMemo* cmtFormationMemo();

// The rotation: task 48 visits one of the 26 rows every 30 passes.
inline constexpr u32 kSummaryRows = 26;
inline constexpr u32 kSummaryTask = 48;
inline constexpr u32 kDeepLineTask = 0x8000004e;
int cmtSummaryStep(CommentaryTask* t);
int cmtSummaryDeepLine(CommentaryTask* t);
void cmtSummaryOnMatchEvent(u32 kind, const u8* argument);
struct CommentaryEventLog;
int cmtSummaryQuietMidfield(const CommentaryEventLog* log, f32 ballX);
int cmtSummaryBallInBand(const CommentaryEventLog* log, f32 ballX);
int cmtSummaryGate();
// The set-up byte the kick-count thresholds double.
s32 cmtSummarySetupT();
int cmtSummaryChangeFlags(u32* out, u32 side);
struct ConditionBitset;
int cmtSummaryIntro(u32 side, u32 minute, s32 S, const s16 goals[2]);

// Team statistic 6 and the zone-third code of a side, as the rows read them.
s16 cmtSummaryStat6(u32 side);
u32 cmtSummaryThird(u32 side);

// The rows: the handler, its condition and its bytes.
using SummaryHandler = int (*)(CommentaryTask*);
using SummaryCondition = int (*)(const CommentaryEventLog*, f32);
struct SummaryRow {
    SummaryHandler handler;
    SummaryCondition condition;
    u8 repeatable;
    u8 enabled;
};
SummaryRow* cmtSummaryRows();
