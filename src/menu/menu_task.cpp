/*
 * Runs menu work as tasks that pass through init, main and end, one phase callback per step.
 * mnTaskListsCreate must come first, since adding to a list that does not exist does nothing. A
 * list run starts at the head, and mnTaskStep hands back the next task and frees the one that has
 * finished. gRunning links the step with mnTaskKill, so that a task which kills itself is freed
 * after its callback returns.
 */
#include "menu/menu_task.h"

#include "runtime/heap.h"
#include "runtime/settings.h"
#include "runtime/sys_utils.h"

namespace {
MnTaskList* gLists[2] = {nullptr, nullptr};
MnTask* gRunning = nullptr;   // the task whose callback runs now
// Far above the end phase, so the step does not advance it and frees the task without running
// another callback.
constexpr s16 kPhaseKilled = 0x100;
}

MnTask* mnTaskCreate(MnTaskInitFn init, MnTaskFn main, MnTaskFn end, u32 workSize, u32 param, const char*) {
    auto* t = static_cast<MnTask*>(memAllocAny(sizeof(MnTask)));
    if (!t) return nullptr;
    void* work = nullptr;
    if (workSize != 0) {
        work = memCallocAny(1, workSize);
        if (!work) {
            memFree(t);
            return nullptr;
        }
    }
    t->phase = 0;
    t->spare = 0;
    t->init = init;
    t->main = main;
    t->end = end;
    t->work = work;
    t->param = param;
    mnListNodeInit(&t->node, t);
    return t;
}

void mnTaskListAdd(MnTaskList* holder, MnTask* task) {
    if (!holder || !task) return;
    mnListAppend(holder->list, &task->node);
}
void mnTaskAddBegin(MnTask* task) { mnTaskListAdd(gLists[0], task); }
void mnTaskAddHook(MnTask* task) { mnTaskListAdd(gLists[1], task); }

MnTaskList* mnTaskListCreate() {
    auto* h = static_cast<MnTaskList*>(memCallocAny(1, sizeof(MnTaskList)));
    if (!h) return nullptr;
    h->list = mnListCreate();
    if (!h->list) {
        memFree(h);
        return nullptr;
    }
    return h;
}

// A callback that returns 1 moves the task on; any other value repeats the phase on the next step.
// A missing callback counts as 1, so a task without main spends one step there.
MnTask* mnTaskStep(MnTask* task) {
    if (!task) return nullptr;
    int r = 1;
    MnTask* outer = gRunning;
    gRunning = task;
    switch (task->phase) {
    case 0: if (task->init) r = task->init(task->work, task->param, task); break;
    case 1: if (task->main) r = task->main(task->work); break;
    case 2: if (task->end) r = task->end(task->work); break;
    default: break;
    }
    gRunning = outer;
    if (r == 1 && task->phase < kPhaseKilled) ++task->phase;
    // Read after the callback, which may have changed the list, and before the unlink, which takes
    // this node out of it.
    auto* next = static_cast<MnTask*>(mnListNodeData(mnListNodeNext(&task->node)));
    if (task->phase > 2) {
        mnTaskUnlink(task);
        mnTaskFree(task);
    }
    return next;
}

void mnTaskRunList(MnTaskList* holder) {
    if (!holder) return;
    for (auto* t = static_cast<MnTask*>(mnListNodeData(mnListHead(holder->list))); t;) t = mnTaskStep(t);
}

void mnTaskRunBeginList() {
    if (!sysBlock().noFrame) mnTaskRunList(gLists[0]);
}
void mnTaskRunHookList() {
    if (!sysBlock().noFrame) mnTaskRunList(gLists[1]);
}

void mnTaskUnlink(MnTask* task) {
    if (task) mnListRemove(&task->node);
}

s32 mnTaskFree(MnTask* task) {
    if (!task) return 0;
    if (mnListNodeOwner(&task->node)) {
        dbgPrintf("リストに登録された状態ではobjを解放できません。さきにリストから取り外してください\n");
        return -1;
    }
    if (task->work) memFree(task->work);
    return memFree(task);
}

// The end callback is not run, so whatever it would release is left to the caller.
void mnTaskKill(MnTask* task) {
    // Killed from its own callback: the step frees it once the callback is back.
    if (task && task == gRunning) {
        task->phase = kPhaseKilled;
        return;
    }
    mnTaskUnlink(task);
    mnTaskFree(task);
}

void* mnTaskGetWork(const MnTask* task) { return task ? task->work : nullptr; }

MnTaskList* mnTaskBeginList() { return gLists[0]; }
MnTaskList* mnTaskHookList() { return gLists[1]; }
void mnTaskListsCreate() {
    if (!gLists[0]) gLists[0] = mnTaskListCreate();
    if (!gLists[1]) gLists[1] = mnTaskListCreate();
}
void mnTaskListsForget() { gLists[0] = gLists[1] = nullptr; }
