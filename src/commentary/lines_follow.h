// Entry points of the commentary's line modules (finishing follow-ups, break
// lines, squad roles) that the watchers call.
#pragma once

#include "console/types.h"

struct CommentaryEventLog;
struct CommentaryMatchInfo;
struct CommentaryTask;

void cmtStartFollow33(CommentaryEventLog* log);
void cmtStartFollow34(CommentaryEventLog* log);
void cmtStartFollow35(CommentaryEventLog* log);
void cmtStartFollow36(CommentaryEventLog* log);
void cmtStartFollow37(CommentaryEventLog* log);
// 1 when a break task is to start: its id and callback.
int cmtPickBreakTask(s32 selector, u32* id, int (**callback)(CommentaryTask*));
void cmiMarkSquadRoles(CommentaryMatchInfo* info);
