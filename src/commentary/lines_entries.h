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
int cmiMemoEmptyHook(CommentaryMatchInfo* info, u32 side);
int cmiSideMatchEnd(CommentaryMatchInfo* info, const LeadTracker* tracker, u32 side);
int cmiMemoMatchEnd(CommentaryMatchInfo* info, const LeadTracker* tracker, u32 side);
struct CmtGoalRecord;
s32 cmiComputeResultBits(CommentaryMatchInfo* info, const LeadTracker* tracker, const CmtGoalRecord* goal, u32 side);
// The flag bits of a player's places in the two ranking lists.
u32 cmiRankingBits(u32 first, u32 second);
// The line-up code the match gives a player of match role 2 (starter), 5
// (taken off) or 6 (came on); other roles and unknown slots keep theirs.
u8 cmiLineupCode(u32 side, u32 slot, s32 role, u8 keep);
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
