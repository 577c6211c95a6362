/*
 * Turns pad input into calls of registered handlers. Handlers sit in a fixed pool of slots, each
 * linked into the free list or into one of the table's lists, which are indexed by pad, kind and
 * event bit. The task function mnPadEvMain takes one posted event or polls the pads, remaps the
 * input to event bits, queues the list indices and dispatches them. Locks keep a handler from
 * being called; unlocks are queued and take effect at the next mnPadEvMain. mnPadEvSlotsInit must
 * run before handlers are set, since slots come from its free list.
 */
#include "menu/pad_events.h"

#include "menu/menu_task.h"
#include "net/online_dialog.h"
#include "runtime/heap.h"
#include "runtime/pad.h"

#include <algorithm>

namespace {
MnPadEvSlot gSlots[kMnPadEvSlots];
MnList* gFree = nullptr;
// Slots with queued unlocks; a slot is listed at most once, so 640 entries always do.
s16 gUnlocks[kMnPadEvSlots];
int gUnlockCount = 0;
u32 gLockException = 0;
MnPadEvTable* gTable = nullptr;
MnTask* gTask = nullptr;

// The walks in progress: a handler that removes the node a walk goes to next
// moves that walk on, so a removed handler is never called.
constexpr int kMaxWalks = 8;
// One entry per nested walk, because a handler may start another one through mnPadEvCall.
// mnPadEvSlotRelease corrects the entries of all walks in progress.
MnListNode* gWalkNext[kMaxWalks];
int gWalks = 0;

constexpr u32 kDpad = PAD_UP | PAD_RIGHT | PAD_DOWN | PAD_LEFT;
constexpr u32 kExtKeep = 0xf00000;   // extended bits 20..23 ride on the readers

// Ids start at 1, so 0 can mark a cancelled entry in the unlock queue. A slot counts as free by
// the list that owns its node, and before mnPadEvSlotsInit no id is accepted.
MnPadEvSlot* slotOf(int id) {
    if (id < 1 || id > kMnPadEvSlots) return nullptr;
    MnPadEvSlot* s = &gSlots[id - 1];
    if (!gFree || mnListNodeOwner(&s->node) == gFree) return nullptr;   // free
    return s;
}

struct ExtraEntry {
    int extBit;
    u32 bits;
};
constexpr ExtraEntry kExtraMap1[4] = {{18, 0}, {17, 0}, {19, 0}, {16, 0}};
constexpr ExtraEntry kExtraMap2[4] = {{22, 0}, {21, 0}, {23, 0}, {20, 0}};

// The kinds are 0 pressed, 1 repeat, 2 held and 3 released, the same order as kReaders; the two
// must stay in step.
int extTest(int kind, int pad, int bit) {
    switch (kind) {
    case 0: return padTestExtPressed(pad, bit);
    case 1: return padTestExtRepeat(pad, bit);
    case 2: return padTestExtHeld(pad, bit);
    default: return padTestExtReleased(pad, bit);
    }
}

using Reader = u32 (*)(int pad);
constexpr Reader kReaders[4] = {mnPadEvReadPressed, mnPadEvReadRepeat, mnPadEvReadHeld, mnPadEvReadReleased};

// The handler's result steers the walk: 0 goes on, 2 releases the handler and goes on, 3 releases
// it and stops, and other values stop. A locked handler counts as 0 and is passed over. A walk
// nested deeper than kMaxWalks is dropped.
void walk(MnList* list) {
    if (!list || gWalks >= kMaxWalks) return;
    const int w = gWalks++;
    for (MnListNode* n = mnListHead(list); n;) {
        gWalkNext[w] = n->next;
        auto* s = static_cast<MnPadEvSlot*>(n->data);
        // Copied before the call, since the handler may release its own slot.
        const int id = s->id;
        const int r = mnPadEvSlotCall(id);
        n = gWalkNext[w];
        if (r == 2 || r == 3) mnPadEvSlotRelease(id);
        if (r == 2 || r == 0) {
            n = gWalkNext[w];
            continue;
        }
        break;
    }
    --gWalks;
}

template <typename Fn>
void forPadHandlers(MnPadEvTable* t, int pad, Fn fn) {
    if (!t) return;
    // A negative pad means all pads; one beyond the range is clamped to the last.
    const int first = pad < 0 ? 0 : std::min(pad, kMnPadEvPads - 1);
    const int last = pad < 0 ? kMnPadEvPads - 1 : first;
    for (int p = first; p <= last; ++p)
        for (int i = p * 96; i < p * 96 + 96 && i < t->n; ++i) {
            // Each pad has 96 lists, 4 kinds of 24 bits, so i % 24 is the event bit. Excepted bits
            // are skipped by both lock and unlock, so the exceptions should be the same for a
            // matching pair, or the lock counts drift apart.
            if (gLockException >> (i % 24) & 1) continue;
            for (MnListNode* n = mnListHead(t->lists[i]); n;) {
                MnListNode* next = n->next;
                fn(static_cast<MnPadEvSlot*>(n->data)->id);
                n = next;
            }
        }
}
}  // namespace

