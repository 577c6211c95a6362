// The shared commentary records: situation flags, the lead tracker, the zone
// statistics with the pitch predicates, and the event log.
#pragma once

#include "console/types.h"

#include <initializer_list>

struct CommentaryTask;

// Situation flags.
inline constexpr u32 kSituationCount = 23;
u8 cmtGetSituation(u32 n);
u8 cmtSetSituation(u32 n, u8 v);
void cmtClearSituations();
int cmtInStoppage();

struct LeadTracker {
    s32 prevAggCode[2];
    s32 scoreCode[2];
    s32 aggCode[2];
    s32 nextScoreCode[2];
    s32 nextAggCode[2];
    s16 markGoals[2];
    u32 goalless[2];
    u8 levelCandidate;
    u8 aggCandidate;
    u8 leadTaker;
    u8 aggTaker;
    u8 aggMoment;
    u8 levelCount[2];
    u8 leadCount[2];
    s16 levelValue;
    s16 aggValue;
    s16 markValue;
    u8 goallessMinuteMark;
};

s32 cmtLeadCode(s32 d, bool aggregate, s32 tieWinnerIsMe);   // tieWinnerIsMe: 1 me, 0 other, -1 none
int cmtLeadTrackerReset(LeadTracker* t, int how, s32 kind);
int cmtLeadUpdate(LeadTracker* t, const u8 goals[2], int mode);
int cmtLeadNext(LeadTracker* t, s32 kind, int type);
int cmtLeadBeforeGoal(LeadTracker* t, u32 side, s32 kind);
int cmtLeadAfterGoal(LeadTracker* t, u32 side, s16 value);
int cmtLeadSetGoalless(LeadTracker* t);
int cmtLeadBothGoalless(const LeadTracker* t);
s32 cmtLeadScoreCode(const LeadTracker* t, u32 side);
s32 cmtLeadAggCode(const LeadTracker* t, u32 side);

// Zone statistics.
struct ZoneSpell {
    s32 zone, frames, prevZone, prevFrames;
};
struct ZoneMark {
    s32 kind;
    s32 slot[2][2];   // {time, previousTime}
};
struct ZoneStats {
    u32 enabled;
    u8 marking;
    u8 lastHolder;
    u32 frames;
    u32 zoneTime[2][6];
    u32 activeFrames;
    ZoneSpell side[2];
    ZoneMark marks[10];
    u32 periodStamp[5];
};
inline constexpr s32 kNoMark = s32(0x8f8f8f8f);

int cmtZoneStatsReset(ZoneStats* s, int how);
CommentaryTask* cmtZoneStatsStart(void* const* block);
int cmtZoneStatsTask(CommentaryTask* t);
int cmtZoneUpdate(ZoneStats* s);
u32 cmtZoneOf(f32 x);   // 1..5 for an x in the holder's attacking direction

// Pitch predicates.
int cmtInOwnBox(f32 x, f32 z);
int cmtInAttackBox(f32 x, f32 z);
int cmtOnPitch(f32 x, f32 z);
int cmtInAttackThird(f32 x, f32 z);
int cmtInAttackMiddle(f32 x, f32 z);
int cmtInBuildUp(f32 x, f32 z);
int cmtPitchLane(u32* out, f32 x, f32 z);
int cmtOnWing(f32 x, f32 z);
int cmtNearGoal(f32 x, f32 z);
int cmtBallGoesIn(s32 frames, s32 step);
s32 cmtFrames(f32 seconds);
int cmtSameTeam(u32 a, u32 b);

// The event log.
inline constexpr u32 kEventLogEntries = 10;
inline constexpr u32 kEventEntrySize = 64;
struct CommentaryEventLog {
    s32 stamp;
    s32 type;
    u8 isNew;
    u8 receivedSaid;
    u8 follow34Guard;
    u8 beyondLine;
    u8 teamMark;
    u8 kickTeam;
    s32 clearWord;
    s32 holdCount;
    f32 reach[2][4];
    s32 returnCount;
    u8 marks[4];
    u8 chainActors[4];
    s32 chainLength;
    u8 chainPlayers;
    u8 forwardRun[2];
    u8 followMark;
    s32 outcomeSource;
    s32 outcome;
    s16 defenderShots[2];
    s16 counterB[2];
    s16 advanceCount[2];
    u8 kickoffTeam;
    f32 pressureX, pressureZ;
    f32 lossX, lossZ;
    u8 events[kEventLogEntries][kEventEntrySize];
    s32 chanceTimes[2][3];
    s32 kickCount[2];
    s32 keptCount[2];
    s32 eventCount[2];
    u8 attemptMark[2];
    u8 keeperTouched[2];
    u8 possessionTeam;
    s32 saidTime;
    s32 possessionTime;
    s32 possessionCount[2];
};

