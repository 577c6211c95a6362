/*
 * Tests a set of numbered heaps, each laid over an address range of the emulated console memory
 * with its header at the start. Most cases create heaps at fixed addresses, allocate and free, and
 * then compare addresses, live counts, free bytes and LED bits with values derived from the chunk
 * layout. Exact addresses can be expected because a fresh heap hands out blocks in a fixed order.
 * memHeapCheck runs after the riskier steps to confirm that the heap's own records still agree.
 * The later cases cover the choice of heap through limits and the current heap, then two host
 * threads at once, and last a long random run against a model.
 */
#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "runtime/debug_led.h"
#include "runtime/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr u32 kBase = 0x09000000;  // scratch regions for the tests

// Every test starts with reset memory, no heaps, LED 0 and an empty log capture. TearDown takes
// the layers down in the reverse order, heaps before the kernel.
class HeapTest : public ::testing::Test {
protected:
    void SetUp() override {
        mem::init();
        mem::reset();
        kernel::boot();
        memInit();
        dbgSetLed(0);
        logCapture(true);
        logClearCaptured();
    }
    void TearDown() override {
        logCapture(false);
        memShutdown();
        kernel::halt();
    }
    static u32 addr(const void* p) { return mem::addrOf(p); }
};

// Chunk size for a request of n bytes: 4 bytes of overhead, rounded up to a multiple of 16. 12
// gives 31, cut to 16; 13 gives 32. Even n = 0 yields 16. The sum wraps for n near 2^32, so use it
// for ordinary sizes only.
u32 chunkOf(u32 n) { return (n + 19) & ~15u; }

bool fastBinsEmpty(HeapId heap) {
    const HeapHeader* h = memHeapHeader(heap);
    for (u32 b : h->state.fastBins)
        if (b) return false;
    return true;
}

TEST_F(HeapTest, HeaderAndFirstBlockPlacement) {
    // Heap 4 below relies on this bound: its header must fit in the 0x600 bytes before the page
    // boundary, or the first block would move up a whole page.
    EXPECT_LE(sizeof(HeapHeader), 0x600u);
    memCreateHeap(3, kBase, kBase + 0x10000);
    const HeapHeader* h = memHeapHeader(3);
    ASSERT_EQ(addr(h), kBase);
    EXPECT_EQ(h->start, kBase + sizeof(HeapHeader));
    EXPECT_EQ(h->end, kBase + 0x10000);
    EXPECT_EQ(h->taken, 0u);
    EXPECT_EQ(h->limit, h->end - h->start - 16);
    void* p = memAlloc(3, 32);
    // The first allocation claims the whole region at once; until then taken stays 0.
    EXPECT_EQ(h->taken, h->end);
    // Behind the first page boundary after the header.
    EXPECT_EQ(addr(p), kBase + 0x1000 + 16);

    // A base 0x600 below a boundary loses nothing but the header.
    memCreateHeap(4, kBase + 0x20000 - 0x600, kBase + 0x30000);
    EXPECT_EQ(addr(memAlloc(4, 1)), kBase + 0x20000 + 16);
}

TEST_F(HeapTest, RequestSizesBecomeChunks) {
    memCreateHeap(2, kBase, kBase + 0x40000);
    struct { u32 n, chunk; } cases[] = {{0, 16}, {1, 16}, {12, 16}, {13, 32}, {76, 80}, {77, 96}, {244, 256}, {1000, 1008}, {4096, 4112}};
    for (auto c : cases) {
        EXPECT_EQ(chunkOf(c.n), c.chunk);
        u8* a = static_cast<u8*>(memAlloc(2, c.n));
        u8* b = static_cast<u8*>(memAlloc(2, c.n));
        ASSERT_TRUE(a && b);
        // Nothing is freed in this loop, so b comes straight after a and their distance is the
        // chunk size.
        EXPECT_EQ(b - a, static_cast<std::ptrdiff_t>(c.chunk)) << c.n;
        EXPECT_EQ(addr(a) % 16, 0u);
        EXPECT_EQ(memUsableSize(a), c.chunk - 4);
    }
    EXPECT_TRUE(memHeapCheck(2));
}

TEST_F(HeapTest, ZeroSizeGivesDistinctBlocks) {
    memCreateHeap(2, kBase, kBase + 0x10000);
    // A request for nothing still takes a 16-byte chunk, which keeps the pointers distinct and
    // makes both count as live.
    void* a = memAlloc(2, 0);
    void* b = memAlloc(2, 0);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(addr(a) % 16, 0u);
    EXPECT_EQ(addr(b) % 16, 0u);
    EXPECT_EQ(memGetLiveCount(2), 2);
}