// ---- slots ----

void mnPadEvSlotsInit() {
    if (!gFree) gFree = mnListCreate();
    for (int i = 0; i < kMnPadEvSlots; ++i) {
        MnPadEvSlot& s = gSlots[i];
        s = MnPadEvSlot{};
        s.id = s16(i + 1);
        mnListNodeInit(&s.node, &s);
        mnListAppend(gFree, &s.node);
    }
    gUnlockCount = 0;
}

// Drops the pointers and frees nothing, so it does not replace mnPadEvQuit. Afterwards slotOf
// finds no slot until mnPadEvSlotsInit makes a new free list.
void mnPadEvSlotsForget() {
    gFree = nullptr;
    gTable = nullptr;
    gTask = nullptr;
    gUnlockCount = 0;
    gLockException = 0;
    gWalks = 0;
}

// Returns -1 when the pool is empty. The slot is in no list yet, and the caller has to link it.
int mnPadEvSlotAlloc(int index, MnPadEvHandler handler, void* userData) {
    MnListNode* n = mnListHead(gFree);
    if (!n) return -1;
    mnListRemove(n);
    auto* s = static_cast<MnPadEvSlot*>(n->data);
    s->lockCount = 0;
    s->pendingUnlocks = 0;
    s->index = s16(index);
    s->handler = handler;
    s->userData = userData;
    return s->id;
}

void mnPadEvSlotRelease(int id) {
    MnPadEvSlot* s = slotOf(id);
    if (!s) return;
    if (s->pendingUnlocks) {
        for (int i = 0; i < gUnlockCount; ++i)
            if (gUnlocks[i] == id) {
                // Zeroed instead of removed, so the other queue entries keep their places; slotOf
                // rejects 0 when the queue is applied.
                gUnlocks[i] = 0;
                break;
            }
        s->pendingUnlocks = 0;
    }
    // Must come before the removal, because it still needs this node's next pointer.
    for (int w = 0; w < gWalks; ++w)
        if (gWalkNext[w] == &s->node) gWalkNext[w] = s->node.next;
    mnListRemove(&s->node);
    s->handler = nullptr;
    // Put at the front, so the next allocation reuses this very id. Callers must not keep an id
    // after its release.
    mnListPrepend(gFree, &s->node);
}

void mnPadEvSlotLock(int id) {
    if (MnPadEvSlot* s = slotOf(id); s && s->lockCount < 255) ++s->lockCount;
}

// Only counts the unlock; lockCount changes in mnPadEvApplyUnlocks. The first pending unlock
// queues the id, later ones just raise the count.
void mnPadEvSlotUnlock(int id) {
    MnPadEvSlot* s = slotOf(id);
    if (!s || s->pendingUnlocks == 255) return;
    if (s->pendingUnlocks++ == 0) gUnlocks[gUnlockCount++] = s16(id);
}

// Counts unlocks not yet applied: with 2 locks, 1 pending unlock gives 0 and 2 give 1. A handler
// that was never locked is unlocked.
int mnPadEvSlotIsUnlocked(int id) {
    MnPadEvSlot* s = slotOf(id);
    return s && s->pendingUnlocks >= s->lockCount ? 1 : 0;
}

void mnPadEvApplyUnlocks() {
    for (int i = 0; i < gUnlockCount; ++i) {
        MnPadEvSlot* s = slotOf(gUnlocks[i]);
        if (!s) continue;
        // Surplus unlocks are not carried over: 1 lock and 3 unlocks leave 0, and a later lock
        // holds again.
        s->lockCount = u8(std::max(0, int(s->lockCount) - int(s->pendingUnlocks)));
        s->pendingUnlocks = 0;
    }
    gUnlockCount = 0;
}

int mnPadEvSlotCall(int id) {
    MnPadEvSlot* s = slotOf(id);
    if (!s || s->lockCount > 0 || !s->handler) return 0;
    return s->handler(s->index, s->userData, id);
}

