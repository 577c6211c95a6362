// Goal-attempt commentary: the attempt watch, its lines and the zone and
// placement classifiers the goal analysis shares.
#pragma once

#include "console/types.h"

struct CommentaryTask;
struct CommentaryEventLog;

struct CmtAttemptRecord {
    s32 attemptTimeA[2][2];   // per team: newest, previous
    s32 attemptTimeB[2][2];
    s32 ballSpeed;
    s32 outcomeTime[2][2];
    u8 shooter;
    u8 breakRecent;
    s32 holdTeam;
    u8 team;
    u8 prevTeam;
    u8 sideCode[2];
    u8 deliveryKind;
    u8 deliveryMark;
    u8 earlierFlag;
    u8 crossCount;
    u8 aheadOfLine;
    u8 defenderBefore;
    f32 shooterZ;
    s32 zone;
    f32 missBounds[4];
};

CmtAttemptRecord* cmtAttemptRecord();
const u8* cmtLastAttempt();   // 64 bytes from the type word
u8 cmtHandlerFlagA();
u8 cmtHandlerFlagB();
void cmtClearHandlerFlagA();
u8 cmtEventFlagA();

int cmtIsAttempt(const u8* e);
int cmtAttemptZone(s32* out, const u8* e);
int cmtAttemptDelivery(CmtAttemptRecord* r, const CommentaryEventLog* log);
int cmtAttemptPlacement(const CmtAttemptRecord* r, s32* cls, s32* side, const CommentaryEventLog* log);
int cmtLateDecider(s32 agg, s32 next, s32 venue, s32 kind);

int cmtAttemptWatch(CommentaryTask* t);
int cmtAttemptAftermath(CommentaryTask* t);
int cmtAttemptLine(CommentaryTask* t);
int cmtAttemptOutcomeWait(CommentaryTask* t);
int cmtAttemptOutcomeLine(CommentaryTask* t);
int cmtAttemptTallyLine(CommentaryTask* t);