TEST_F(HeapTest, FailuresReturnNullAndSetLedBits) {
    memCreateHeap(2, kBase, kBase + 0x10000);
    // Bit 1 marks a failed allocation, bit 2 adds the zeroed form and bit 4 the aligned one, hence
    // 3 and 5. The huge sizes probe wrap-around: 0xFFFFFFFF + 19 wraps to 0x12, which would round
    // to a 16-byte chunk. Likewise 0x80000000 * 2 wraps to 0 and would pass as an empty request.
    // Alignment 0x80000001 has no higher power of two within 32 bits.
    struct Case {
        const char* what;
        void* (*run)();
        u32 led;
    } cases[] = {
        {"too large", [] { return memAlloc(2, 0xFFFFFFE0); }, 1},
        {"largest", [] { return memAlloc(2, 0xFFFFFFFF); }, 1},
        {"just under the limit", [] { return memAlloc(2, 0xFFFFFFDE); }, 1},
        {"rounds past the top", [] { return memAlloc(2, 0xFFFFFF00); }, 1},
        {"aligned just under the limit", [] { return memAllocAligned(2, 64, 0xFFFFFFD0); }, 5},
        {"beyond region", [] { return memAlloc(2, 0x10000); }, 1},
        {"calloc overflow", [] { return memCalloc(2, 0x10000, 0x10001); }, 3},
        {"calloc any overflow", [] { return memCallocAny(0x80000000u, 2); }, 3},
        {"calloc too large", [] { return memCalloc(2, 0x1000, 0x1000); }, 3},
        {"aligned too large", [] { return memAllocAligned(2, 64, 0x20000); }, 5},
        {"aligned huge alignment", [] { return memAllocAligned(2, 0x80000001u, 16); }, 5},
    };
    for (const Case& c : cases) {
        // 0x80 is a bit no allocation failure uses, so finding it afterwards proves that the
        // failure bits are added to the LED value and do not replace it.
        dbgSetLed(0x80);
        EXPECT_EQ(c.run(), nullptr) << c.what;
        EXPECT_EQ(dbgGetLed(), 0x80 | c.led) << c.what;
    }
    EXPECT_EQ(memGetLiveCount(2), 0);
    EXPECT_TRUE(memHeapCheck(2));
}

TEST_F(HeapTest, ExhaustionLeavesNeighboursIntact) {
    memCreateHeap(2, kBase, kBase + 0x8000);
    // Heap 3 begins exactly where heap 2 ends, so a block of heap 2 running past its end would
    // damage heap 3.
    memCreateHeap(3, kBase + 0x8000, kBase + 0x10000);
    u8* guard = static_cast<u8*>(memAlloc(3, 256));
    std::memset(guard, 0x5A, 256);
    std::vector<u8*> blocks;
    for (u32 i = 0;; ++i) {
        // Sizes run from 24 to 723 in a scattered order, so the end of the region is reached with
        // an uneven rest.
        u32 n = 24 + (i * 37) % 700;
        auto* p = static_cast<u8*>(memAlloc(2, n));
        if (!p) break;
        std::memset(p, static_cast<int>(i & 0xFF), n);
        blocks.push_back(p);
    }
    EXPECT_EQ(dbgGetLed() & 1, 1u);
    EXPECT_GT(blocks.size(), 20u);
    for (u32 i = 0; i < 256; ++i) ASSERT_EQ(guard[i], 0x5A);
    for (u8* p : blocks) EXPECT_LE(addr(p) + memUsableSize(p), kBase + 0x8000);
    EXPECT_TRUE(memHeapCheck(2));
    EXPECT_TRUE(memHeapCheck(3));
    for (u8* p : blocks) memFree(p);
    EXPECT_EQ(memGetLiveCount(2), 0);
    // Everything coalesces back into one piece.
    u32 freeBefore = memHeapFreeBytes(2);
    // The 32 bytes held back cover the chunk overhead and rounding. A request this large succeeds
    // only if the free bytes lie in one piece.
    void* big = memAlloc(2, freeBefore - 32);
    EXPECT_NE(big, nullptr);
    EXPECT_TRUE(memHeapCheck(2));
}

TEST_F(HeapTest, CallocClearsReusedAndFreshMemory) {
    // The region holds garbage before the heap exists.
    std::memset(mem::ptr<void>(kBase), 0xEE, 0x10000);
    memCreateHeap(2, kBase, kBase + 0x10000);
    for (u32 n : {1u, 12u, 36u, 37u, 200u, 3000u}) {
        auto* p = static_cast<u8*>(memCalloc(2, 1, n));
        ASSERT_NE(p, nullptr);
        // The whole usable size must be zero, not just the bytes asked for: a request of 1 byte
        // has 12 usable ones.
        for (u32 i = 0; i < memUsableSize(p); ++i) ASSERT_EQ(p[i], 0) << n;
        // Dirties the block before it goes back, so a following calloc that reuses it has to clear
        // it again.
        std::memset(p, 0xFF, memUsableSize(p));
        memFree(p);
        p = static_cast<u8*>(memCalloc(2, n, 1));
        for (u32 i = 0; i < n; ++i) ASSERT_EQ(p[i], 0) << n;
    }
    auto* q = static_cast<u32*>(memCalloc(2, 10, 4));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(q[i], 0u);
}

