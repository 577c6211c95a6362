// The commentary's own cooperative scheduler: a priority-ordered list of tasks
// over a fixed pool, run once a frame.
#pragma once

#include "console/types.h"

// Defines the task record and the calls through which watchers and spoken lines run as small state
// machines. A starter creates a task by id with a callback and a priority, then fills its data
// slots with pointers to shared records. A callback moves its task to another state with
// cmtTaskSetNext, keeps counters and latches in the integer parameters between runs, and finishes
// with cmtTaskEnd. Creation can give null, so callers test the pointer before they fill the task.
struct CommentaryTask;
using CmtTaskFn = int (*)(CommentaryTask*);

struct CommentaryTask {
    CmtTaskFn callback;
    CmtTaskFn nextCallback;
    s32 priority;
    u32 id;
    CommentaryTask* prev;
    CommentaryTask* next;
    u8 halted;
    u8 finished;
    u8 suspended;
    u8 delayed;
    s32 period;
    s32 delay;
    s32 runCount;
    s32 params[4];
    // Untyped, so a reader must cast to the type the starter loaded. The same index differs
    // between tasks: slot 0 is the event log in task 22 but the zone statistics in task 28.
    void* data[8];
};

inline constexpr u32 kCmtPoolSize = 48;
inline constexpr u32 kCmtTopBit = 0x80000000u;
inline constexpr u32 kCmtQuietTask = 56;
inline constexpr u32 kCmtBlockSlots = 16;

using CmtGateFn = int (*)();

int cmtTaskInit(CommentaryTask* pool, u32 count);
int cmtTaskShutdown();
int cmtTaskInitialised();

CommentaryTask* cmtTaskCreate(u32 id, CmtTaskFn callback, s32 priority, const u32* tag);
CommentaryTask* cmtTaskFind(u32 id);
int cmtTaskExists(u32 id);
int cmtTaskHasCallback(u32 id, CmtTaskFn fn);
s32 cmtTaskLiveCount();

int cmtTaskDelay(CommentaryTask* t, s32 n);
int cmtTaskDelayById(u32 id, s32 n);
int cmtTaskSetPeriod(CommentaryTask* t, s32 n);
int cmtTaskSetSuspended(CommentaryTask* t, u8 v);
int cmtTaskSuspendById(u32 id);
int cmtTaskResumeById(u32 id);
int cmtTaskSetNext(CommentaryTask* t, CmtTaskFn fn, const u32* tag);
void cmtTaskEnd(CommentaryTask* t);
int cmtTaskKillById(u32 id);
int cmtTaskEndFrom(s32 p);
int cmtTaskEndTopFrom(s32 p);
s32 cmtTaskGetParam(const CommentaryTask* t, u32 i);
int cmtTaskSetParam(CommentaryTask* t, u32 i, s32 v);
int cmtTaskCopyParams(CommentaryTask* dst, const CommentaryTask* src);
int cmtTaskSetData(CommentaryTask* t, void* p, u32 i);
int cmtTaskCopyData(CommentaryTask* dst, const CommentaryTask* src);
// Copies a block of eight record pointers into the data slots.
int cmtTaskLoadData(CommentaryTask* t, void* const* block);

int cmtTaskSetGate(int on);
int cmtTaskGate(CmtGateFn fn);
int cmtTaskGateShut();
int cmtTaskGateHasFn();   // 0: a shut gate waits for cmtGateOpen (1)
int cmtTaskQuiet(s32 n);
int cmtTaskQuietStep(CommentaryTask* t);
s32 cmtTaskQuietCount();
int cmtTaskBlockId(u32 id, s32 frames);
int cmtTaskClearBlocks();

int cmtTaskRun();
