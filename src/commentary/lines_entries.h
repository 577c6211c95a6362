// Entry points of the commentary's line and presentation modules, and of the
// standings and player memory, that the lifecycle and the builder call.
#pragma once

#include "commentary/ending_lines.h"
#include "commentary/time_marks.h"
#include "console/types.h"

struct CommentaryMatchInfo;

void cmiSideMemoClear(CommentaryMatchInfo* info);
void cmiMemoCreate(CommentaryMatchInfo* info);
void cmiBuildPlayers(CommentaryMatchInfo* info);
// Steps of the player and side memory around the saved copy.
struct LeadTracker;
int cmiMemoRestore(CommentaryMatchInfo* info, u32 side);
int cmiSideMatchEnd(CommentaryMatchInfo* info, const LeadTracker* tracker, u32 side);
int cmiMemoMatchEnd(CommentaryMatchInfo* info, const LeadTracker* tracker, u32 side);
void cmtStartPresentation(void* const* block);
void cmtShootoutStart(CommentaryMatchInfo* info);
void cmtSequenceReset(int how);
void cmtBreakReset(int how);
void cmtSummaryReset(int how);
void cmtUserLineInit(void* const* block);
void cmtSequenceInit(void* const* block);
void cmtSummaryInit(void* const* block);
struct CommentaryTask;
int cmtSayEventDetail(CommentaryTask* t);
