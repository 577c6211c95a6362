/*
 * Lends the same stretches of memory to different parts of the program in turn. A table gives each
 * area a base and a size, and a heap with the area's number can be made over it; many areas
 * overlap, so not all heaps can stand together. marInit loads the boot table and makes the first
 * heaps. The layout functions then free resources, destroy heaps, change the table and make heaps
 * again, in that order, because a new size counts only when a heap is made. One static record
 * holds the table, the layout flags and a stack of saved heap limits.
 */
#include "runtime/memory_areas.h"

#include "console/log.h"
#include "console/memory.h"
#include "gfx2d/image_set.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"
#include "runtime/system.h"

namespace {

// The records of characters, set-up screens and the stadium that the layouts
// free or ask about: their owners register them at start-up.
MarHooks gHooks{};

// A hook left null counts as nothing to free, and in the queries below as an answer of 0.
void hkFreeCharResource(int slot) {
    if (gHooks.freeCharResource) gHooks.freeCharResource(slot);
}
int hkCharResourceLoaded(int slot) { return gHooks.charResourceLoaded ? gHooks.charResourceLoaded(slot) : 0; }
int hkCharResourceInUse(int slot) { return gHooks.charResourceInUse ? gHooks.charResourceInUse(slot) : 0; }
int hkSetupLargeLayout() { return gHooks.setupLargeLayout ? gHooks.setupLargeLayout() : 0; }
u32 hkStadiumLargeLayout() { return gHooks.stadiumLargeLayout ? gHooks.stadiumLargeLayout() : 0; }
void hkStadiumSetLoadHeaps(int heap) {
    if (gHooks.stadiumSetLoadHeaps) gHooks.stadiumSetLoadHeaps(heap);
}

struct MarState {
    MemArea areas[kMemAreaCount];
    u8 created[kMemAreaCount];
    s8 area5Away;
    u8 parked;          // the parking buffer holds the competition overlay's image
    u8 editLayout;      // the edit mode's layout is in force
    // One mask serves both the area 5 and the area 10 widening, and each widening clears it first,
    // so one has to be restored before the other begins.
    u32 wideningMask;
    u32 stackHead;      // MarSavedLimits address
    s32 stackDepth;     // pushes not yet popped
    // Has room for pushes 0 to 31; deeper failed pushes are counted in stackDepth but leave no
    // mark here.
    u32 emptyPushes;    // bit n: push n (from the bottom) found no memory and saved nothing
};

MarState* st() {
    static MarState* s = mem::staticRecord<MarState>();
    return s;
}

bool valid(MemAreaId a) { return a >= 0 && a < kMemAreaCount; }

// Each bit is 1 shifted by the heap's number: heap 4 gives 0x10, heap 10 gives 0x400.
enum : u32 {
    kWide4 = 0x10,
    kWide5 = 0x20,
    kWide10 = 0x400,
    kWide11 = 0x800,
    kWide12 = 0x1000,
};

// Boot layout: {base, size} of every area; area 1 is filled in from the main arena.
constexpr MemArea kBootAreas[kMemAreaCount] = {
    {0x098F1000, 0},        {0, 0},                 {0x09939800, 0x147900}, {0x09C05A00, 0x25000},
    {0x09479800, 0x5D000},  {0x09369800, 0x110000}, {0x094D6800, 0x119000}, {0x08BEB000, 0x170000},
    {0x095EF800, 0x19000},  {0x09608800, 0xB7000},  {0x096BF800, 0xBE000},  {0x097EC000, 0x105000},
    {0x0977D800, 0x6E800},  {0x09C2AA00, 0x95800},  {0x09CC0200, 0x69000},  {0, 0},
    {0x09608800, 0x1E3800}, {0x08D70900, 0xDBDD8},  {0x0919B000, 0x1CE000}, {0x090B1000, 0xEA000},
    {0x098F1000, 0x48800},  {0x08C0B000, 0x150000}, {0x08C0B000, 0x2C6800}, {0x08FE1800, 0x387800},
    {0x09BCBA00, 0x3A000},  {0, 0},                 {0x09A81100, 0x14A900}, {0, 0},
    {0, 0},
};
// The ranges of these heaps do not overlap in the boot table. Areas such as 16, which lies over
// area 12, get their heaps later, when a layout calls for them.
constexpr MemAreaId kBootHeaps[] = {0, 1, 2, 26, 24, 3, 4, 5, 12, 13, 14, 20};

void destroyIfExists(MemAreaId a) {
    if (memHeapExists(a)) marDestroyHeap(a);
}

void setArea5(u32 base, u32 size) { marSetArea(5, base, size); }

void freeSlotIfLoaded(int slot) {
    if (hkCharResourceLoaded(slot)) hkFreeCharResource(slot);
}

constexpr u32 kHeap7SelectEnd = 0x08E4D000;
constexpr u32 kOvlArea5Base = 0x08D5B000;  // overlay area 6 follows and runs past kHeap7SelectEnd

// Puts heap 7 over overlay memory. With keep at 1 the heap starts at keptStart and overlay area 3
// stays loaded below it; otherwise that area is cleared and its space joins the heap. For
// marHeap7Select that means 0x1ED800 or 0x242000 bytes. If heap 7 already stands nothing is
// pushed, so one push matches one marReleaseHeap7.
void heap7Layout(s32 keep, u32 keptStart, u32 end) {
    freeSlotIfLoaded(1);
    if (hkCharResourceInUse(0)) hkFreeCharResource(0);
    if (memHeapExists(7)) return;
    marPushLimits();
    u32 start = kMarArea7Base;
    if (keep == 1) {
        start = keptStart;
    } else {
        ovlClearArea(3);
        start = 0x08C0B000;  // the base of overlay area 3
    }
    marSetArea(7, start, end - start);
    marCreateHeap(7);
}

// A heap lying over [lo, hi) would be overwritten by a copy there.
bool heapOver(u32 lo, u32 hi) {
    // Both ranges are half open: a heap that ends exactly at lo, or whose header is at hi, does
    // not count as lying over the range.
    for (s32 h = 0; h < kHeapSlots; ++h) {
        const HeapHeader* hh = memHeapHeader(h);
        if (hh && mem::addrOf(hh) < hi && hh->end > lo) return true;
    }
    return false;
}

}  // namespace

