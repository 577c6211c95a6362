// The foul watch: the whistle, the referee's decision, the player brought
// down, repeated offenders and the set piece that follows.
#pragma once

#include "console/types.h"

struct CommentaryMatchInfo;

struct CommentaryTask;

struct FouledEntry {
    u8 team, slot, count;
};
inline constexpr u32 kFouledEntries = 5;

struct FoulRecord {
    u8 lostMinute;
    u8 prevLostMinute;
    u8 lostTeam;
    u8 prevLostTeam;
    u8 repeatLevel2;
    u8 foulMinute[2];
    u8 attackNear;
    u8 lostByPeriod[2][4];
    u8 lostLevel;
    u8 prevLostLevel;
    u8 team;
    u8 userSide;
    u8 offender;
    u8 victim;
    u8 deepLowLevel;
    s32 levels[4];   // team 0 level, team 0 previous, team 1 level, team 1 previous
    s32 zone;
    u32 flags;
    s32 phase;
    s32 phaseCount;
    FouledEntry fouledList[kFouledEntries];
    u8 fouledCount;
};

FoulRecord* cmtFoulRecord();
// The level and the previous level of a team; 0 for a team outside 0-1.
s32 cmtFoulLevel(const FoulRecord* f, u32 team);
s32 cmtFoulPrevLevel(const FoulRecord* f, u32 team);
f32 cmtFoulWindowLow();
f32 cmtFoulWindowLate();
f32 cmtFoulWindowHigh();

int cmtFoulRecordResetOf(FoulRecord* f, int kind);
int cmtFoulDecisionLevel(s32* out);
int cmtFoulRecordDecision(FoulRecord* f);
int cmtFoulPhaseUpdate(FoulRecord* f);
s32 cmtFoulClass(u32 offender, u32 victim, const void* zoneStats);
u32 cmtFoulFlags(CommentaryTask* t);
int cmtFoulLines(CommentaryTask* t, int busy);
int cmtFoulLinesAlt(CommentaryTask* t, int busy);
int cmtSayFoulSeen(CommentaryTask* t);
// Adds the victim to the fouled list, or counts him again; 0 when the list is full.
int cmtFouledListAdd(FoulRecord* f, u8 team, u8 slot);

int cmtFoulWait(CommentaryTask* t);
int cmtFoulStoppage(CommentaryTask* t);
int cmtSayFoulGiven(CommentaryTask* t);
int cmtSayFoulVerdict(CommentaryTask* t);
int cmtSayFoulVerdictAlt(CommentaryTask* t);
// Whether a caution count brings a ban in the match's competition.
bool cmtFoulBansNow(const CommentaryMatchInfo* info, u32 cautions);
int cmtSayFoulFollowUp(CommentaryTask* t);
int cmtSayFoulDelayed(CommentaryTask* t);
int cmtSayFoulFlags(CommentaryTask* t);
int cmtSayFouledAgain(CommentaryTask* t);
int cmtSayOffenderFouled(CommentaryTask* t);
int cmtFoulMarkerEnd(CommentaryTask* t);

// The set-piece and replay watch that the foul watch hands over to.
int cmtFreeKickWatch(CommentaryTask* t);
int cmtPenaltyWatch(CommentaryTask* t);
int cmtSayFreeKickOutcome(CommentaryTask* t);
