// The lines the commentator says over the ending scene: twelve conditions on
// the ending overlay's state, each starting its line once per ending.
#pragma once

#include "console/types.h"

struct CommentaryTask;

struct EndingLineState {
    s32 teamId;
    s32 rowCount;
};
EndingLineState* cmtEndingLineState();

struct EndingRow {
    u32 id;
    int (*condition)(CommentaryTask*);
    int (*handler)(CommentaryTask*);
    u32 used;
};
inline constexpr u32 kCmtEndingRows = 12;
EndingRow* cmtEndingRowTable();

inline constexpr u32 kCmtEndingTask = 49;
inline constexpr u32 kCmtEndingDoneTask = 63;

void cmtEndingStart(void* const* block, int kind);
int cmtEndingWait(CommentaryTask* t);
int cmtEndingSetUp(CommentaryTask* t);
int cmtEndingRun(CommentaryTask* t);
int cmtEndingDone(CommentaryTask* t);
// The set of event 110 for the match information in the task's slot 1.
int cmtEndingSay110(CommentaryTask* t);
int cmtEndingSay142(CommentaryTask* t);