void marSetHooks(const MarHooks& hooks) { gHooks = hooks; }

// ---- table and heaps

void marLoadTable(const u32* pairs) {
    if (!pairs) return;
    for (s32 a = 0; a < kMemAreaCount; ++a) {
        u32 start = pairs[2 * a], end = pairs[2 * a + 1];
        // An end at or below the start gives size 0, which the rest of the code takes as "no
        // area"; the base is still kept, as for area 0 at boot.
        st()->areas[a] = {start, end > start ? end - start : 0};
    }
}

void marInit() {
    MarState* s = st();
    *s = MarState{};
    u32 pairs[2 * kMemAreaCount];
    for (s32 a = 0; a < kMemAreaCount; ++a) {
        pairs[2 * a] = kBootAreas[a].base;
        pairs[2 * a + 1] = kBootAreas[a].base + kBootAreas[a].size;
    }
    // Area 1: from the first 2 KB boundary plus 2 KB above what the arena has used, to its end.
    const MainArenaRecord& arena = sysMainArena();
    // The 128 bytes are added before rounding. If start plus used is 0x1000, the sum 0x187F rounds
    // down to 0x1800 and area 1 starts at 0x2000.
    u32 a1 = ((arena.start + arena.used + 128 + 2047) & ~2047u) + 2048;
    if (arena.end > a1) {
        pairs[2] = a1;
        pairs[3] = arena.end;
    } else {
        logf("marInit: no main arena; area 1 stays empty");
        pairs[2] = pairs[3] = 0;
    }
    marLoadTable(pairs);
    for (MemAreaId a : kBootHeaps) {
        // Heap 1 is left open because it is the fallback current heap and marPushLimits takes its
        // records from it; the others start with their limit at 0.
        if (a == 1) marCreateHeapOpen(a);
        else marCreateHeap(a);
    }
    memSetCurrentHeap(1);
}

// Changes the table only. A heap already standing keeps the bounds it was made with, so callers
// destroy it first and make it again afterwards.
void marSetArea(MemAreaId area, u32 base, u32 size) {
    if (valid(area)) st()->areas[area] = {base, size};
}

u32 marGetSize(MemAreaId area) { return valid(area) ? st()->areas[area].size : 0; }