TEST_F(HeapTest, AlignedAllocation) {
    memCreateHeap(2, kBase, kBase + 0x80000);
    // An alignment is raised to at least 16 and then to the next power of two: 17 becomes 32, 100
    // becomes 128.
    struct { u32 asked, effective; } cases[] = {{0, 16}, {1, 16}, {8, 16}, {16, 16}, {17, 32}, {24, 32}, {32, 32}, {33, 64}, {64, 64}, {100, 128}, {4096, 4096}, {5000, 8192}, {0x10000, 0x10000}};
    // Read before the first allocation claims the region, yet it must equal the count after every
    // block is freed. An untouched heap therefore already reports what it will have once claimed.
    u32 freeStart = memHeapFreeBytes(2);
    std::vector<void*> blocks;
    for (auto c : cases) {
        for (u32 size : {1u, 40u, 300u}) {
            auto* p = static_cast<u8*>(memAllocAligned(2, c.asked, size));
            ASSERT_NE(p, nullptr) << c.asked;
            EXPECT_EQ(addr(p) % c.effective, 0u) << c.asked;
            EXPECT_GE(memUsableSize(p), size);
            std::memset(p, 0xA5, size);
            blocks.push_back(p);
        }
        ASSERT_TRUE(memHeapCheck(2)) << c.asked;
    }
    EXPECT_EQ(memGetLiveCount(2), static_cast<s32>(blocks.size()));
    for (void* p : blocks) EXPECT_EQ(memFree(p), 0);
    EXPECT_TRUE(memHeapCheck(2));
    EXPECT_EQ(memHeapFreeBytes(2), freeStart);
    void* all = memAlloc(2, memHeapFreeBytes(2) - 32);
    EXPECT_NE(all, nullptr);
}

// 64-byte blocks at 64-byte alignment leave a 48-byte lead in front of each:
// the heap counts many free bytes, yet no free block holds a 2 KB buffer at
// that alignment until neighbouring blocks go.
TEST_F(HeapTest, AlignmentLeadsAreFreeButTooSmall) {
    memCreateHeap(2, kBase, kBase + 0x8000);
    std::vector<void*> blocks;
    while (void* p = memAllocAligned(2, 64, 64)) blocks.push_back(p);
    ASSERT_GT(blocks.size(), 100u);
    // A 64-byte request makes an 80-byte chunk, and the next payload on a 64-byte boundary lies
    // 128 bytes on, which leaves the 48-byte lead.
    for (size_t i = 1; i < blocks.size(); ++i) ASSERT_EQ(addr(blocks[i]) - addr(blocks[i - 1]), 128u) << i;
    EXPECT_TRUE(memHeapCheck(2));  // every lead is merged as far as it can be
    const HeapFreeSummary full = memHeapFreeSummary(2);
    EXPECT_EQ(full.bytes, memHeapFreeBytes(2));
    EXPECT_GE(full.bytes, 48u * (blocks.size() - 1));
    // An aligned request needs room for its size, the alignment and some overhead, here 2048 + 64
    // + 16 + 16 = 2144 bytes. The heap has more than that in total, but no single piece is that
    // large, so the request below fails.
    EXPECT_GT(full.bytes, 2048u + 64 + 16 + 16);
    EXPECT_LT(full.largest, 2048u + 64 + 16 + 16);
    EXPECT_GE(full.blocks, blocks.size() - 1);
    EXPECT_EQ(memAllocAligned(2, 64, 2048), nullptr);

    // Freed blocks wait unmerged in the fast bins until a large request joins them.
    for (size_t i = 10; i < 28; ++i) memFree(blocks[i]);
    EXPECT_GT(memHeapFreeSummary(2).blocks, full.blocks);
    void* buffer = memAllocAligned(2, 64, 2048);
    ASSERT_NE(buffer, nullptr);
    // The buffer must lie in the gap between the live blocks 9 and 28, which proves that it came
    // from the joined blocks.
    EXPECT_GT(addr(buffer), addr(blocks[9]));
    EXPECT_LT(addr(buffer), addr(blocks[28]));
    EXPECT_TRUE(memHeapCheck(2));
}

TEST_F(HeapTest, FreeSummaryOfFreshAndMissingHeaps) {
    memCreateHeap(2, kBase, kBase + 0x8000);
    const HeapFreeSummary fresh = memHeapFreeSummary(2);
    EXPECT_EQ(fresh.bytes, memHeapFreeBytes(2));
    EXPECT_EQ(fresh.largest, fresh.bytes);
    EXPECT_EQ(fresh.blocks, 1u);
    void* all = memAlloc(2, fresh.largest - 32);
    EXPECT_NE(all, nullptr);
    // A slot without a heap gives an all-zero summary, not an error.
    const HeapFreeSummary none = memHeapFreeSummary(9);
    EXPECT_EQ(none.bytes + none.largest + none.blocks, 0u);
}