// Also returns free slots, unlike slotOf.
const MnPadEvSlot* mnPadEvSlotGet(int id) {
    return id >= 1 && id <= kMnPadEvSlots ? &gSlots[id - 1] : nullptr;
}

// ---- table ----

MnPadEvTable* mnPadEvTableCreate(int n) {
    if (n <= 0) return nullptr;
    auto* t = static_cast<MnPadEvTable*>(memCallocAny(1, sizeof(MnPadEvTable)));
    auto* lists = static_cast<MnList**>(memCallocAny(u32(n), sizeof(MnList*)));
    auto* pending = static_cast<s16*>(memCallocAny(u32(n), sizeof(s16)));
    if (!t || !lists || !pending) {
        memFree(t);
        memFree(lists);
        memFree(pending);
        return nullptr;
    }
    t->n = n;
    t->lists = lists;
    t->pending = pending;
    for (int i = 0; i < n; ++i) lists[i] = mnListCreate();
    return t;
}

// Position 0 puts the handler first, -1 last, and another value is the id of the handler to go
// before. Returns the slot id, or -1 on failure.
int mnPadEvTableSet(MnPadEvTable* table, int index, MnPadEvHandler handler, int position, void* userData) {
    if (!table || index < 0 || index >= table->n) return -1;
    const int id = mnPadEvSlotAlloc(index, handler, userData);
    if (id < 0) return -1;
    MnList* list = table->lists[index];
    if (!list) return id;
    MnPadEvSlot* s = &gSlots[id - 1];
    if (position == 0) mnListPrepend(list, &s->node);
    else if (position == -1) mnListAppend(list, &s->node);
    else {
        MnPadEvSlot* before = slotOf(position);
        if (!before || !mnListInsertBefore(&before->node, &s->node)) {
            // A handler in no list could never be called or cleared.
            mnPadEvSlotRelease(id);
            return -1;
        }
    }
    return id;
}

void mnPadEvTableCall(MnPadEvTable* table, int index) {
    if (!table || index < 0 || index >= table->n) return;
    walk(table->lists[index]);
}

void mnPadEvTableDispatch(MnPadEvTable* table) {
    if (!table) return;
    // Done before the calls, so a handler unlocked since the last run can be called now, while
    // unlocks made by handlers below wait for the next run.
    mnPadEvApplyUnlocks();
    const int count = table->pendingCount;
    // The table is compared before it is read, because a handler may have called mnPadEvQuit. It
    // also means that events are run for the installed table alone.
    for (int i = 0; i < count && table == gTable; ++i) {
        const int index = table->pending[i];
        if (mnListCount(table->lists[index]) > 0) walk(table->lists[index]);
    }
    if (table == gTable) table->pendingCount = 0;   // a handler may have deleted the table
}

// A handler with more locks than pending unlocks survives, so a lock also protects it from this
// clearing.
void mnPadEvTableClearUnlocked(MnPadEvTable* table) {
    if (!table) return;
    for (int i = 0; i < table->n; ++i)
        for (MnListNode* n = mnListHead(table->lists[i]); n;) {
            MnListNode* next = n->next;
            const int id = static_cast<MnPadEvSlot*>(n->data)->id;
            if (mnPadEvSlotIsUnlocked(id)) mnPadEvSlotRelease(id);
            n = next;
        }
}

void mnPadEvTableDelete(MnPadEvTable* table) {
    if (!table) return;
    for (int i = 0; i < table->n; ++i) {
        while (MnListNode* n = mnListHead(table->lists[i])) mnPadEvSlotRelease(static_cast<MnPadEvSlot*>(n->data)->id);
        mnListFree(table->lists[i]);
    }
    memFree(table->lists);
    memFree(table->pending);
    memFree(table);
}

// ---- readers and remap ----

u32 mnPadEvReadPressed(int pad) { return padGetPressed(pad) | (padGetExtPressed(pad) & kExtKeep); }
u32 mnPadEvReadHeld(int pad) { return padGetHeld(pad) | (padGetExtHeld(pad) & kExtKeep); }
u32 mnPadEvReadReleased(int pad) { return padGetReleased(pad) | (padGetExtReleased(pad) & kExtKeep); }
u32 mnPadEvReadRepeat(int pad) {
    u32 r = padGetRepeat(pad) | (padGetExtRepeat(pad) & kExtKeep);
    // A newly pressed button other than the d-pad suppresses direction repeats for this read,
    // while button repeats stay.
    if (padGetPressed(pad) & 0xffffu & ~kDpad) r &= ~kDpad;
    return r;
}

