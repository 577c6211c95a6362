// The time-mark watcher (task 39), its line and the count line.
#pragma once

#include "console/types.h"

struct CommentaryTask;

void cmtTimeMarkInit(void* const* block);
int cmtTimeMarkWatch(CommentaryTask* t);
int cmtTimeMarkRest(CommentaryTask* t);
int cmtTimeMarkLine(CommentaryTask* t);
int cmtCountLine(CommentaryTask* t);
int cmtCountLineWait(CommentaryTask* t);
u8 cmtTimeMarkSaid();
u8 cmtTimeMarkBlocked();
// The summary resets free the time line again.
void cmtTimeMarkUnblock();
