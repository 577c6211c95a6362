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
// The current stage's teams in stage order: competition index, team id.
u32 cmiStageTeamCount();
u32 cmiStageTeamIndexAt(u32 pos);
s32 cmiStageTeamId(u32 index);
// The builder's steps that run only at commentary start, after the memory step.
void cmiBuildPrevRoundResults(CommentaryMatchInfo* info);
void cmiBuildGroupCodes(CommentaryMatchInfo* info);
// A group's rank codes by its teams' rating sums: none above 2, one or two 3,
// three 4; 5 for all when every rating is above 400.
void cmiGroupRankCodes(const u32 rating[4], u32 n, s32 out[4]);
void cmiBuildRuleTargets(CommentaryMatchInfo* info);
void cmiBuildSidePositions(CommentaryMatchInfo* info);
void cmiBuildClasses(CommentaryMatchInfo* info);
void cmiBuildRuleValues(CommentaryMatchInfo* info);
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