u32 marGetBase(MemAreaId area) { return valid(area) ? st()->areas[area].base : 0; }

// Answers 0 while a heap stands on the area. Code that resizes an area through this base must
// therefore destroy the heap first, or it would store a base of 0.
u32 marGetRawBase(MemAreaId area) {
    if (!valid(area) || memHeapExists(area) || st()->areas[area].size == 0) return 0;
    return st()->areas[area].base;
}

u8 marIsCreated(MemAreaId area) { return valid(area) ? st()->created[area] : 0; }

void marCreateHeapOpen(MemAreaId area) {
    if (!valid(area)) return;
    const MemArea& m = st()->areas[area];
    if (m.size == 0) return;
    memCreateHeap(area, m.base, m.base + m.size);
    // Making the heap can fail, so the flag and the limit are set only once the heap is really
    // there.
    if (!memHeapExists(area)) return;
    st()->created[area] = 1;
    memResetLimit(area);
}

void marCreateHeap(MemAreaId area) {
    if (!valid(area)) return;
    marCreateHeapOpen(area);
    memSetLimit(area, 0);
}

// Does not look at live blocks: whatever is still on the heap is lost with it. The size must still
// be non-zero here, so a table entry may be emptied only after its heap is destroyed.
void marDestroyHeap(MemAreaId area) {
    if (!valid(area) || st()->areas[area].size == 0) return;
    // Moves the current heap to 1 first, so that it never names the heap being destroyed.
    if (memGetCurrentHeap() == area) memSetCurrentHeap(1);
    memResetLimit(area);
    memDestroyHeap(area);
    st()->created[area] = 0;
}

// Renews the heap only when it holds no live blocks, unlike marRecreateHeap, which does not ask.
// The new heap starts with its limit at 0.
void marResetHeap(MemAreaId area) {
    if (!memHeapExists(area) || memGetLiveCount(area) != 0) return;
    marDestroyHeap(area);
    marCreateHeap(area);
}

void marRecreateHeap(MemAreaId area) {
    marDestroyHeap(area);
    marCreateHeap(area);
}

// Sets the limit of the heap being left to 0. The limit of the newly chosen heap is not touched,
// so the caller opens it if needed.
void marSelectHeap(s32 heap) {
    memSetLimit(memGetCurrentHeap(), 0);
    memSetCurrentHeap(heap);
}

void marFree(void* p) {
    if (!p) return;
    u32 a = mem::addrOf(p);
    MemAreaId found = -1;
    // Areas overlap, so the search goes on past areas without a heap until it meets one that has a
    // heap. With the boot sizes, 0x0977E000 lies in areas 12 and 16: if only heap 16 stands, area
    // 12 is noted first and area 16 then ends the search. An address outside the table goes
    // straight to memFree.
    for (MemAreaId i = 1; i < kMemAreaCount; ++i) {
        const MemArea& m = st()->areas[i];
        if (m.size == 0 || a < m.base || a - m.base >= m.size) continue;
        found = i;
        if (memHeapExists(i)) break;
    }
    if (found < 0 || memHeapExists(found)) memFree(p);
    // else: the block's region lost its heap; the block went with it
}

// Saves the limit of each heap from 1 up and the current heap, in a record linked in front of the
// older ones. Each push needs one marPopLimits, even a push that failed.
void marPushLimits() {
    MarState* s = st();
    auto* rec = static_cast<MarSavedLimits*>(memCalloc(1, 1, sizeof(MarSavedLimits)));
    if (!rec) {
        // The matching pop then restores nothing rather than an older record.
        logf("marPushLimits: no room on heap 1; limits not saved");
        // If the third push fails, depth is 2, so bit 2 is set and depth becomes 3; the next pop
        // finds bit 2, clears it and restores nothing.
        if (s->stackDepth < 32) s->emptyPushes |= 1u << s->stackDepth;
        ++s->stackDepth;
        return;
    }
    for (s32 h = 1; h < kMemAreaCount; ++h) rec->limits[h] = memGetLimit(h);
    rec->current = memGetCurrentHeap();
    rec->next = s->stackHead;
    s->stackHead = mem::addrOf(rec);
    if (s->stackDepth < 32) s->emptyPushes &= ~(1u << s->stackDepth);
    ++s->stackDepth;
}

