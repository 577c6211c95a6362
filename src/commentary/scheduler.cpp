/*
 * Runs the commentary's cooperative tasks, one pass per cmtTaskRun call, from a pool supplied by
 * the caller. Live tasks form a doubly linked list in priority order between two sentinels, and
 * free ones hang from pool[0], which is never handed out. Callbacks only mark a task as finished
 * or name its successor; the pass swaps callbacks after each visit and releases finished tasks at
 * its end. cmtTaskInit must come first, since creation, lookup and the pass do nothing without it.
 */
#include "commentary/scheduler.h"

#include <cstring>

namespace {

struct Block {
    s32 frames;
    u32 id;
};

struct Scheduler {
    u8 initialised;
    u8 gate;
    CmtGateFn gateFn;
    s32 quiet;
    s32 live;
    s32 blockCount;
    Block blocks[kCmtBlockSlots];
    CommentaryTask head;
    CommentaryTask tail;
    CommentaryTask* pool;
};

Scheduler S{};

int sentinel(CommentaryTask*) { return 1; }

CommentaryTask* firstWith(u32 id) {
    if (!S.initialised) return nullptr;
    for (CommentaryTask* t = S.head.next; t && t != &S.tail; t = t->next)
        if (t->id == id) return t;
    return nullptr;
}

// Unlinking has to come before t->next is reused for the free list, or the neighbours would be
// joined to a free task.
void release(CommentaryTask* t) {
    t->id = 0;
    t->prev->next = t->next;
    t->next->prev = t->prev;
    t->next = S.pool[0].next;
    S.pool[0].next = t;
    t->prev = nullptr;
    t->finished = 0;
    S.live--;
}

// Priorities below 4 cannot be ended this way, which spares the quiet task at 2. A marked task not
// yet visited still gets its turn in the current pass.
int endWhere(s32 p, bool topOnly) {
    if (p < 4) return 0;
    for (CommentaryTask* t = S.head.next; t && t != &S.tail; t = t->next)
        if (t->priority >= p && (!topOnly || (t->id & kCmtTopBit))) t->finished = 1;
    return 1;
}

}  // namespace

int cmtTaskInit(CommentaryTask* pool, u32 count) {
    if (S.initialised || !pool || count == 0) return 0;
    S = Scheduler{};
    S.head.callback = S.tail.callback = sentinel;
    S.head.priority = 0;
    S.tail.priority = 33;
    S.head.period = S.tail.period = 1;
    S.head.next = &S.tail;
    S.tail.prev = &S.head;
    S.pool = pool;
    S.initialised = 1;
    std::memset(static_cast<void*>(pool), 0, sizeof(CommentaryTask) * count);
    // pool[0] only anchors the free list, so a pool of count entries yields count - 1 tasks.
    for (u32 i = 0; i + 1 < count; ++i) pool[i].next = &pool[i + 1];
    pool[count - 1].next = nullptr;
    return 1;
}

int cmtTaskShutdown() {
    if (S.initialised) {
        CommentaryTask* t = S.head.next;
        while (t && t != &S.tail) {
            CommentaryTask* n = t->next;
            t->id = 0;
            t->next = S.pool[0].next;
            S.pool[0].next = t;
            t->prev = nullptr;
            t = n;
        }
        S.head.next = &S.tail;
        S.tail.prev = &S.head;
        S.live = 0;
    }
    S.initialised = 0;
    return 1;
}

int cmtTaskInitialised() { return S.initialised; }

CommentaryTask* cmtTaskCreate(u32 id, CmtTaskFn callback, s32 priority, const u32*) {
    if (!S.initialised) return nullptr;
    // A live id returns its task unchanged, ignoring the new callback and priority. This comes
    // before the quiet and block tests, which therefore stop only new tasks.
    if (CommentaryTask* t = firstWith(id)) return t;
    if (S.quiet != 0 && (id & kCmtTopBit)) return nullptr;
    for (const Block& b : S.blocks)
        if (b.id == id && id != 0) return nullptr;
    CommentaryTask* t = S.pool[0].next;
    if (!t) return nullptr;
    S.pool[0].next = t->next;
    S.live++;
    t->callback = callback;
    t->nextCallback = nullptr;
    t->priority = priority;
    t->id = id;
    t->runCount = t->delay = 0;
    t->halted = t->finished = t->suspended = t->delayed = 0;
    std::memset(t->params, 0, sizeof t->params);
    std::memset(t->data, 0, sizeof t->data);
    t->period = 1;
    // Equal priorities keep their order of creation. A task created during a pass at the running
    // task's priority or a higher number still runs in that pass; a lower number waits for the
    // next.
    CommentaryTask* at = S.head.next;
    while (at != &S.tail && at->priority <= priority) at = at->next;
    t->next = at;
    t->prev = at->prev;
    at->prev->next = t;
    at->prev = t;
    return t;
}

CommentaryTask* cmtTaskFind(u32 id) { return firstWith(id); }
int cmtTaskExists(u32 id) { return firstWith(id) ? 1 : 0; }

int cmtTaskHasCallback(u32 id, CmtTaskFn fn) {
    const CommentaryTask* t = firstWith(id);
    return t && t->callback == fn ? 1 : 0;
}

s32 cmtTaskLiveCount() { return S.live; }

int cmtTaskDelay(CommentaryTask* t, s32 n) {
    if (!t) return 0;
    t->delayed = 1;
    // The pass decrements before testing, hence the extra one. With n = 3 set from the task's own
    // callback, the next three passes leave 3, 2 and 1 and are skipped, and the fourth reaches 0
    // and runs.
    t->delay = n + 1;
    return 1;
}