TEST_F(HeapTest, FreeCoalescesNeighbours) {
    memCreateHeap(2, kBase, kBase + 0x20000);
    // Claims the region and stays live through the loop, so freeAll is a fixed baseline for each
    // round.
    void* first = memAlloc(2, 1);
    u32 freeAll = memHeapFreeBytes(2);
    struct { int order[3]; } orders[] = {{{0, 1, 2}}, {{2, 1, 0}}, {{0, 2, 1}}, {{1, 0, 2}}};
    for (auto o : orders) {
        void* b[3] = {memAlloc(2, 300), memAlloc(2, 500), memAlloc(2, 700)};
        // Keeps the third block away from the free space at the top, which it would otherwise
        // merge with.
        void* guard = memAlloc(2, 100);
        for (int i : o.order) memFree(b[i]);
        ASSERT_TRUE(memHeapCheck(2));
        // The three neighbours became one free chunk: a block of their joint size fits in place.
        void* joined = memAlloc(2, chunkOf(300) + chunkOf(500) + chunkOf(700) - 4);
        EXPECT_EQ(joined, b[0]);
        memFree(joined);
        memFree(guard);
        EXPECT_EQ(memHeapFreeBytes(2), freeAll);
    }
    memFree(first);
    EXPECT_EQ(memGetLiveCount(2), 0);
    EXPECT_TRUE(memHeapCheck(2));
}

TEST_F(HeapTest, BestFitAmongFreeChunks) {
    memCreateHeap(2, kBase, kBase + 0x40000);
    // Free chunks of several sizes, kept apart by live guards.
    const u32 sizes[] = {1024, 3000, 1536, 2048, 600, 1540};
    void* blocks[6];
    for (int i = 0; i < 6; ++i) {
        blocks[i] = memAlloc(2, sizes[i]);
        // These small blocks stay live to the end, so no freed chunk can merge with its neighbour
        // or the top.
        memAlloc(2, 16);
    }
    for (void* b : blocks) memFree(b);
    // The order matters, as each request uses up a chunk. Requests of 1536 and 1540 both round to
    // chunks of 1552 bytes, so 1500 meets a tie that the earlier free wins, and 1537, which needs
    // all 1552, gets the other one. What is left after each split is too small for the later
    // requests.
    struct { u32 asked; int from; } cases[] = {
        {1500, 2},  // 1536 is the smallest that fits, ahead of 1540 and 2048
        {1537, 5},
        {1000, 0},
        {2040, 3},
        {500, 4},
        {2900, 1},
    };
    for (auto c : cases) EXPECT_EQ(memAlloc(2, c.asked), blocks[c.from]) << c.asked;
    EXPECT_TRUE(memHeapCheck(2));
}

// One large bin (chunks of 1024-1279 bytes) filled in a shuffled order, with
// repeated sizes: the bin stays sorted, so each request gets the smallest chunk
// that fits and, among chunks of that size, the one freed first.
TEST_F(HeapTest, LargeBinOrderAmongManyChunks) {
    std::mt19937 rng(99);
    for (int round = 0; round < 20; ++round) {
        memCreateHeap(2, kBase, kBase + 0x100000);
        struct Chunk {
            u32 size;
            void* block;
            int freedAt;
        };
        std::vector<Chunk> chunks;
        u32 n = 4 + rng() % 20;
        for (u32 i = 0; i < n; ++i) {
            u32 size = 1024 + 16 * (rng() % 16);
            // Asking for size - 4 gives a chunk of exactly size bytes, so the model can reason in
            // chunk sizes.
            chunks.push_back({size, memAlloc(2, size - 4), -1});
            memAlloc(2, 16);  // keeps neighbours apart
        }
        std::vector<u32> order(n);
        for (u32 i = 0; i < n; ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);
        for (u32 i = 0; i < n; ++i) {
            chunks[order[i]].freedAt = static_cast<int>(i);
            memFree(chunks[order[i]].block);
        }
        memAlloc(2, 8000);  // from the top; sorts every freed chunk into the bin
        // Best fit among the chunks still free: smallest size, then freed first.
        auto pick = [&](u32 nb) -> Chunk* {
            Chunk* best = nullptr;
            for (Chunk& c : chunks)
                if (c.freedAt >= 0 && c.size >= nb &&
                    (!best || c.size < best->size || (c.size == best->size && c.freedAt < best->freedAt)))
                    best = &c;
            return best;
        };
        // One request between sizes (split, remainder to a small bin), then exact ones.
        u32 between = chunks[rng() % n].size - 16 * (1 + rng() % 3);
        std::vector<u32> asks{between};
        for (u32 i : order) asks.push_back(chunks[i].size);
        // The shuffle starts at the second entry, so the splitting request always runs first,
        // while every chunk is still in the bin.
        std::shuffle(asks.begin() + 1, asks.end(), rng);
        for (u32 nb : asks) {
            Chunk* want = pick(nb);
            // There are n + 1 requests for n chunks, so at least one finds nothing. It is skipped
            // because the heap would serve it from other free space, which the model does not
            // track.
            if (!want) continue;  // the split took the only chunk of this size
            ASSERT_EQ(memAlloc(2, nb - 4), want->block) << "round " << round << ", chunk of " << nb;
            want->freedAt = -1;
        }
        ASSERT_TRUE(memHeapCheck(2));
        memDestroyHeap(2);
    }
}

