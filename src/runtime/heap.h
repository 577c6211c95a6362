// The program's 29 heaps: each one lies over a fixed region of console memory,
// keeps its header at the region's base and runs a boundary-tagged allocator in
// the rest. One heap semaphore serialises every allocator call.
#pragma once

#include "console/types.h"

#include <cstddef>

using HeapId = s32;  // 0..28; an empty slot or a number outside selects the current heap

inline constexpr s32 kHeapSlots = 29;

// Allocator parameters.
inline constexpr u32 kHeapAlign = 16;
inline constexpr u32 kHeapMinChunk = 16;
inline constexpr u32 kHeapMaxFast = 80;        // largest chunk served by the fast bins
inline constexpr u32 kHeapFastBins = 11;
inline constexpr u32 kHeapBins = 96;
inline constexpr u32 kHeapBinMapWords = kHeapBins / 32;
inline constexpr u32 kHeapPage = 4096;
// Requests from here on fail at once: no heap is that large, and chunk sizes
// near the top of the 32-bit range would wrap in the chunk arithmetic.
inline constexpr u32 kHeapTooLarge = 0x80000000;
inline constexpr u32 kHeapConsolidateAt = 0x20000;

// Allocator state, all 32-bit words so that it stays inside the heap's region.
struct HeapState {
    u32 maxFast;                    // fast-bin limit; bit 0: fast chunks exist, bit 1: any chunk freed
    u32 fastBins[kHeapFastBins];    // chunk addresses
    u32 top;
    u32 lastRemainder;
    u32 bins[kHeapBins * 2];        // fd/bk pairs of the bin headers
    u32 binMap[kHeapBinMapWords];
    u32 trimThreshold;
    u32 topPad;
    u32 mmapThreshold;
    u32 nMmaps;
    u32 nMmapsMax;
    u32 maxNMmaps;
    u32 pageSize;
    u32 contiguous;
    u32 mmappedMem;
    u32 claimedMem;
    u32 maxClaimedMem;
    u32 maxMmappedMem;
    u32 maxTotalMem;
    u32 generation;                 // tells blocks of this heap from those of earlier heaps here
};

struct HeapHeader {
    u32 start;   // first byte behind the header
    u32 end;     // end of the region (exclusive)
    u32 taken;   // region-taken mark: 0 until claimed, then end
    u32 limit;   // admission limit for fall-back allocations
    s32 live;    // live block count
    HeapState state;
};
static_assert(offsetof(HeapHeader, start) == 0);
static_assert(offsetof(HeapHeader, end) == 4);
static_assert(offsetof(HeapHeader, taken) == 8);
static_assert(offsetof(HeapHeader, limit) == 12);
static_assert(offsetof(HeapHeader, live) == 16);
static_assert(sizeof(HeapHeader) <= 0x600);

void memInit();
void memShutdown();

void memCreateHeap(HeapId heap, u32 base, u32 end);
void memDestroyHeap(HeapId heap);
s32 memHeapExists(HeapId heap);
HeapId memHeapOfPointer(const void* p);  // -1 when no heap holds it
HeapId memGetCurrentHeap();
void memSetCurrentHeap(HeapId heap);
u32 memGetLimit(HeapId heap);
void memSetLimit(HeapId heap, u32 bytes);
void memResetLimit(HeapId heap);
s32 memGetLiveCount(HeapId heap);

// Makes a heap current for a scope, then puts back the current heap and both
// heaps' admission limits: making a heap current opens it, and a heap left
// open takes other code's fall-back allocations, which a later layout change
// destroys under them.
class MemHeapScope {
public:
    explicit MemHeapScope(HeapId heap)
        : was_(memGetCurrentHeap()), heap_(heap), wasLimit_(memGetLimit(was_)), heapLimit_(memGetLimit(heap)) {
        memSetCurrentHeap(heap);
    }
    ~MemHeapScope() {
        memSetCurrentHeap(was_);
        memSetLimit(heap_, heapLimit_);
        memSetLimit(was_, wasLimit_);
    }
    MemHeapScope(const MemHeapScope&) = delete;
    MemHeapScope& operator=(const MemHeapScope&) = delete;

private:
    HeapId was_, heap_;
    u32 wasLimit_, heapLimit_;
};

void* memAlloc(HeapId heap, u32 size);
void* memCalloc(HeapId heap, u32 count, u32 size);
void* memAllocAligned(HeapId heap, u32 alignment, u32 size);
void* memAllocAny(u32 size);
void* memCallocAny(u32 count, u32 size);
void* memAllocAlignedAny(u32 alignment, u32 size);
// 0 when freed or null; -1 when no heap holds the block or it is not a live block.
s32 memFree(void* p);

// The object allocator of the program's own records (heap 1).
void* memNew(u32 size);
void* memNewArray(u32 size);
void memDelete(void* p);
void memDeleteArray(void* p);

// Host-side inspection, for the layouts' checks, tests and diagnostics.
HeapHeader* memHeapHeader(HeapId heap);   // null for an empty slot
u32 memUsableSize(const void* p);         // usable bytes of a live block, 0 otherwise
u32 memHeapFreeBytes(HeapId heap);        // free chunks and top together
// Free chunks and top: bytes, the largest chunk and how many there are. Chunk
// sizes include their 4-byte size word; fast-bin chunks count as they lie,
// not merged.
struct HeapFreeSummary {
    u32 bytes;
    u32 largest;
    u32 blocks;
};
HeapFreeSummary memHeapFreeSummary(HeapId heap);
bool memHeapCheck(HeapId heap);           // walks every chunk; false on any inconsistency
