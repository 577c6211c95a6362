// Entry points of the commentary's watcher modules that the engine and the
// lifecycle call.
#pragma once

#include "commentary/build_up.h"
#include "console/types.h"

struct CommentaryMatchInfo;
struct CommentaryEventLog;
struct CommentaryTask;

void cmtGoalRecordReset(int how);
void cmtAttemptReset(int how);
void cmtChanceWatchInit(int how);
void cmtPlayStartInit(int how);
void cmtFoulRecordReset(int how);
void cmtRunWatchReset(int how);
void cmtGoalWatchStart(void* const* block);
void cmtFoulWatchStart(void* const* block);
void cmtStartPeriodWatch(void* const* block);
void cmtReplayWatchStart(void* const* block);
void cmtStartKickoffWatch(void* const* block);
void cmtPressureWatchStart(void* const* block);
void cmtStartPlayStartWatch(void* const* block);
void cmtStartChanceWatch(void* const* block);
void cmtStartPossessionWatch(void* const* block);
void cmtStartContactWatch(CommentaryEventLog* log);
void cmtStartPairWatch(CommentaryEventLog* log);
void cmtAttemptWatchStart(void* const* block);
void cmtShotWatchStart(void* const* block);
void cmtRunWatchStart(void* const* block);
void cmtStartShotWatch(void* const* block);
void cmtStartMarkWatch(CommentaryMatchInfo* info);
void cmtCarrierWatchStart();
void cmtStartFollowWatch(void* const* block);
void cmtSetEventFlagA(u8 v);
// Frames since the run watcher's break answer; 240 when idle.
s32 cmtRunWindowCount();
// The shooter of the newest goal attempt; 255 before any.
u8 cmtLastAttemptActor();
void cmtOnKick(CommentaryTask* task);
void cmtWatchOutcome(CommentaryEventLog* log, void* zoneStats);