TEST_F(HeapTest, LargeFreeConsolidatesFastChunks) {
    memCreateHeap(2, kBase, kBase + 0x100000);
    // Freeing a big enough block also merges the fast chunks. The two sizes stand on either side
    // of that threshold: 200 KB is above it and 100 KB below.
    struct { u32 size; bool consolidates; } cases[] = {{200 * 1024, true}, {100 * 1024, false}};
    for (auto c : cases) {
        void* big = memAlloc(2, c.size);
        void* guard = memAlloc(2, 16);  // keeps the big block away from the top
        void* small[4];
        for (void*& s : small) s = memAlloc(2, 40);
        // 40 bytes make a 48-byte chunk, small enough for the fast bins, where it waits unmerged.
        for (void* s : small) memFree(s);
        ASSERT_FALSE(fastBinsEmpty(2));
        memFree(big);
        EXPECT_EQ(fastBinsEmpty(2), c.consolidates) << c.size;
        EXPECT_TRUE(memHeapCheck(2));
        memFree(guard);
        memAlloc(2, 0x60000);  // a large request consolidates whatever is left
        EXPECT_TRUE(fastBinsEmpty(2));
        // A new heap for each size, so chunks and bins left by one case cannot affect the next.
        memDestroyHeap(2);
        memCreateHeap(2, kBase, kBase + 0x100000);
    }
}

TEST_F(HeapTest, BadFreesAreIgnored) {
    memCreateHeap(2, kBase, kBase + 0x20000);
    memCreateHeap(3, kBase + 0x20000, kBase + 0x40000);
    auto* big = static_cast<u8*>(memAlloc(2, 600));
    void* fast = memAlloc(2, 40);
    // Stays live throughout: two bad pointers aim into it, and it is the one block counted at the
    // end.
    void* keep = memAlloc(2, 40);
    std::memset(big, 0x11, 600);
    ASSERT_EQ(memFree(big), 0);
    ASSERT_EQ(memFree(fast), 0);
    s32 stackVar = 0;
    // Heap 3 has never allocated, so the "unclaimed heap" address is where its first block would
    // be: base + 0x1000 + 16. "no heap" lies beyond both regions, and the last pointer is not in
    // console memory at all. Each must be refused with -1 and a log line, without changing a heap.
    struct { const char* what; void* p; } cases[] = {
        {"twice", big},
        {"twice fast", fast},
        {"interior", static_cast<u8*>(keep) + 16},
        {"misaligned", static_cast<u8*>(keep) + 4},
        {"header", mem::ptr<void>(kBase + 16)},
        {"unclaimed heap", mem::ptr<void>(kBase + 0x21010)},
        {"no heap", mem::ptr<void>(0x09800000)},
        {"host memory", &stackVar},
    };
    for (auto c : cases) {
        // Cleared each time, so the message found below must come from this very free.
        logClearCaptured();
        EXPECT_EQ(memFree(c.p), -1) << c.what;
        EXPECT_TRUE(logContains("memFree")) << c.what;
        ASSERT_TRUE(memHeapCheck(2)) << c.what;
    }
    EXPECT_EQ(memGetLiveCount(2), 1);
    // The free lists still hand out distinct blocks.
    void* a = memAlloc(2, 40);
    void* b = memAlloc(2, 40);
    EXPECT_NE(a, b);
    // Freeing null is a valid call that does nothing and returns 0, unlike the refused pointers
    // above.
    EXPECT_EQ(memFree(nullptr), 0);
}

TEST_F(HeapTest, BlocksOfADestroyedHeapAreNotFreed) {
    memCreateHeap(2, kBase, kBase + 0x20000);
    memAlloc(2, 200);
    void* old = memAlloc(2, 100);
    memDestroyHeap(2);
    // Over other memory the block lies in no heap.
    memCreateHeap(2, kBase + 0x40000, kBase + 0x60000);
    EXPECT_EQ(memHeapOfPointer(old), -1);
    EXPECT_EQ(memFree(old), -1);
    // Over the same memory it is not a block of the new heap.
    memDestroyHeap(2);
    memCreateHeap(2, kBase, kBase + 0x20000);
    void* fresh = memAlloc(2, 500);  // covers the old block's place
    // Wipes what the first heap left there. The old block began 208 bytes after the first one,
    // well inside these 500, so its address is now the interior of a live block.
    std::memset(fresh, 0, 500);
    EXPECT_EQ(memFree(old), -1);
    EXPECT_EQ(memGetLiveCount(2), 1);
    EXPECT_TRUE(memHeapCheck(2));
    EXPECT_EQ(memFree(fresh), 0);
}

TEST_F(HeapTest, HeapOfPointer) {
    memCreateHeap(5, kBase, kBase + 0x10000);
    memCreateHeap(7, kBase + 0x10000, kBase + 0x20000);
    const HeapHeader* h5 = memHeapHeader(5);
    // The header is not part of a heap, so kBase itself belongs to none. kBase + 0x10000 is both
    // the end of heap 5 and the base of heap 7, and the lower slot answers.
    struct { u32 a; HeapId heap; } cases[] = {
        {kBase, -1}, {h5->start, 5}, {kBase + 0x8000, 5}, {kBase + 0x10000, 5},  // end inclusive, slot order
        {kBase + 0x10000 + sizeof(HeapHeader), 7}, {kBase + 0x20000, 7}, {kBase + 0x20001, -1}};
    for (auto c : cases) EXPECT_EQ(memHeapOfPointer(mem::ptr<void>(c.a)), c.heap) << std::hex << c.a;
    EXPECT_EQ(memHeapOfPointer(nullptr), -1);
}