int cmtEventLogReset(CommentaryEventLog* log, int kind);
int cmtEventLogFind(const u8** out, const CommentaryEventLog* log, s32 stamp);
int cmtEventLogFill(CommentaryTask* t);
int cmtEventLogClearNew(CommentaryTask* t);
CommentaryTask* cmtRestartWhenStopped(s32 priority, void* data, s32 kind);
// Events copied since the last reset of the counter (the start log reads it).
u32 cmtEventLogCopied();
void cmtEventLogCountReset();

// More of the lead tracker.
int cmtLeadLevelGoal(LeadTracker* t, s16 value, int flag, u32 slot);
int cmtLeadMarkGoals(LeadTracker* t, const s16 goals[2], u32 side, s16 value);
u32 cmtLeadGoalless(const LeadTracker* t, u32 side);
s32 cmtLeadNextAggCode(const LeadTracker* t, u32 side);
int cmtIsLegKind(s32 kind);

// Zone marks and spells.
// The {zone, frames} pair of a side's current (0) or previous (1) spell; null for side 255.
s32* cmtZoneSpell(ZoneStats* s, u32 side, u32 which);
int cmtMark(ZoneStats* s, u32 mark, u32 slot, s32 kind);
int cmtMarkPeriod(ZoneStats* s, u32 slot);
s32 cmtMarkTime(const ZoneStats* s, u32 mark, u32 slot);
s32 cmtMarkInterval(const ZoneStats* s, u32 mark, u32 slot);
int cmtSinceMark(s32* out, const ZoneStats* s, u32 mark, u32 slot);
u32 cmtActiveFrames(const ZoneStats* s);
u32 cmtPeriodStamp(const ZoneStats* s, u32 period);

// Presentation-entry tests, given the address of an entry's code word (null: false).
int cmtEntryKick(const u8* e);
int cmtEntryCode(const u8* e, u32 code);
int cmtEntryCode3Flag(const u8* e);
int cmtEntrySub(const u8* e, u32 sub);
int cmtEntrySub4Clear(const u8* e);
int cmtEntrySub6or16(const u8* e);
int cmtEntrySubSet(const u8* e);
int cmtEntryOtherSub(const u8* e);
int cmtEntryCorner(const u8* e);
int cmtEntryStep8(const u8* e);
int cmtEntryRestart(const u8* e);
int cmtEntryDetail2(const u8* e);
int cmtEntryDetail3(const u8* e);
int cmtEntryDetailSet(const u8* e);
int cmtEntryFlag(const u8* e);
int cmtIsCodeSet(u32 n);
int cmtIsCode15or16(u32 n);
int cmtIsCode6or13(u32 n);

// Team and language queries.
int cmtUserSide(u8* out, int how, u8 fallback);
// The context's sound language against a list ended by 19 (seven values at most).
int cmtLanguageIs(int flag, std::initializer_list<s32> languages);
int cmtOutside(u16 v, u16 lo, u16 hi);
int cmtStrictlyInside(u16 v, u16 lo, u16 hi);
u16 cmtPostAngle(s32 side, f32 x, f32 z);

// Comparisons on the pitch (team_queries.cpp).
int cmtPitchCompare(u32 op, f32 a, f32 b, f32 z);   // op 1 ==, 2 !=, 3 <, 4 >, 5 <=, 6 >=
int cmtFloatEq(f32 a, f32 b);
int cmtFloatNe(f32 a, f32 b);
int cmtFloatLt(f32 a, f32 b);
int cmtFloatGt(f32 a, f32 b);
int cmtFloatLe(f32 a, f32 b);
int cmtFloatGe(f32 a, f32 b);
int cmtDeepInOwnHalf(u32 actor, f32 x, f32 z);
int cmtEntryCode4or5(const u32* word);
// Team queries over a team's eleven actors from its goalkeeper on.
struct TeamShape {
    u8 others;     // 10 - backs - midfielders
    u8 midfield;   // line 2
    u8 backs;      // line 1
    u8 pad;
    s32 shape;     // 0 for none of the listed shapes
};
int cmtTeamShape(TeamShape* out, u32 team);
int cmtCountMatchPlayers(u32* out, u32 team);
int cmtIsStarPlayer(u32 actor);
int cmtAnyBelow(u32 actor, u32 count, s32 x);
// History searches over the engine's presentation history; entries are
// given as the address of their code word.
int cmtFindSubjectRun(const u8** out, u8 subject, u32 n);
int cmtFindEarlierSubject(const u8** out, const u8* entry, u32 n);