void marPopLimits() {
    MarState* s = st();
    if (s->stackDepth <= 0) return;
    s32 top = s->stackDepth - 1;
    if (top < 32 && (s->emptyPushes & 1u << top)) {
        s->emptyPushes &= ~(1u << top);
        s->stackDepth = top;
        return;
    }
    if (!s->stackHead) return;
    // The record is unlinked before it is freed, and freed last because the limits are read from
    // it.
    auto* rec = mem::ptr<MarSavedLimits>(s->stackHead);
    memSetCurrentHeap(rec->current);
    for (s32 h = 1; h < kMemAreaCount; ++h) memSetLimit(h, rec->limits[h]);
    s->stackHead = rec->next;
    s->stackDepth = top;
    memFree(rec);
}

s32 marSavedLimitsDepth() { return st()->stackDepth; }

// ---- named layouts

void marWidenArea5() {
    MarState* s = st();
    // Remembers which heaps stood, so that marRestoreArea5 makes just those again.
    s->wideningMask = 0;
    if (memHeapExists(5)) {
        marDestroyHeap(5);
        s->wideningMask |= kWide5;
    }
    if (memHeapExists(4)) {
        marDestroyHeap(4);
        s->wideningMask |= kWide4;
    }
    // At home area 4 starts where area 5 ends (0x09369800 + 0x110000 = 0x09479800) and is 0x5D000
    // long, so the added size takes it in exactly.
    u32 size = s->area5Away == 1 ? 0xF7000 : kMarArea5Size;
    setArea5(marGetRawBase(5), size + 0x5D000);
    marCreateHeap(5);
}

void marRestoreArea5() {
    MarState* s = st();
    destroyIfExists(5);
    u32 size = s->area5Away == 1 ? 0xF7000 : kMarArea5Size;
    // The size has to shrink before heap 4 comes back, or heap 5 would be made over it.
    setArea5(marGetRawBase(5), size);
    if (s->wideningMask & kWide5) marCreateHeap(5);
    if (s->wideningMask & kWide4) marCreateHeap(4);
    s->wideningMask = 0;
}

void marWidenArea10() {
    MarState* s = st();
    s->wideningMask = 0;
    struct { MemAreaId heap; u32 bit; } order[] = {{10, kWide10}, {12, kWide12}, {11, kWide11}};
    for (auto o : order) {
        if (!memHeapExists(o.heap)) continue;
        marDestroyHeap(o.heap);
        s->wideningMask |= o.bit;
    }
    // Areas 10, 12 and 11 follow each other without a gap: 0x096BF800 + 0x231800 = 0x098F1000, the
    // end of area 11. That is why these three heaps go first.
    marSetArea(10, marGetRawBase(10), 0x231800);
    marCreateHeap(10);
}

void marRestoreArea10() {
    MarState* s = st();
    destroyIfExists(10);
    marSetArea(10, marGetRawBase(10), 0xBE000);
    if (s->wideningMask & kWide10) marCreateHeap(10);
    if (s->wideningMask & kWide12) marCreateHeap(12);
    if (s->wideningMask & kWide11) marCreateHeap(11);
    s->wideningMask = 0;
}

void marResetArea5() {
    marDestroyHeap(5);
    setArea5(kMarArea5Home, kMarArea5Size);
    marCreateHeap(5);
    marCreateHeap(4);
}

// Heap 4 gives way to the larger area 5 and is not made again here; marResetArea5 brings both
// back.
void marArea5Large() {
    hkFreeCharResource(0);
    freeSlotIfLoaded(4);
    marDestroyHeap(5);
    marDestroyHeap(4);
    setArea5(kMarArea5Home, kMarArea5LargeSize);
    marCreateHeap(5);
}

void marEditLayoutBegin() {
    MarState* s = st();
    // A second call must do nothing: it would destroy heap 5 again, together with what the edit
    // mode has put on it.
    if (s->editLayout) return;
    s->editLayout = 1;
    hkFreeCharResource(0);
    marDestroyHeap(5);
    marDestroyHeap(4);
    setArea5(kMarArea5Home, kMarArea5EditSize);
    marCreateHeap(5);
}