TEST_F(HeapTest, TableQueriesAndLimits) {
    EXPECT_EQ(memHeapExists(4), 0);
    EXPECT_EQ(memGetLimit(4), 0u);
    EXPECT_EQ(memGetLiveCount(4), 0);
    memSetLimit(4, 100);  // empty slot: nothing
    memCreateHeap(4, kBase, kBase + 0x10000);
    EXPECT_EQ(memHeapExists(4), 1);
    u32 full = 0x10000 - sizeof(HeapHeader) - 16;
    EXPECT_EQ(memGetLimit(4), full);
    memSetLimit(4, 100);
    EXPECT_EQ(memGetLimit(4), 100u);
    // A limit above the heap's capacity is cut down to it, so a huge value simply means fully
    // open.
    memSetLimit(4, 0x7FFFFFFF);
    EXPECT_EQ(memGetLimit(4), full);
    memSetLimit(4, 0);
    memResetLimit(4);
    EXPECT_EQ(memGetLimit(4), full);
    for (HeapId bad : {-1, 29, 1000}) {
        EXPECT_EQ(memHeapExists(bad), 0);
        memCreateHeap(bad, kBase + 0x20000, kBase + 0x30000);
        EXPECT_EQ(memHeapExists(bad), 0);
    }

    // Current heap: an empty slot changes nothing; a valid one is opened.
    EXPECT_EQ(memGetCurrentHeap(), 0);
    // Closed on purpose: making heap 4 current below must raise its limit from 0 back to full.
    memSetLimit(4, 0);
    memSetCurrentHeap(9);
    EXPECT_EQ(memGetCurrentHeap(), 0);
    memSetCurrentHeap(4);
    EXPECT_EQ(memGetCurrentHeap(), 4);
    EXPECT_EQ(memGetLimit(4), full);
    // A number without a heap allocates on the current heap.
    EXPECT_EQ(memHeapOfPointer(memAlloc(9, 10)), 4);
    EXPECT_EQ(memHeapOfPointer(memAlloc(-1, 10)), 4);
    EXPECT_EQ(memHeapOfPointer(memCalloc(99, 2, 10)), 4);
    EXPECT_EQ(memHeapOfPointer(memAllocAligned(40, 64, 10)), 4);
    EXPECT_EQ(memGetLiveCount(4), 4);
    // Without any heap there is nothing to allocate from.
    memDestroyHeap(4);
    dbgSetLed(0);
    EXPECT_EQ(memAlloc(4, 10), nullptr);
    EXPECT_EQ(dbgGetLed(), 1u);
}

TEST_F(HeapTest, FallBackOrder) {
    for (HeapId h : {1, 2, 3}) memCreateHeap(h, kBase + u32(h) * 0x10000, kBase + u32(h) * 0x10000 + 0x8000);
    memSetCurrentHeap(2);
    // 1 first, then 3, the current heap 2 last.
    std::vector<HeapId> seen;
    // A request of 1000 takes a 1008-byte chunk, so a heap with about 0x7000 usable bytes holds
    // some 28 of them. 200 rounds are more than enough to exhaust all three heaps.
    for (int i = 0; i < 200; ++i) {
        void* p = memAllocAny(1000);
        if (!p) break;
        HeapId h = memHeapOfPointer(p);
        // Records a heap only when it changes, so going back to an earlier heap would add an entry
        // and fail the comparison.
        if (seen.empty() || seen.back() != h) seen.push_back(h);
    }
    EXPECT_EQ(seen, (std::vector<HeapId>{1, 3, 2}));
    // The zeroed and aligned forms follow the same order.
    memDestroyHeap(1);
    memCreateHeap(1, kBase + 0x10000, kBase + 0x18000);
    EXPECT_EQ(memHeapOfPointer(memCallocAny(10, 10)), 1);
    auto* a = memAllocAlignedAny(256, 10);
    EXPECT_EQ(memHeapOfPointer(a), 1);
    EXPECT_EQ(mem::addrOf(a) % 256, 0u);
}

