#include "runtime/task.h"

#include "gfx3d/camera.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/fade.h"

namespace {

TaskNode gSentinel;
TaskNode gPool[kTaskPoolSize];
u32 gCount = 0;
bool gInPass = false;
bool gPendingRelease = false;
TaskNode* gWalkNext = nullptr;  // where the walker goes after the running task

const TaskTableEntry* gTableA = nullptr;
u32 gTableACount = 0;
const TaskTableEntry* gTableB = nullptr;
u32 gTableBCount = 0;
TaskFn gPassEnd = nullptr;  // the emblem editor's selection mask, after every pass

void insertTable(const TaskTableEntry* t, u32 n, int clamp) {
    for (u32 i = 0; i < n; ++i) tskInsert(t[i].fn, t[i].prio, t[i].flag, clamp);
}

// True when the walker of the running pass will still step onto n.
bool aheadOfWalker(const TaskNode* n) {
    for (const TaskNode* p = gWalkNext; p && p != &gSentinel; p = p->next)
        if (p == n) return true;
    return false;
}

// The first node the walker will run next; reserved nodes it would step over
// do not count.
TaskNode* firstAhead() {
    TaskNode* p = gWalkNext;
    while (p && p != &gSentinel && p->removed) p = p->next;
    return p;
}

// Nodes unlinked ahead of the walker keep their links so that it can step
// over them; whatever is left of them goes back to the pool after the pass.
void releaseRemoved() {
    for (auto& n : gPool) {
        if (n.removed) n = TaskNode{};
    }
    gPendingRelease = false;
}

}  // namespace

void tskEmptyTask() {}

void tskSetStartTables(const TaskTableEntry* a, u32 aCount, const TaskTableEntry* b, u32 bCount) {
    gTableA = a;
    gTableACount = aCount;
    gTableB = b;
    gTableBCount = bCount;
}

void tskSetPassEndHook(TaskFn fn) { gPassEnd = fn; }

void tskInit() {
    gSentinel = TaskNode{};
    gSentinel.prev = gSentinel.next = &gSentinel;
    for (auto& n : gPool) n = TaskNode{};
    gCount = 0;
    gPendingRelease = false;
    if (gTableA) insertTable(gTableA, gTableACount, 0);
    if (gTableB) insertTable(gTableB, gTableBCount, 1);
}

void tskInsert(TaskFn fn, int prio, int flag, int clamp) {
    if (!fn) return;
    if (!gSentinel.next) gSentinel.prev = gSentinel.next = &gSentinel;
    u8 p = u8(prio);
    if (clamp == 1) {
        if (p > 44) p = 44;
        if (p < 3) p = 3;
    }
    TaskNode* node = nullptr;
    for (auto& n : gPool) {
        if (!n.fn && !n.removed) { node = &n; break; }
    }
    if (!node) return;
    *node = TaskNode{};
    node->fn = fn;
    node->prio = p;
    node->flag = u8(flag);
    TaskNode* at = gSentinel.next;
    while (at != &gSentinel && at->prio <= p) at = at->next;
    // A task added just ahead of the walker runs in this pass.
    if (gInPass && at == firstAhead()) gWalkNext = node;
    node->next = at;
    node->prev = at->prev;
    at->prev->next = node;
    at->prev = node;
    ++gCount;
}

void tskAdd(TaskFn fn, int prio) { tskInsert(fn, prio, 1, 1); }

void tskRemove(TaskFn fn) {
    if (!fn || !gSentinel.next) return;
    for (TaskNode* n = gSentinel.next; n != &gSentinel; n = n->next) {
        if (n->fn != fn) continue;
        n->prev->next = n->next;
        n->next->prev = n->prev;
        --gCount;
        if (gInPass && aheadOfWalker(n)) {
            // The walker still has to step over this node: keep its links.
            n->fn = nullptr;
            n->removed = 1;
            gPendingRelease = true;
        } else {
            *n = TaskNode{};
        }
        return;
    }
}

void tskRunAll() {
    TaskNode* node = gSentinel.next;
    if (!node) return;  // never initialised
    if (!gfxListIsReady()) return;
    if (!(gfxGetVolatileState() == 2 || gfxIsVolatileLent())) return;
    camFrameUpdate();
    gInPass = true;
    while (node != &gSentinel) {
        gWalkNext = node->next;
        if (node->removed) {
            *node = TaskNode{};  // stepped over: nothing else can reach it
        } else if (node->fn) {
            node->fn();
        }
        node = gWalkNext;
    }
    gInPass = false;
    gWalkNext = nullptr;
    if (gPendingRelease) releaseRemoved();
    if (gPassEnd) gPassEnd();
    fadeApplyClearColor();
}

void tskAddPlaceholders() {
    static const u8 kPrios[17] = {3, 25, 27, 10, 14, 21, 11, 18, 5, 16, 20, 6, 17, 22, 26, 28, 28};
    for (u8 p : kPrios) tskAdd(tskEmptyTask, p);
}

int tskCount() { return int(gCount); }

int tskSnapshot(TaskFn* fns, u8* prios, int max) {
    int k = 0;
    for (TaskNode* n = gSentinel.next; n && n != &gSentinel && k < max; n = n->next, ++k) {
        if (fns) fns[k] = n->fn;
        if (prios) prios[k] = n->prio;
    }
    return k;
}