void marEditLayoutEnd() {
    MarState* s = st();
    if (!s->editLayout) return;
    s->editLayout = 0;
    marDestroyHeap(5);
    setArea5(kMarArea5Home, kMarArea5Size);
    marCreateHeap(5);
    marCreateHeap(4);
}

int marEditLayoutActive() { return st()->editLayout; }

// Gives the space above area 9 back to heap 12. Heap 9 itself is not made again; only its table
// entry returns to the small size.
void marRestoreArea9() {
    marDestroyHeap(9);
    marSetArea(9, marGetRawBase(9), 0xB7000);
    marCreateHeap(12);
}

// The wide area runs from 0x09608800 to 0x097EC000, over areas 10 and 12. Heap 12 is removed here,
// but heaps 9 and 10 must already be gone: the raw base of area 9 would be 0 with a heap on it.
void marWidenArea9() {
    hkFreeCharResource(2);
    hkFreeCharResource(3);
    marDestroyHeap(12);
    marSetArea(9, marGetRawBase(9), 0x1E3800);
    marCreateHeap(9);
}

void marHeap16To12() {
    marDestroyHeap(16);
    marCreateHeap(12);
}

// Area 16 covers areas 9, 10 and 12, yet only heap 12 is destroyed here, so the caller must have
// no heap on 9 or 10.
void marHeap12To16() {
    freeSlotIfLoaded(2);
    freeSlotIfLoaded(3);
    marDestroyHeap(12);
    marCreateHeap(16);
}

void marCloseArea19() {
    marDestroyHeap(19);
    ovlClearArea(13);
}

void marOpenHeap19() { marCreateHeap(19); }
void marDestroyHeap17() { marDestroyHeap(17); }
void marCreateHeap17() { marCreateHeap(17); }
void marDestroyHeap11() { marDestroyHeap(11); }
// Only the limit changes; the heap and its blocks stay, and marOpenHeap11 lifts the limit again.
void marCloseHeap11() { memSetLimit(11, 0); }
void marOpenHeap11() { memResetLimit(11); }

void marCreateHeap11(s32 reserve) {
    if (reserve != 1) {
        marCreateHeapOpen(11);
        return;
    }
    // The first 0x80000 bytes stay a raw buffer; the table keeps the whole area.
    const MemArea& m = st()->areas[11];
    if (m.size <= 0x80000) return;
    // With the boot table the raw buffer starts at 0x097EC000 and the heap covers 0x0986C000 to
    // 0x098F1000. marGetBase(11) still gives the start of the raw buffer.
    memCreateHeap(11, m.base + 0x80000, m.base + m.size);
    if (memHeapExists(11)) st()->created[11] = 1;
}

void marReleaseLargeHeaps() {
    marDestroyHeap(23);
    marDestroyHeap(9);
    // Heap 10 stays unless the set-up screens report their large layout.
    if (hkSetupLargeLayout()) destroyIfExists(10);
    destroyIfExists(11);
    if (st()->area5Away) marArea5Home();
}

void marEnterLargeLayout() {
    // An answer of 0 adds heaps 23 and 11; any other answer leaves their ranges without new heaps.
    if (hkStadiumLargeLayout() == 0) {
        for (MemAreaId a : {23, 11, 9, 10}) marCreateHeap(a);
    } else {
        marCreateHeap(9);
        marCreateHeap(10);
    }
    marArea5Away();
}

void marArea5Away() {
    MarState* s = st();
    // Moving twice would empty heap 5 again, so a repeated call leaves it alone; marArea5Home has
    // the matching test.
    if (s->area5Away == 1) return;
    hkFreeCharResource(0);
    marDestroyHeap(5);
    marDestroyHeap(4);
    setArea5(kMarArea5AwayBase, kMarArea5AwaySize);
    marCreateHeap(5);
    s->area5Away = 1;
}

void marArea5Home() {
    MarState* s = st();
    if (!s->area5Away) return;
    marDestroyHeap(5);
    setArea5(kMarArea5Home, kMarArea5Size);
    marCreateHeap(5);
    marCreateHeap(4);
    s->area5Away = 0;
}

s8 marArea5IsAway() { return st()->area5Away; }

// Takes back the layout of marBigHeap4. Heap 4 goes first because it may lie over the range that
// heap 5 needs.
void marRenewHeaps() {
    memDestroyHeap(4);
    marCreateHeap(4);
    marCreateHeap(5);
    marCreateHeap(12);
}