TEST_F(HeapTest, AdmissionLimits) {
    for (HeapId h : {1, 2, 3}) memCreateHeap(h, kBase + u32(h) * 0x10000, kBase + u32(h) * 0x10000 + 0x8000);
    memSetCurrentHeap(3);
    // The limit is compared with the bytes asked for, not with the chunk: 100 is admitted by a
    // limit of 100 although it takes 112 bytes. A limit of 0 shuts out even a request for 0 bytes.
    struct { u32 limit1, limit2, size; HeapId lands; } cases[] = {
        {0, 0, 16, 3},          // closed heaps are never chosen, even for the smallest request
        {0, 0, 0, 3},
        {100, 0, 100, 1},       // a limit equal to the request admits it
        {99, 0, 100, 3},
        {99, 100, 100, 2},
        {0x7FFFFFFF, 0, 0x6000, 1},
    };
    for (auto c : cases) {
        memSetLimit(1, c.limit1);
        memSetLimit(2, c.limit2);
        // Has to come after heap 3 was made current, since that call opens the heap again.
        memSetLimit(3, 0);  // the current heap serves whatever its limit
        void* p = memAllocAny(c.size);
        EXPECT_EQ(memHeapOfPointer(p), c.lands) << c.limit1 << " " << c.limit2 << " " << c.size;
        memFree(p);
    }
    // A heap that cannot meet the request is passed over.
    memResetLimit(1);
    memResetLimit(2);
    // Leaves about 0x1000 bytes in heap 1. Its limit still admits 0x3000, so here the lack of
    // room, not the limit, sends the request on to heap 2.
    void* fill = memAlloc(1, 0x6000);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(memHeapOfPointer(memAllocAny(0x3000)), 2);
}

// A closed heap made current for a while is closed again afterwards: a
// fall-back allocation made later must not land in it (a layout change
// destroys such a heap under its blocks).
TEST_F(HeapTest, AHeapScopeLeavesAClosedHeapClosed) {
    for (HeapId h : {1, 5}) memCreateHeap(h, kBase + u32(h) * 0x10000, kBase + u32(h) * 0x10000 + 0x8000);
    memSetCurrentHeap(1);
    memSetLimit(1, 0x1000);
    memSetLimit(5, 0);
    void* kept;
    {
        // Making a heap current opens it, so the scope has to put back the limits as well as the
        // current number. Returning to heap 1 with a plain memSetCurrentHeap would raise its limit
        // from 0x1000 to full.
        MemHeapScope on(5);
        EXPECT_EQ(memGetCurrentHeap(), 5);
        kept = memAlloc(-1, 64);
        EXPECT_EQ(memHeapOfPointer(kept), 5);
    }
    EXPECT_EQ(memGetCurrentHeap(), 1);
    EXPECT_EQ(memGetLimit(5), 0u);
    EXPECT_EQ(memGetLimit(1), 0x1000u);
    // The current heap is tried last, so an open heap 5 would be chosen before heap 1 here.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(memHeapOfPointer(memAllocAny(256)), 1);
    // Heap 5 is neither current nor open any more; a free finds the heap from the pointer alone.
    memFree(kept);
}

TEST_F(HeapTest, LiveCountsAndObjectForms) {
    memCreateHeap(1, kBase, kBase + 0x10000);
    memCreateHeap(2, kBase + 0x10000, kBase + 0x20000);
    memSetCurrentHeap(2);
    void* o = memNew(24);
    void* arr = memNewArray(240);
    // The object forms use the fall-back order, so heap 1 serves them although heap 2 is current.
    EXPECT_EQ(memHeapOfPointer(o), 1);
    EXPECT_EQ(memHeapOfPointer(arr), 1);
    EXPECT_EQ(memGetLiveCount(1), 2);
    memDelete(o);
    memDeleteArray(arr);
    memDelete(nullptr);
    EXPECT_EQ(memGetLiveCount(1), 0);
    EXPECT_EQ(memGetLiveCount(2), 0);
}

TEST_F(HeapTest, Heap24HoldsTheArchiveTableBuffers) {
    memCreateHeap(24, 0x9bcba00, 0x9bcba00 + 0x3a000);
    const u32 sizes[] = {10240, 63488, 147456, 7168, 5120};
    for (u32 n : sizes) {
        void* p = memAlloc(24, n);
        ASSERT_NE(p, nullptr) << n;
        std::memset(p, 0x33, n);
    }
    // The region is 4096 bytes larger than the five buffers. The header and the gap to the page
    // boundary take 0x600, and each buffer adds 16 bytes of chunk overhead: 4096 - 1536 - 80 =
    // 2480. A larger header would push the first block up a page and the last buffer would no
    // longer fit.
    u32 spare = memHeapFreeBytes(24);
    EXPECT_GE(spare, 2300u);
    EXPECT_LE(spare, 2500u);
    EXPECT_TRUE(memHeapCheck(24));
}

// Host threads outside the kernel really run at once: the lock still keeps
// them apart.
TEST_F(HeapTest, LockExcludesParallelHostThreads) {
    memCreateHeap(2, kBase, kBase + 0x200000);
    auto work = [](u32 seed) {
        std::mt19937 rng(seed);
        std::vector<void*> mine;
        for (int i = 0; i < 20000; ++i) {
            // Each thread frees only its own blocks, so the one thing they share is the heap. A
            // null result is simply skipped.
            if (!mine.empty() && rng() % 2) {
                memFree(mine.back());
                mine.pop_back();
            } else if (void* p = memAlloc(2, rng() % 300)) {
                mine.push_back(p);
            }
        }
        for (void* p : mine) memFree(p);
    };
    std::thread a(work, 1), b(work, 2);
    a.join();
    b.join();
    // Updates lost between the threads would leave this count off zero even if the chunks looked
    // intact.
    EXPECT_EQ(memGetLiveCount(2), 0);
    EXPECT_TRUE(memHeapCheck(2));
}

