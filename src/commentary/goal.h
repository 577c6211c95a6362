// The goal watcher: who scored and how, the goal lines and the restart after.
#pragma once

#include "console/types.h"

struct CommentaryTask;
struct ConditionBitset;
struct CommentaryMatchInfo;
struct LeadTracker;
struct ZoneStats;
struct CommentaryEventLog;

// Both line tasks take this record from task slot 0, and the bit builders in goal_lines.cpp only
// read it, so it has to be filled in before either task runs.
struct CmtGoalRecord {
    s16 goals[2];
    u8 prevScorerTeam;
    u8 scorerTeam;
    u8 ownGoal;
    // Non-zero switches off the whole tally group, bit 40 and the second-leg and lead bits 343 to
    // 355 of the goal line.
    u8 restartGoal;
    u8 pending;
    // Compared with the scoring team, so a value other than 0 or 1 matches neither side.
    u8 userSide;
    u8 scorer;
    u8 goalKickoff;
    u8 ownGoalRun[2];
    u8 ownGoalSeen[2];
    u8 lateTrailCount;
    u8 goalKind;
    u8 approachSide;
    u8 finishDetail;
    u8 closeFinish;
    s32 goalLane;
    u8 finishFlagA;
    // The line builders group the codes: 1 is a set piece, 2 and 3 a kick, 4 to 6 a cross, while
    // 7, 8 and 9 are tested one by one.
    u8 assistKind;
    u8 prevAssistKind;
    u8 finishIsShot;
    u8 finishFlagB;
    u8 finishBit3;
    u8 finishBit2;
    u8 deliveryFlag;
    u8 finishFlagC;
    u8 lastActor;
    u8 longRange;
    u8 spare;   // nothing writes it; lines test it for 2 and 3
    u8 setPieceShot;
    u8 crossShot;
    u8 crossSide;
    u8 bigFinish;
    u8 handlerFlagCopy;
    u8 nearPost;
    u8 linkedDelivery;
    u8 defenderTouch;
    s16 finishRef;
    s16 crossRefOpposite;
    s16 crossRefSame;
    s16 throughRef;
    // Indexed by team, then by goal: [team][0] is taken as the minute of the goal being described
    // and [team][1] as an earlier goal of that team. The lines treat 255 as no goal.
    u8 goalMinutes[2][2];
    // Only compared with one another: entries 0 and 1 equal with entry 2 different marks a pair by
    // one scorer.
    s16 scorerValues[3];
    u8 quickGoal[2];
};

inline constexpr u32 kNamedScorers = 20;

CmtGoalRecord* cmtGoalRecord();
u8 cmtGoalLineHeld();
u8 cmtQuietGoal();
u32 cmtNamedScorerCount();

int cmtGoalWait(CommentaryTask* t);
int cmtGoalUpdate(CommentaryTask* t, u32 team);
int cmtGoalAnalyse(CmtGoalRecord* r);
int cmtGoalAnalysisReset(CmtGoalRecord* r);
int cmtGoalLaneOf(u32 actor, s32* out);
int cmtFirstNamedGoal(u32 actor);
s32 cmtGoalMinuteOf(const CmtGoalRecord* r, u32 team);
int cmtGoalQuickLine(CmtGoalRecord* r, LeadTracker* tracker);
int cmtGoalPendingLine(CmtGoalRecord* r, CommentaryMatchInfo* info, LeadTracker* tracker, CommentaryEventLog* log,
                       ZoneStats* zone);
int cmtGoalPendingTask(CommentaryTask* t);
int cmtGoalPendingFollow(CommentaryTask* t);
int cmtOwnGoalLine(CommentaryTask* t);
int cmtGoalLineWait(CommentaryTask* t);
int cmtGoalAfter(CommentaryTask* t);

// The goal line (events 122 and 79) and the replay line (event 77).
int cmtGoalLineTask(CommentaryTask* t);
int cmtReplayLineTask(CommentaryTask* t);
int cmtGoalTimeBits(ConditionBitset* set, CmtGoalRecord* r, CommentaryMatchInfo* info, LeadTracker* tracker);
int cmtGoalLeadBits(ConditionBitset* set, CmtGoalRecord* r, CommentaryMatchInfo* info, LeadTracker* tracker,
                    ZoneStats* zone);
int cmtGoalScorerBits(ConditionBitset* set, CmtGoalRecord* r, CommentaryMatchInfo* info, LeadTracker* tracker,
                      ZoneStats* zone);
int cmtGoalTallyBits(ConditionBitset* set, CmtGoalRecord* r, CommentaryMatchInfo* info, LeadTracker* tracker,
                     ZoneStats* zone);
int cmtGoalSideBits(ConditionBitset* set, CmtGoalRecord* r, CommentaryMatchInfo* info, LeadTracker* tracker,
                    ZoneStats* zone);
int cmtGoalPlayBits(ConditionBitset* set, CmtGoalRecord* r, CommentaryMatchInfo* info, LeadTracker* tracker,
                    ZoneStats* zone);
