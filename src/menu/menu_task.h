// Menu tasks: every menu element runs as a task with init, main and end
// phases in one of the two task lists of the frame.
#pragma once

#include "console/types.h"
#include "menu/menu_list.h"

using MnTaskInitFn = int (*)(void* work, u32 param, struct MnTask* task);
using MnTaskFn = int (*)(void* work);

struct MnTask {
    s16 phase;          // 0 init, 1 main, 2 end; above 2 finished
    s16 spare;
    MnTaskInitFn init;
    MnTaskFn main;
    MnTaskFn end;
    void* work;         // null when the work size is 0
    u32 param;          // passed only to init
    MnListNode node;    // data is the task
};

struct MnTaskList {
    MnList* list;
};

MnTask* mnTaskCreate(MnTaskInitFn init, MnTaskFn main, MnTaskFn end, u32 workSize, u32 param, const char* tag);
void mnTaskAddBegin(MnTask* task);
void mnTaskAddHook(MnTask* task);
void mnTaskListAdd(MnTaskList* holder, MnTask* task);
MnTaskList* mnTaskListCreate();
void mnTaskRunList(MnTaskList* holder);
void mnTaskRunBeginList();
void mnTaskRunHookList();
MnTask* mnTaskStep(MnTask* task);
void mnTaskUnlink(MnTask* task);
s32 mnTaskFree(MnTask* task);
void mnTaskKill(MnTask* task);
void* mnTaskGetWork(const MnTask* task);

// The two global lists; created by the menu system start-up.
MnTaskList* mnTaskBeginList();
MnTaskList* mnTaskHookList();
void mnTaskListsCreate();
void mnTaskListsForget();   // tests: a fresh start after the heaps were reset
