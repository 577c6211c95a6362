// Memory areas: the 29 regions heaps are laid over (area n carries heap n),
// the boot layout and the named layouts the game modes switch between.
#pragma once

#include "console/types.h"

using MemAreaId = s32;  // 0..28; -1 and values above 28 are ignored where noted

inline constexpr s32 kMemAreaCount = 29;

struct MemArea {
    u32 base;
    u32 size;  // 0: empty, no heap can be created over it
};
static_assert(sizeof(MemArea) == 8);

// One record of the saved-limits stack, allocated on heap 1.
struct MarSavedLimits {
    u32 limits[kMemAreaCount];  // heaps 1-28; entry 0 unused
    s32 current;
    u32 next;                   // the record below
};
static_assert(sizeof(MarSavedLimits) == 124);

// Fixed places.
inline constexpr u32 kMarReserveBase = 0x09369800;   // first 2 KB boundary plus 2 KB above overlay area 16
inline constexpr u32 kMarArea5Home = 0x09369800;
inline constexpr u32 kMarArea5Size = 0x110000;
inline constexpr u32 kMarArea5LargeSize = 0x29F000;
inline constexpr u32 kMarArea5EditSize = 0x26D000;
inline constexpr u32 kMarArea5AwayBase = 0x09382000;
inline constexpr u32 kMarArea5AwaySize = 0x26D000;
inline constexpr u32 kMarParkBase = 0x090B1800;
inline constexpr u32 kMarParkingBuffer = 0x08BEB000;
inline constexpr u32 kMarArea7Base = 0x08BEB000;
inline constexpr u32 kMarArea7Size = 0x170000;
inline constexpr u32 kMarBssHeapSize = 0x3E000;

// Table and heaps.
void marInit();                               // boot layout and boot heaps; heap 1 current
void marLoadTable(const u32* pairs);          // 29 {start, end} pairs
void marSetArea(MemAreaId area, u32 base, u32 size);
u32 marGetSize(MemAreaId area);
u32 marGetBase(MemAreaId area);
u32 marGetRawBase(MemAreaId area);            // base of an area without a heap, else 0
u8 marIsCreated(MemAreaId area);              // the created flag
void marCreateHeap(MemAreaId area);           // closed (limit 0)
void marCreateHeapOpen(MemAreaId area);
void marDestroyHeap(MemAreaId area);
void marResetHeap(MemAreaId area);            // only an existing heap without live blocks
void marRecreateHeap(MemAreaId area);
void marSelectHeap(s32 heap);
void marFree(void* p);

void marPushLimits();
void marPopLimits();
s32 marSavedLimitsDepth();

// Named layouts.
void marWidenArea5();
void marRestoreArea5();
void marWidenArea10();
void marRestoreArea10();
void marResetArea5();
void marArea5Large();
void marRestoreArea9();
void marWidenArea9();
void marHeap16To12();
void marHeap12To16();
void marCloseArea19();
// The edit mode's layout: slot 0 freed, heaps 5 and 4 gone, heap 5 over a
// widened area 5; once until undone. The end puts the default heaps back.
void marEditLayoutBegin();
void marEditLayoutEnd();
int marEditLayoutActive();
void marOpenHeap19();
inline void marEditHeap19Create() { marOpenHeap19(); }
inline void marEditHeap19Destroy() { marCloseArea19(); }
void marDestroyHeap17();
void marCreateHeap17();
void marDestroyHeap11();
void marCloseHeap11();
void marOpenHeap11();
void marCreateHeap11(s32 reserve);
void marReleaseLargeHeaps();
void marEnterLargeLayout();
void marArea5Away();
void marArea5Home();
s8 marArea5IsAway();                          // the relocation flag
void marRenewHeaps();
void marBigHeap4();
s32 marSplitHeap10();
s32 marMergeHeap10();
void marHeap7Select(s32 keep);
void marHeap7Formation(s32 keep);
// Heap 7 over overlay areas 5 and 6, which the caller has cleared, so that
// overlay area 3 keeps its image; undone by marReleaseHeap7.
void marHeap7OverAreas5And6();
void marReleaseHeap7();
s32 marEnsureLeagueOverlays();
u32 marWideningMask();

// Competition overlay parking.
s32 marCompetitionOverlay(s32 gameMode);      // 49, 48, 47 or -1
void marParkCompetition();
void marUnparkCompetition();
// The same with the game mode and "flow mode is match preparation" given.
void marParkCompetitionFor(s32 gameMode, bool matchPreparation);
void marUnparkCompetitionFor(s32 gameMode, bool matchPreparation);

// What the parking asks of the game flow: the game mode byte and the top
// level's flow mode (0 while those modules are not linked in).
s32 marCurrentGameMode();
s32 marCurrentFlowMode();

void marCreateBssHeap();
void marDestroyBssHeap();
u32 marBssHeapBase();

s32 marMoveImageSet(s32 set, s32 heap);
void marReplaceImageSetData(s32 set, void* block);

// What the layouts need of the characters' resource slots, the set-up screens
// and the stadium; unset entries answer 0 and free nothing.
struct MarHooks {
    void (*freeCharResource)(int slot);
    int (*charResourceLoaded)(int slot);
    int (*charResourceInUse)(int slot);
    int (*setupLargeLayout)();
    u32 (*stadiumLargeLayout)();
    void (*stadiumSetLoadHeaps)(int heap);
};
void marSetHooks(const MarHooks& hooks);