// A million mixed operations against a shadow model: no block overlaps another
// or leaves its heap, and every byte written reads back.
TEST_F(HeapTest, RandomisedAgainstShadowModel) {
    bool sanitized = false;
#if defined(__SANITIZE_ADDRESS__)
    sanitized = true;
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    sanitized = true;
#endif
#endif
    // The address sanitizer slows each access, so that build does a tenth of the work; the
    // environment variable overrides both counts.
    u32 ops = sanitized ? 100000 : 1000000;
    if (const char* e = std::getenv("QAL_HEAP_RANDOM_OPS")) ops = static_cast<u32>(std::strtoul(e, nullptr, 10));

    const u32 lo = kBase, hi = kBase + 0x400000;
    memCreateHeap(6, lo, hi);
    memSetCurrentHeap(6);
    struct Block {
        u32 size;
        u8 seed;
    };
    // Sorted by address, so the two neighbours of a new block are found at once; order holds the
    // same addresses in a flat list for picking one at random.
    std::map<u32, Block> live;
    std::vector<u32> order;
    std::mt19937 rng(12345);
    // Each block holds a slice of one pattern, starting at its own seed.
    std::vector<u8> pattern(16384 + 256);
    for (u32 i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<u8>(i * 7 + (i >> 8));
    auto fill = [&](u32 a, const Block& b) { std::memcpy(mem::ptr<u8>(a), &pattern[b.seed], b.size); };
    auto verify = [&](u32 a, const Block& b) { return std::memcmp(mem::ptr<u8>(a), &pattern[b.seed], b.size) == 0; };
    u32 failures = 0;
    for (u32 op = 0; op < ops; ++op) {
        u32 r = rng();
        // With fewer than 3000 blocks allocations outnumber frees, above that frees win, so the
        // count hovers around 3000. At a mean size near 1.2 KB that is about 3.5 of the region's 4
        // MB, which keeps the heap nearly full.
        bool doFree = !order.empty() && (r % 100 < (order.size() > 3000 ? 60u : 45u));
        if (doFree) {
            u32 i = rng() % order.size();
            u32 a = order[i];
            // The last entry fills the hole, which avoids shifting the list; its order has no
            // meaning.
            order[i] = order.back();
            order.pop_back();
            auto it = live.find(a);
            ASSERT_TRUE(verify(a, it->second)) << "op " << op;
            live.erase(it);
            ASSERT_EQ(memFree(mem::ptr<void>(a)), 0);
            continue;
        }
        u32 kind = r % 16;
        // Ten kinds in sixteen ask for under 80 bytes, four for under 1 KB and two for up to 16
        // KB. The aligned and zeroed forms are those last two, with alignments from 16 to 512.
        u32 size = kind < 10 ? rng() % 80 : kind < 14 ? rng() % 1024 : rng() % 16384;
        void* p;
        if (kind == 14) p = memAllocAligned(6, 16u << (rng() % 6), size);
        else if (kind == 15) p = memCalloc(6, 1, size);
        else p = memAlloc(6, size);
        if (!p) {
            // Running out of room is expected now and then, so it is counted and judged at the
            // end.
            ++failures;
            continue;
        }
        u32 a = mem::addrOf(p);
        ASSERT_EQ(a % 16, 0u);
        ASSERT_GE(a, lo);
        ASSERT_LE(a + size, hi);
        if (kind == 15) {
            for (u32 i = 0; i < size; ++i) ASSERT_EQ(mem::ptr<u8>(a)[i], 0);
        }
        auto next = live.lower_bound(a);
        if (next != live.end()) {
            // An empty block counts as one byte, so two blocks at the same address fail even when
            // both sizes are 0.
            ASSERT_LE(a + std::max(size, 1u), next->first) << "op " << op;
        }
        if (next != live.begin()) {
            auto prev = std::prev(next);
            ASSERT_LE(prev->first + std::max(prev->second.size, 1u), a) << "op " << op;
        }
        Block b{size, static_cast<u8>(rng())};
        fill(a, b);
        live.emplace(a, b);
        order.push_back(a);
        // The full check runs only now and then; the comparisons above already cover each
        // operation.
        if (op % 100000 == 0) {
            ASSERT_TRUE(memHeapCheck(6)) << "op " << op;
        }
    }
    EXPECT_EQ(memGetLiveCount(6), static_cast<s32>(live.size()));
    ASSERT_TRUE(memHeapCheck(6));
    for (auto& [a, b] : live) {
        ASSERT_TRUE(verify(a, b));
        ASSERT_EQ(memFree(mem::ptr<void>(a)), 0);
    }
    EXPECT_EQ(memGetLiveCount(6), 0);
    EXPECT_TRUE(memHeapCheck(6));
    // Fewer than one operation in a hundred may fail, so badly scattered free space would show up
    // here even with every block intact.
    EXPECT_LT(failures, ops / 100);
}

}  // namespace