void marBigHeap4() {
    hkFreeCharResource(4);
    hkFreeCharResource(2);
    hkFreeCharResource(3);
    destroyIfExists(5);
    destroyIfExists(4);
    destroyIfExists(12);
    hkFreeCharResource(0);
    u32 base = st()->areas[5].base;
    // These bounds are given directly and not stored in the table, so the next marCreateHeap(4)
    // returns to area 4's own range.
    memCreateHeap(4, base, base + 0x369800);
}

// Answers 0 while heap 10 still has live blocks, and the caller has to ask again; 1 means it is
// split or there was no heap 10.
s32 marSplitHeap10() {
    if (!memHeapExists(10)) return 1;
    if (memGetLiveCount(10) != 0) return 0;
    marDestroyHeap(10);
    marSetArea(10, marGetRawBase(10), 0xBE000);
    marCreateHeap(12);
    hkStadiumSetLoadHeaps(0);
    return 1;
}

s32 marMergeHeap10() {
    marDestroyHeap(5);
    marCreateHeap(5);
    hkFreeCharResource(3);
    marDestroyHeap(12);
    // 0x12C800 is area 10's 0xBE000 plus area 12's 0x6E800, so heap 12 must be gone. Heap 10 must
    // not stand either when its raw base is read.
    marSetArea(10, marGetRawBase(10), 0x12C800);
    marCreateHeap(10);
    hkStadiumSetLoadHeaps(10);
    return 1;
}

void marHeap7Select(s32 keep) { heap7Layout(keep, 0x08C5F800, kHeap7SelectEnd); }

// Covers 0x08D5B000 to 0x08E4D000, 0xF2000 bytes. Unlike the other two layouts it frees no
// character resource and clears no overlay area.
void marHeap7OverAreas5And6() {
    if (memHeapExists(7)) return;
    marPushLimits();
    marSetArea(7, kOvlArea5Base, kHeap7SelectEnd - kOvlArea5Base);
    marCreateHeap(7);
}

// Ends where overlay area 5 begins, so overlays from there up can stay loaded.
void marHeap7Formation(s32 keep) { heap7Layout(keep, 0x08C50800, 0x08D5B000); }

void marReleaseHeap7() {
    // Heap 7 is kept while its limit is not 0, so its user has to close it before this call has
    // any effect.
    if (!memHeapExists(7) || memGetLimit(7) != 0) return;
    // Popping first makes the former heap current again while heap 7 still stands; the table entry
    // then returns to its usual range for the next user.
    marPopLimits();
    marDestroyHeap(7);
    marSetArea(7, kMarArea7Base, kMarArea7Size);
}

// Answers 1 only when a call finds both overlays already in place. A call that asks for a load
// answers 0, so it is repeated until it gives 1; an overlay that is already there is not loaded
// again.
s32 marEnsureLeagueOverlays() {
    bool have17 = ovlGetAreaOverlay(5) == 17;
    bool have19 = ovlGetAreaOverlay(6) == 19;
    if (have17 && have19) return 1;
    if (!have17) {
        ovlClearArea(5);
        ovlLoad(17);
    }
    if (!have19) {
        ovlClearArea(6);
        ovlLoad(19);
    }
    return 0;
}

u32 marWideningMask() { return st()->wideningMask; }

// ---- competition overlay parking

s32 marCompetitionOverlay(s32 gameMode) {
    switch (gameMode) {
    case 13: return 49;
    case 4: return 48;
    case 14:
    case 2:
    case 1: return 47;
    default: return -1;
    }
}

// The game flow and the game work block answer these once they are linked in;
// until then there is no game mode and no flow mode.
s32 flowGetMode(int level) __attribute__((weak));
u8 gwbGameMode() __attribute__((weak));

// A weak function that was not linked in has a null address, which is what the test looks at.
s32 marCurrentGameMode() { return gwbGameMode ? gwbGameMode() : 0; }
s32 marCurrentFlowMode() { return flowGetMode ? flowGetMode(0) : 0; }

void marParkCompetition() { marParkCompetitionFor(marCurrentGameMode(), marCurrentFlowMode() == 5); }