u32 mnPadEvRemap(u32 input, int filter) {
    u32 out = 0;
    if (input & kDpad) {
        const u32 dir = (input & PAD_LEFT ? 1u : 0u) | (input & PAD_RIGHT ? 2u : 0u) | (input & PAD_UP ? 4u : 0u) |
                        (input & PAD_DOWN ? 8u : 0u);
        // Indexed by left 1, right 2, up 4, down 8. Up and left give 5 and so bit 17 alone, not
        // the two straight directions; opposite directions give nothing.
        static constexpr u32 kDir[16] = {0, 1u << 3, 1u << 2, 0, 1u << 0, 1u << 17, 1u << 16, 0,
                                         1u << 1, 1u << 19, 1u << 18, 0, 0, 0, 0, 0};
        out |= kDir[dir];
    }
    if (input & 0xf0ff09u) {
        static constexpr struct { u32 in, ev; } kPairs[14] = {
            {PAD_CROSS, 1u << 5}, {PAD_TRIANGLE, 1u << 6}, {PAD_L1, 1u << 7}, {PAD_R1, 1u << 8},
            {PAD_L2, 1u << 9}, {PAD_R2, 1u << 10}, {PAD_SQUARE, 1u << 11}, {PAD_CIRCLE, 1u << 12},
            {PAD_SELECT, 1u << 13}, {PAD_START, 3u << 14}, {1u << 20, 1u << 23}, {1u << 21, 1u << 22},
            {1u << 22, 1u << 20}, {1u << 23, 1u << 21},
        };
        for (auto p : kPairs)
            if (input & p.in) out |= p.ev;
    }
    // Keeps at most one direction and one button, the first found in each order. Cross with
    // triangle leaves bit 6, up with cross keeps both, and start's bits 14 and 15 shrink to 14.
    if (filter && out) {
        static constexpr int kDirOrder[] = {0, 1, 2, 3, 16, 17, 18, 19, 4, 20, 21, 22, 23};
        static constexpr int kButtonOrder[] = {6, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        u32 kept = 0;
        for (int b : kDirOrder)
            if (out >> b & 1) {
                kept |= 1u << b;
                break;
            }
        for (int b : kButtonOrder)
            if (out >> b & 1) {
                kept |= 1u << b;
                break;
            }
        out = kept;
    }
    return out;
}

void mnPadEvPoll(MnPadEvTable* table, MnPadEvWork* work) {
    if (!table || !work || onlIsErrorDialogOpen()) return;
    for (int pad = 0; pad < kMnPadEvPads; ++pad)
        for (int kind = 0; kind < kMnPadEvKinds; ++kind) {
            u32 input = kReaders[kind](pad);
            if (work->extraMap1)
                for (auto e : kExtraMap1)
                    if (extTest(kind, pad, e.extBit)) input |= e.bits;
            if (work->extraMap2)
                for (auto e : kExtraMap2)
                    if (extTest(kind, pad, e.extBit)) input |= e.bits;
            if (!input) continue;
            // Remapped per pad and kind, so the filter never drops a press in favour of a held
            // button. When the queue is full, further events are lost.
            const u32 events = mnPadEvRemap(input, work->filter);
            for (int bit = 0; bit < kMnPadEvBits; ++bit)
                if ((events >> bit & 1) && table->pendingCount < table->n)
                    table->pending[table->pendingCount++] = s16(mnPadEvIndex(pad, bit, kind));
        }
}

int mnPadEvMain(void* w) {
    auto* work = static_cast<MnPadEvWork*>(w);
    MnPadEvTable* t = gTable;
    if (!work || !t) return 0;
    if (work->posted) {
        // Cleared before the dispatch, so a handler can post an event for the next run. A posted
        // event takes the place of polling, even if it is out of range, and is not held back by
        // the error dialog.
        work->posted = 0;
        if (work->postedKind >= 0 && work->postedKind < kMnPadEvKinds && t->pendingCount < t->n) {
            const int index = mnPadEvIndex(work->postedPad & 7, work->postedBit, work->postedKind);
            if (index >= 0 && index < t->n) t->pending[t->pendingCount++] = s16(index);
        }
    } else {
        mnPadEvPoll(t, work);
    }
    if (t->pendingCount > 0) mnPadEvTableDispatch(t);
    else mnPadEvApplyUnlocks();
    return 0;
}

// ---- service ----

MnPadEvTable* mnPadEvGetTable() { return gTable; }
MnPadEvWork* mnPadEvGetWork() { return static_cast<MnPadEvWork*>(mnTaskGetWork(gTask)); }

// The new handler goes to the front of its list, so it runs before older ones and can stop the
// walk before they are reached.
int mnPadEvSet(int pad, int bit, int kind, MnPadEvHandler handler, void* userData) {
    if (!handler || !gTable || bit < 0 || bit >= kMnPadEvBits || kind < 0 || kind >= kMnPadEvKinds || pad < 0 ||
        pad >= kMnPadEvPads)
        return -1;
    return mnPadEvTableSet(gTable, mnPadEvIndex(pad, bit, kind), handler, 0, userData);
}

// userData carries the function itself, which leaves no room for caller data. Index 130 decodes to
// pad 130 / 96 = 1, bit 130 % 24 = 10 and kind (130 / 24) % 4 = 1.
static int decodedHandler(int index, void* userData, int slotId) {
    auto fn = reinterpret_cast<MnPadEvDecodedFn>(userData);
    return fn(index / 96, index % 24, (index / 24) % 4, slotId);
}

int mnPadEvSetDecoded(int pad, int bit, int kind, MnPadEvDecodedFn fn) {
    if (!fn) return -1;
    return mnPadEvSet(pad, bit, kind, decodedHandler, reinterpret_cast<void*>(fn));
}

void mnPadEvDelete(int slotId) { mnPadEvSlotRelease(slotId); }

// Runs the handlers at once, without the queue; locks still hold.
void mnPadEvCall(int pad, int bit, int kind) {
    if (bit < 0 || bit >= kMnPadEvBits || kind < 0 || kind >= kMnPadEvKinds || pad < 0 || pad >= kMnPadEvPads) return;
    mnPadEvTableCall(gTable, mnPadEvIndex(pad, bit, kind));
}

// Takes kind before bit, unlike mnPadEvSet and mnPadEvCall. There is room for one event, so a
// second post before the next run replaces the first.
void mnPadEvPost(int pad, int kind, int bit) { mnPadEvWorkPost(mnPadEvGetWork(), pad, kind, bit); }

// Reaches handlers registered at this moment; one set later starts unlocked.
void mnPadEvLockPad(int pad) { forPadHandlers(gTable, pad, mnPadEvSlotLock); }
void mnPadEvUnlockPad(int pad) { forPadHandlers(gTable, pad, mnPadEvSlotUnlock); }
void mnPadEvLockAll() { mnPadEvLockPad(-1); }
void mnPadEvUnlockAll() { mnPadEvUnlockPad(-1); }
void mnPadEvClearUnlocked() { mnPadEvTableClearUnlocked(gTable); }
void mnPadEvSetLockException(u32 bits) { gLockException = bits & 0xffffffu; }
u32 mnPadEvGetLockException() { return gLockException; }

void mnPadEvInit() {
    gTable = mnPadEvTableCreate(kMnPadEvIndexCount);
    gTask = mnTaskCreate(nullptr, mnPadEvMain, nullptr, u32(mnPadEvWorkSize()), 0, "mnPadEvInit");
    mnTaskAddBegin(gTask);
    if (MnPadEvWork* w = mnPadEvGetWork()) {
        mnPadEvSetExtraMap1(w, 1);
        mnPadEvSetFilter(w, 1);
    }
}

// The task goes first, then the table it works on; deleting the table also returns its slots to
// the pool.
void mnPadEvQuit() {
    mnTaskKill(gTask);
    gTask = nullptr;
    mnPadEvTableDelete(gTable);
    gTable = nullptr;
}

// Only exactly 1 switches a flag on; 2 switches it off. The old value is returned so a caller can
// put it back.
static int setFlag(s32* flag, int value) {
    const int old = *flag;
    *flag = value == 1;
    return old;
}
int mnPadEvSetExtraMap1(MnPadEvWork* work, int value) { return work ? setFlag(&work->extraMap1, value) : 0; }
int mnPadEvSetFilter(MnPadEvWork* work, int value) { return work ? setFlag(&work->filter, value) : 0; }
int mnPadEvSetExtraMap2(MnPadEvWork* work, int value) { return work ? setFlag(&work->extraMap2, value) : 0; }
int mnPadEvExtraMap2On() { return mnPadEvSetExtraMap2(mnPadEvGetWork(), 1); }
int mnPadEvExtraMap2Off() { return mnPadEvSetExtraMap2(mnPadEvGetWork(), 0); }
void mnPadEvWorkPost(MnPadEvWork* work, int pad, int kind, int bit) {
    if (!work) return;
    work->posted = 1;
    work->postedPad = pad;
    work->postedKind = kind;
    work->postedBit = bit;
}
int mnPadEvWorkSize() { return int(sizeof(MnPadEvWork)); }