int cmtTaskDelayById(u32 id, s32 n) { return cmtTaskDelay(firstWith(id), n); }

int cmtTaskSetPeriod(CommentaryTask* t, s32 n) {
    // A period below 1 would divide by zero in the pass.
    if (!t || n < 1) return 0;
    t->period = n;
    return 1;
}

int cmtTaskSetSuspended(CommentaryTask* t, u8 v) {
    if (!t) return 0;
    t->suspended = v;
    return 1;
}

int cmtTaskSuspendById(u32 id) { return cmtTaskSetSuspended(firstWith(id), 1); }
int cmtTaskResumeById(u32 id) { return cmtTaskSetSuspended(firstWith(id), 0); }

int cmtTaskSetNext(CommentaryTask* t, CmtTaskFn fn, const u32*) {
    if (!t) return 0;
    t->nextCallback = fn;
    return 1;
}

void cmtTaskEnd(CommentaryTask* t) {
    if (t) t->finished = 1;
}

int cmtTaskKillById(u32 id) {
    CommentaryTask* t = firstWith(id);
    if (!t) return 0;
    // halted also stops the callback for the rest of this pass, which finished alone does not.
    t->halted = t->finished = 1;
    return 1;
}

int cmtTaskEndFrom(s32 p) { return endWhere(p, false); }
int cmtTaskEndTopFrom(s32 p) { return endWhere(p, true); }

s32 cmtTaskGetParam(const CommentaryTask* t, u32 i) { return t && i < 4 ? t->params[i] : 0; }

int cmtTaskSetParam(CommentaryTask* t, u32 i, s32 v) {
    if (!t || i >= 4) return 0;
    t->params[i] = v;
    return 1;
}

int cmtTaskCopyParams(CommentaryTask* dst, const CommentaryTask* src) {
    if (!dst || !src) return 0;
    std::memcpy(dst->params, src->params, sizeof dst->params);
    return 1;
}

int cmtTaskSetData(CommentaryTask* t, void* p, u32 i) {
    if (!t || i > 7) return 0;
    t->data[i] = p;
    return 1;
}

int cmtTaskCopyData(CommentaryTask* dst, const CommentaryTask* src) {
    if (!dst || !src) return 0;
    std::memcpy(dst->data, src->data, sizeof dst->data);
    return 1;
}

int cmtTaskLoadData(CommentaryTask* t, void* const* block) {
    if (!t) return 0;
    for (u32 i = 0; i < 8; ++i) t->data[i] = block ? block[i] : nullptr;
    return 1;
}

int cmtTaskSetGate(int on) {
    S.gate = on ? 1 : 0;
    return 1;
}

int cmtTaskGate(CmtGateFn fn) {
    S.gate = 1;
    S.gateFn = fn;
    return 1;
}

int cmtTaskGateShut() { return S.gate; }
int cmtTaskGateHasFn() { return S.gateFn ? 1 : 0; }

int cmtTaskQuiet(s32 n) {
    S.quiet = n;
    cmtTaskCreate(kCmtQuietTask, cmtTaskQuietStep, 2, nullptr);
    return 1;
}

int cmtTaskQuietStep(CommentaryTask* t) {
    // Only 1 to 4 count down; a value outside that range drops to 0 on the first step.
    if (S.quiet >= 1 && S.quiet <= 4) {
        S.quiet--;
    } else {
        S.quiet = 0;
        cmtTaskEnd(t);
    }
    return 1;
}

s32 cmtTaskQuietCount() { return S.quiet; }

int cmtTaskBlockId(u32 id, s32 frames) {
    if (S.blockCount >= s32(kCmtBlockSlots)) return 0;
    S.blocks[S.blockCount++] = {frames, id};
    return 1;
}

int cmtTaskClearBlocks() {
    // blockCount stays as it is; the emptied entries fall out at the end of the next pass.
    std::memset(S.blocks, 0, sizeof S.blocks);
    return 1;
}

int cmtTaskRun() {
    if (!S.initialised) return 0;
    if (S.gate) {
        // A gate without a function stays shut until cmtTaskSetGate(0). With one, the first
        // nonzero result removes the gate and the pass goes ahead in the same call.
        if (!S.gateFn || S.gateFn() == 0) return 0;
        S.gate = 0;
        S.gateFn = nullptr;
    }
    for (CommentaryTask* t = &S.head; t && t != &S.tail; t = t->next) {
        if (!t->suspended) {
            if (t->delayed) {
                if (--t->delay != 0) {
                    // Skipped visits are counted too, so a task's period keeps its phase through
                    // delays and suspension.
                    t->runCount++;
                    continue;
                }
                t->delayed = 0;
            }
            const s32 period = t->period > 0 ? t->period : 1;
            if (t->runCount % period == 0 && !t->halted && t->callback) t->callback(t);
            if (t->nextCallback) {
                t->callback = t->nextCallback;
                t->nextCallback = nullptr;
            }
        }
        t->runCount++;
    }
    for (CommentaryTask* t = S.head.next; t && t != &S.tail;) {
        // The successor is read first because release points t->next into the free list.
        CommentaryTask* n = t->next;
        if (t->finished) release(t);
        t = n;
    }
    s32 kept = 0;
    for (s32 i = 0; i < S.blockCount; ++i) {
        Block b = S.blocks[i];
        // An entry goes only when its count falls below zero: frames = 1 survives one pass end at
        // 0 and is dropped at the second.
        if (--b.frames >= 0) S.blocks[kept++] = b;
    }
    // Creation scans every slot regardless of blockCount, so vacated ones must be cleared or old
    // ids would stay blocked.
    for (s32 i = kept; i < S.blockCount; ++i) S.blocks[i] = {};
    S.blockCount = kept;
    return 1;
}