void marUnparkCompetition() { marUnparkCompetitionFor(marCurrentGameMode(), marCurrentFlowMode() == 5); }

// Saves the competition overlay's image, then gives heap 5 a much larger range. If the image
// cannot be saved the layout change still goes ahead, and parked stays 0 so that unparking
// restores nothing.
void marParkCompetitionFor(s32 gameMode, bool matchPreparation) {
    MarState* s = st();
    freeSlotIfLoaded(1);
    s->parked = 0;
    s32 ovl = marCompetitionOverlay(gameMode);
    if (ovl >= 0) {
        u32 size = ovlAreaSize(ovlGetArea(ovl));
        if (heapOver(kMarParkingBuffer, kMarParkingBuffer + size)) {
            // The copy would overwrite a live heap (heap 7 over overlay area 3, say).
            logf("marParkCompetition: a heap lies over the parking buffer; overlay %d not parked", ovl);
        } else if (ovlSaveImage(ovl, mem::ptr<void>(kMarParkingBuffer))) {
            s->parked = 1;
        }
    }
    // Must come after the image is saved, since clearing the areas drops the overlay.
    for (s32 area : {13, 14, 15, 16}) ovlClearArea(area);
    marDestroyHeap(5);
    // Match preparation has a heap 4 to remove and gets the smaller range. Otherwise heap 4 is not
    // touched here, and unparking returns to the large area 5, which makes no heap 4 either.
    if (matchPreparation) {
        marDestroyHeap(4);
        setArea5(kMarParkBase, 0x424800);
    } else {
        hkFreeCharResource(0);
        setArea5(kMarParkBase, 0x556800);
    }
    marCreateHeap(5);
}

// Works out the overlay again from gameMode, so it needs the same mode and the same
// matchPreparation as the parking call.
void marUnparkCompetitionFor(s32 gameMode, bool matchPreparation) {
    MarState* s = st();
    hkFreeCharResource(0);
    marDestroyHeap(5);
    if (matchPreparation) {
        setArea5(kMarArea5Home, kMarArea5Size);
        marCreateHeap(5);
        marCreateHeap(4);
    } else {
        setArea5(kMarArea5Home, kMarArea5LargeSize);
        marCreateHeap(5);
    }
    s32 ovl = marCompetitionOverlay(gameMode);
    // Comes after heap 5 has gone back home, so that the image is not restored while the parked
    // layout still stands.
    if (ovl >= 0 && s->parked) ovlRestoreImage(ovl, mem::ptr<void>(kMarParkingBuffer));
    s->parked = 0;
}

// ---- the heap in the program's zero-initialised data

u32 marBssHeapBase() { return (mem::kBssReserveBase + 4095) & ~4095u; }

void marCreateBssHeap() {
    // Made again over live blocks it would lose them; an existing heap is kept.
    if (memHeapExists(15)) return;
    u32 base = marBssHeapBase();
    u32 size = kMarBssHeapSize & ~4095u;
    // The base is rounded up and the size down to whole 4096-byte pages, so the heap cannot pass
    // the end of the reserve: 0x5800 bytes left would give 0x5000.
    if (base + size > mem::kBssReserveEnd) size = (mem::kBssReserveEnd - base) & ~4095u;
    marSetArea(15, base, size);
    marCreateHeap(15);
}

void marDestroyBssHeap() { destroyIfExists(15); }

// ---- image sets

s32 marMoveImageSet(s32 set, s32 heap) {
    if (!imsIsLoaded(set)) return 0;
    // The new block is taken before the old one is given up, so when there is no room the set
    // keeps its data and the answer is 0.
    void* block = memAlloc(heap, imsGetDataSize(set));
    if (!block) {
        logf("marMoveImageSet: no room for image set %d on heap %d", set, heap);
        return 0;
    }
    void* old = imsGetData(set);
    imsMoveData(set, block);
    // marFree rather than memFree, because the old block's heap may already have been destroyed by
    // a layout change.
    marFree(old);
    return 1;
}

void marReplaceImageSetData(s32 set, void* block) {
    // On this early return the block is not freed and stays with the caller. Otherwise it becomes
    // the set's data, so it must be large enough for it.
    if (!imsIsLoaded(set) || !block) return;
    void* old = imsGetData(set);
    imsMoveData(set, block);
    marFree(old);
}
