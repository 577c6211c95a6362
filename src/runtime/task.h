// The frame's task list: parameterless functions run once a frame in priority order.
#pragma once

#include "console/types.h"

using TaskFn = void (*)();

struct TaskNode {
    TaskNode* prev;
    TaskNode* next;
    TaskFn fn;      // null when the node is free
    u8 prio;        // lower runs first
    u8 flag;        // kept with the node, not interpreted
    u8 removed;     // unlinked ahead of the walker; kept off the pool until it steps over
};

struct TaskTableEntry {
    TaskFn fn;
    u8 prio;
    u8 flag;
};

inline constexpr int kTaskPoolSize = 56;

// The tables tskInit inserts: table A unclamped, table B clamped to 3..44.
void tskSetStartTables(const TaskTableEntry* a, u32 aCount, const TaskTableEntry* b, u32 bCount);
void tskEmptyTask();
// Run after each pass, before the clear colour is applied.
void tskSetPassEndHook(TaskFn fn);   // stands in a table slot or a placeholder
void tskInit();
void tskInsert(TaskFn fn, int prio, int flag, int clamp);
void tskAdd(TaskFn fn, int prio);
void tskRemove(TaskFn fn);
void tskRunAll();

// The 17 empty tasks start-up adds right after tskInit.
void tskAddPlaceholders();

// Inspection (tests, diagnostics).
int tskCount();
// Fills fns/prios in list order; returns the number of nodes written.
int tskSnapshot(TaskFn* fns, u8* prios, int max);
