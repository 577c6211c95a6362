// Entry points of the break lines, the player-change and foul follow-ups, the
// time marks' finishing follow-ups and the event-sequence lines that the
// watchers call.
#pragma once

#include "commentary/scheduler.h"

struct CommentaryEventLog;
struct CommentaryMatchInfo;
struct FoulRecord;

// The break-task picker: 1 when a break task is to start, with its id and callback.
int cmtPickBreakTask(s32* selector, u32* id, CmtTaskFn* callback);
// The break lines' foul bytes: the follow-up choice and the late-foul bits.
u8* cmtFoulFollowFlag();
u8* cmtFoulLateBits();
int cmtFoulLateTask(CommentaryTask* t);
int cmtFoulFollowLine(FoulRecord* f);
int cmtFoulPhase3Mark(CommentaryTask* t);
// Marker ids of the restart options; their tasks end at their first run.
inline constexpr u32 kCmtRestartMarkA = 44;
inline constexpr u32 kCmtRestartMarkB = 0x80000040;
int cmtSetPieceMark(CommentaryTask* t);
void cmiMarkSquadRoles(CommentaryMatchInfo* info);
// The pair line of the event-sequence lines.
inline constexpr u32 kCmtPairLineTask = 0x80000018;
int cmtSayPair(CommentaryTask* t);
int cmtSayPairFlag5(CommentaryTask* t);
int cmtSequenceWatch(CommentaryTask* t);
int cmtPairSequenceWatch(CommentaryTask* t);
// I of the detail line that is being built.
u8 cmtSequenceDetailState();
int cmtStartFollow33(CommentaryEventLog* log);
int cmtStartFollow34(CommentaryEventLog* log);
int cmtStartFollow35(CommentaryEventLog* log);
int cmtStartFollow36(CommentaryEventLog* log);
int cmtStartFollow37(CommentaryEventLog* log);
int cmtFollow33(CommentaryTask* t);
int cmtFollow34(CommentaryTask* t);
int cmtFollow35(CommentaryTask* t);
int cmtFollow36(CommentaryTask* t);
int cmtFollow37(CommentaryTask* t);
// Event 42 was said for the current finishing event: event 41 keeps quiet.
u8 cmtWideLineSaid();
