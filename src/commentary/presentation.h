// The match presentation sequence: the opening or break line when the engine
// stages a presentation, then one list line per free moment until the engine
// ends it, and the condition builders of those lines.
#pragma once

#include "console/types.h"

struct CommentaryTask;
struct CommentaryMatchInfo;
struct ConditionBitset;
struct LeadTracker;

// The presentation state of the module.
struct PresentationState {
    u8 listColumn;
    u8 keeperClassA;
    u8 keeperClassB;
    u8 period;
    u8 closeFlag;
    u8 endingFlag;
};
PresentationState* cmtPresentationState();

inline constexpr u32 kCmtPresentationTask = 3;
inline constexpr u32 kCmtPresentationHookTask = 60;
inline constexpr u32 kCmtOpeningLineTask = 0x80000027;
inline constexpr u32 kCmtBreakLineTask = 0x80000026;
inline constexpr u32 kCmtListLineTask = 0x80000046;

int cmtPresentationClass(const CommentaryMatchInfo* info, u32 team, const s16 scores[2]);
int cmtPresentationWait(CommentaryTask* t);
int cmtPresentationRun(CommentaryTask* t);
int cmtPresentationHook(CommentaryTask* t);
// The list entry i of the list that situation flag 20 and the column choose (null past its end).
using CmtTaskFnP = int (*)(CommentaryTask*);
CmtTaskFnP cmtPresentationEntry(u32 i);

int cmtSayOpening(CommentaryTask* t);
int cmtSayBreakLine(CommentaryTask* t);
int cmtSayPeriodStats(CommentaryTask* t);
int cmtSayScoreLine(CommentaryTask* t);
int cmtSayResumeLine(CommentaryTask* t);
int cmtSayMatchContext(CommentaryTask* t);
int cmtSayMatchContextFull(CommentaryTask* t);
int cmtSayStandingsContext(CommentaryTask* t);
int cmtSayPlaySummary(CommentaryTask* t);
// The stakes line of the opening list (event 176); the kick-off's stakes line
// (event 49) holds the shorter name.
int cmtSayPresentationStakes(CommentaryTask* t);
int cmtSayLine54(CommentaryTask* t);
int cmtSayLine123(CommentaryTask* t);
int cmtSayClosing(CommentaryTask* t);
int cmtSayNothing(CommentaryTask* t);
int cmtPresentationEnd(CommentaryTask* t);
int cmtSayClosingFor(const CommentaryMatchInfo* info, int pick, int classIs1);
int cmtSayLine54For(int on);

// The score bit of a score pair (308 for 0-0).
s32 cmtScorePairBit(s32 sc0, s32 sc1);

// Condition builders; each takes the set and the presentation task (or a task
// started from it) and answers 1 unless it says otherwise.
int cmtBitsOpening(ConditionBitset* set, CommentaryTask* t);
int cmtBitsScoreLine(ConditionBitset* set, CommentaryTask* t);
int cmtBitsPeriodFigures(ConditionBitset* set, CommentaryTask* t);
int cmtBitsTrend(ConditionBitset* set, CommentaryTask* t);
int cmtBitsBreakSummary(ConditionBitset* set, CommentaryTask* t);
int cmtBitsPlayShare(ConditionBitset* set, CommentaryTask* t);
int cmtBitsLateGoal(ConditionBitset* set, CommentaryTask* t, u32 team, s32 ch);
int cmtBitsMatchContext(ConditionBitset* set, CommentaryTask* t);
int cmtBitsCompetitionRound(ConditionBitset* set, CommentaryTask* t, s32 r);
int cmtBitsStandings(ConditionBitset* set, CommentaryTask* t);
int cmtBitsGroup(ConditionBitset* set, CommentaryTask* t);
int cmtBitsLeague(ConditionBitset* set, CommentaryTask* t);
int cmtBitsScoreState(ConditionBitset* set, CommentaryTask* t);
int cmtBitsSpecialRules(ConditionBitset* set, CommentaryTask* t, u32 team, s32 ch);
int cmtBitsLineUp(ConditionBitset* set, CommentaryTask* t, u32 team);
int cmtBitsStage(ConditionBitset* set, CommentaryTask* t);
int cmtBitsStakes(ConditionBitset* set, CommentaryTask* t);
int cmtBitsBreakSides(ConditionBitset* set, const LeadTracker* z, const CommentaryMatchInfo* a, s32 y, u32 team);
