/*
 * Checks how memory is divided into numbered areas, and how heaps of the same numbers are laid
 * over them, moved, widened and put back. An area is a base and a size; its heap may or may not
 * exist, and a heap with limit 0 is closed. Tests typically change the layout, compare heap
 * headers with expected addresses, then undo the change and compare again. Layouts also touch
 * overlays, character slots and the stadium's load heaps, so those are checked beside them. The
 * state is global, which is why tests that loop over cases call SetUp again after each one.
 */
#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "players/character_resource.h"
#include "program/hooks.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/overlay.h"
#include "program/startup.h"
#include "stadium/stadium_scene.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

class MemAreasTest : public ::testing::Test {
protected:
    // The order matters: the main arena must stand before marInit, because area 1 is cut from it.
    // Character slots and load heaps are cleared by hand, since a stale address from an earlier
    // case would look like a loaded character.
    void SetUp() override {
        mem::init();
        mem::reset();
        kernel::boot();
        logCapture(true);
        logClearCaptured();
        sysInitMainArena();
        prgInstallHooks();
        marInit();
        ovlInit();
        for (s32 i = 0; i < kChrResourceSlots; ++i) chrResourceSlots()[i].data = 0;
        stsSetLoadHeaps(0);
    }
    void TearDown() override {
        logCapture(false);
        memShutdown();
        kernel::halt();
    }

    // The numbers of all existing heaps, so that a whole layout can be compared before and after a
    // change in one step.
    static std::set<s32> heaps() {
        std::set<s32> s;
        for (s32 h = 0; h < kHeapSlots; ++h)
            if (memHeapExists(h)) s.insert(h);
        return s;
    }
    // The header lies at the heap's first byte and end is one past its last. A missing heap ends
    // only this helper; the calling test goes on.
    static void expectHeapOver(s32 h, u32 base, u32 size) {
        const HeapHeader* hh = memHeapHeader(h);
        ASSERT_NE(hh, nullptr) << "heap " << h;
        EXPECT_EQ(mem::addrOf(hh), base) << "heap " << h;
        EXPECT_EQ(hh->end, base + size) << "heap " << h;
    }
    // Reads the area's own record, so it also works where no heap exists.
    static void expectArea(s32 a, u32 base, u32 size) {
        EXPECT_EQ(marGetBase(a), base) << "area " << a;
        EXPECT_EQ(marGetSize(a), size) << "area " << a;
    }
};

TEST_F(MemAreasTest, BootLayout) {
    // Areas overlap, so not all of them can carry a heap at once. Area 16, for example, covers 9,
    // 10 and 12: 0xb7000 + 0xbe000 + 0x6e800 = 0x1e3800.
    struct { s32 area; u32 base, size; bool heap; } cases[] = {
        {0, 0x98f1000, 0, false},       {2, 0x9939800, 0x147900, true}, {3, 0x9c05a00, 0x25000, true},
        {4, 0x9479800, 0x5d000, true},  {5, 0x9369800, 0x110000, true}, {6, 0x94d6800, 0x119000, false},
        {7, 0x8beb000, 0x170000, false}, {8, 0x95ef800, 0x19000, false}, {9, 0x9608800, 0xb7000, false},
        {10, 0x96bf800, 0xbe000, false}, {11, 0x97ec000, 0x105000, false}, {12, 0x977d800, 0x6e800, true},
        {13, 0x9c2aa00, 0x95800, true}, {14, 0x9cc0200, 0x69000, true}, {15, 0, 0, false},
        {16, 0x9608800, 0x1e3800, false}, {17, 0x8d70900, 0xdbdd8, false}, {18, 0x919b000, 0x1ce000, false},
        {19, 0x90b1000, 0xea000, false}, {20, 0x98f1000, 0x48800, true}, {21, 0x8c0b000, 0x150000, false},
        {22, 0x8c0b000, 0x2c6800, false}, {23, 0x8fe1800, 0x387800, false}, {24, 0x9bcba00, 0x3a000, true},
        {25, 0, 0, false},              {26, 0x9a81100, 0x14a900, true}, {27, 0, 0, false},
        {28, 0, 0, false},
    };
    for (auto c : cases) {
        expectArea(c.area, c.base, c.size);
        EXPECT_EQ(memHeapExists(c.area), c.heap ? 1 : 0) << c.area;
        if (c.heap) {
            expectHeapOver(c.area, c.base, c.size);
            EXPECT_EQ(memGetLimit(c.area), 0u) << "closed: " << c.area;
            EXPECT_EQ(marIsCreated(c.area), 1) << c.area;
        }
    }
    // Area 1: the main arena from its first 2 KB boundary plus 2 KB above start + 128.
    const MainArenaRecord& arena = sysMainArena();
    EXPECT_EQ(arena.start, mem::kClibHeapBase);
    EXPECT_EQ(arena.end - arena.start, 2038u * 1024);
    // Rounds up to 2 KB, then adds 2 KB: a start of 0x1000 would give 0x1080, then 0x1800, then
    // 0x2000.
    u32 a1 = ((arena.start + 128 + 2047) & ~2047u) + 2048;
    expectArea(1, a1, arena.end - a1);
    expectHeapOver(1, a1, arena.end - a1);
    EXPECT_EQ(memGetCurrentHeap(), 1);
    // Heap 1 is the only heap open after boot. An open heap's limit is its span less 16 bytes.
    EXPECT_EQ(memGetLimit(1), memHeapHeader(1)->end - memHeapHeader(1)->start - 16);
    EXPECT_EQ(heaps(), (std::set<s32>{1, 2, 3, 4, 5, 12, 13, 14, 20, 24, 26}));

    // The reserve runs without gaps from 0x9369800 in the documented order.
    u32 at = kMarReserveBase;
    // Each area must begin where the one before it ends: area 5 ends at 0x9369800 + 0x110000 =
    // 0x9479800, the base of area 4. The order is by address, not by number.
    for (s32 a : {5, 4, 6, 8, 9, 10, 12, 11, 20, 2, 26, 24, 3, 13, 14}) {
        EXPECT_EQ(marGetBase(a), at) << a;
        at = marGetBase(a) + marGetSize(a);
    }
    EXPECT_EQ(at, 0x9D29200u);

    // The five archive table buffers fit into heap 24.
    for (u32 n : {10240u, 63488u, 147456u, 7168u, 5120u}) ASSERT_NE(memAlloc(24, n), nullptr) << n;
    EXPECT_GT(memHeapFreeBytes(24), 2048u);
}

TEST_F(MemAreasTest, SelectHeapClosesTheOldCurrentHeap) {
    marSelectHeap(26);
    EXPECT_EQ(memGetCurrentHeap(), 26);
    marSelectHeap(1);
    marSelectHeap(2);
    EXPECT_EQ(memGetCurrentHeap(), 2);
    // Each selection closes only the heap that was current: 26 closed when 1 was chosen, and 1
    // when 2 was.
    EXPECT_EQ(memGetLimit(1), 0u);
    EXPECT_EQ(memGetLimit(26), 0u);
    EXPECT_GT(memGetLimit(2), 0u);
    // A fall-back allocation now lands on the current heap only.
    EXPECT_EQ(memHeapOfPointer(memAllocAny(64)), 2);
}

TEST_F(MemAreasTest, DestroyingTheCurrentHeapMakesHeap1Current) {
    marSelectHeap(12);
    marDestroyHeap(12);
    // The current number must not stay on a heap that is gone, so it falls back to heap 1.
    EXPECT_EQ(memGetCurrentHeap(), 1);
    EXPECT_EQ(memHeapExists(12), 0);
    EXPECT_EQ(marIsCreated(12), 0);
    EXPECT_EQ(marGetRawBase(12), 0x977d800u);
}

TEST_F(MemAreasTest, RawBasesAndSizes) {
    // A raw base is reported only for memory without a heap over it. Area 2 has its heap, 0 and 15
    // are empty, and -1, 29 and 127 are no areas, which leaves area 6.
    struct { s32 area; u32 raw; } cases[] = {{2, 0}, {6, 0x94d6800}, {15, 0}, {0, 0}, {-1, 0}, {29, 0}, {127, 0}};
    for (auto c : cases) EXPECT_EQ(marGetRawBase(c.area), c.raw) << c.area;
    EXPECT_EQ(marGetSize(-1), 0u);
    EXPECT_EQ(marGetSize(29), 0u);
    // An empty area only closes its heap number.
    marCreateHeap(25);
    EXPECT_EQ(memHeapExists(25), 0);
    marCreateHeap(-1);
    marDestroyHeap(-1);
    marCreateHeapOpen(6);
    EXPECT_GT(memGetLimit(6), 0u);
}

TEST_F(MemAreasTest, ResetHeapOnlyWithoutLiveBlocks) {
    void* p = memAlloc(13, 100);
    marResetHeap(13);
    EXPECT_EQ(memGetLiveCount(13), 1);
    EXPECT_EQ(memFree(p), 0);
    // 77 is a mark: finding 0 after the reset shows that the heap was made anew and closed. With
    // the live block above, the reset did nothing.
    memSetLimit(13, 77);
    marResetHeap(13);
    EXPECT_EQ(memHeapExists(13), 1);
    EXPECT_EQ(memGetLimit(13), 0u);
    marResetHeap(9);  // no heap: stays without one
    EXPECT_EQ(memHeapExists(9), 0);
    // Recreate drops live blocks.
    memAlloc(13, 100);
    // Unlike the reset, this does not look for live blocks, so pointers into the heap are dead
    // afterwards.
    marRecreateHeap(13);
    EXPECT_EQ(memGetLiveCount(13), 0);
}

TEST_F(MemAreasTest, WidenAndRestoreArea5RecreateTheHeapsThatExisted) {
    // Every mix of heaps 5 and 4 is tried with area 5 at home, and one with it away, where its
    // size is 0xf7000 instead of 0x110000.
    struct { bool h5, h4, away; } cases[] = {{true, true, false}, {true, false, false}, {false, true, false}, {false, false, false}, {true, false, true}};
    for (auto c : cases) {
        if (c.away) marArea5Away();
        if (!c.h5) marDestroyHeap(5);
        if (!c.h4) marDestroyHeap(4);
        u32 base = marGetBase(5), size = marGetSize(5);
        std::set<s32> before = heaps();
        marWidenArea5();
        // The mask has one bit per heap that existed, 1 << 5 and 1 << 4. The restore relies on it
        // to bring back those heaps and no others.
        EXPECT_EQ(marWideningMask(), (c.h5 ? 0x20u : 0) | (c.h4 ? 0x10u : 0));
        // Area 5 grows by area 4's size: 0x110000 + 0x5d000 = 0x16d000 at home.
        expectArea(5, base, (c.away ? 0xf7000 : 0x110000) + 0x5d000);
        expectHeapOver(5, base, marGetSize(5));
        EXPECT_EQ(memHeapExists(4), 0);
        marRestoreArea5();
        EXPECT_EQ(heaps(), before);
        expectArea(5, base, c.away ? 0xf7000 : size);
        EXPECT_EQ(marWideningMask(), 0u);
        SetUp();
    }
}

TEST_F(MemAreasTest, WidenAndRestoreArea10) {
    struct { bool h10, h12, h11; } cases[] = {{false, true, false}, {true, false, true}, {true, true, true}, {false, false, false}};
    for (auto c : cases) {
        // Heap 12 exists from boot, so it is dropped first and each case then makes just the heaps
        // it names.
        marDestroyHeap(12);
        if (c.h10) marCreateHeap(10);
        if (c.h12) marCreateHeap(12);
        if (c.h11) marCreateHeap(11);
        std::set<s32> before = heaps();
        marWidenArea10();
        // Areas 10, 12 and 11 lie in a row: 0xbe000 + 0x6e800 + 0x105000 = 0x231800.
        expectHeapOver(10, 0x96bf800, 0x231800);
        EXPECT_EQ(memHeapExists(11) + memHeapExists(12), 0);
        EXPECT_EQ(marWideningMask(), (c.h10 ? 0x400u : 0) | (c.h12 ? 0x1000u : 0) | (c.h11 ? 0x800u : 0));
        marRestoreArea10();
        EXPECT_EQ(heaps(), before);
        expectArea(10, 0x96bf800, 0xbe000);
        SetUp();
    }
}

TEST_F(MemAreasTest, SplitAndMergeHeap10) {
    // The merged heap 10 covers areas 10 and 12, 0xbe000 + 0x6e800 = 0x12c800, and stadium loading
    // is pointed at it until the split.
    EXPECT_EQ(marMergeHeap10(), 1);
    expectHeapOver(10, 0x96bf800, 0x12c800);
    EXPECT_EQ(memHeapExists(12), 0);
    EXPECT_EQ(stsGetLoadHeaps(), 10);
    // A live block keeps the merged layout.
    void* p = memAlloc(10, 1000);
    // Splitting would destroy the heap under the live block, so it is refused with 0 and nothing
    // changes, the load heap included.
    EXPECT_EQ(marSplitHeap10(), 0);
    expectHeapOver(10, 0x96bf800, 0x12c800);
    EXPECT_EQ(memHeapExists(12), 0);
    EXPECT_EQ(stsGetLoadHeaps(), 10);
    memFree(p);
    EXPECT_EQ(marSplitHeap10(), 1);
    EXPECT_EQ(memHeapExists(10), 0);
    expectArea(10, 0x96bf800, 0xbe000);
    EXPECT_EQ(marGetRawBase(10), 0x96bf800u);
    expectHeapOver(12, 0x977d800, 0x6e800);
    EXPECT_EQ(stsGetLoadHeaps(), 0);
    EXPECT_EQ(marSplitHeap10(), 1);  // nothing to split
}

TEST_F(MemAreasTest, Area5AwayHomeAndTheLargeLayout) {
    // Character slot 0 gets a block in heap 2, to show that entering the layout gives it back.
    void* onSlot0 = memAlloc(2, 64);
    chrResourceSlots()[0].data = mem::addrOf(onSlot0);
    marEnterLargeLayout();
    EXPECT_EQ(marArea5IsAway(), 1);
    EXPECT_EQ(chrIsResourceLoaded(0), 0);
    EXPECT_EQ(memGetLiveCount(2), 0);
    // Heap 5 takes in the sizes of areas 4 and 6 as well: 0xf7000 + 0x5d000 + 0x119000 = 0x26d000.
    expectHeapOver(5, 0x9382000, 0x26d000);
    for (s32 h : {23, 11, 9, 10}) EXPECT_EQ(memHeapExists(h), 1) << h;
    EXPECT_EQ(memHeapExists(4), 0);
    marArea5Away();  // already away
    expectHeapOver(5, 0x9382000, 0x26d000);
    marReleaseLargeHeaps();
    for (s32 h : {23, 9, 11}) EXPECT_EQ(memHeapExists(h), 0) << h;
    EXPECT_EQ(memHeapExists(10), 1);  // the set-up screens are not in their large layout
    EXPECT_EQ(marArea5IsAway(), 0);
    expectHeapOver(5, 0x9369800, 0x110000);
    expectHeapOver(4, 0x9479800, 0x5d000);
}

TEST_F(MemAreasTest, Area9AndHeap16Layouts) {
    marDestroyHeap(12);
    marWidenArea9();
    expectHeapOver(9, 0x9608800, 0x1e3800);
    marRestoreArea9();
    EXPECT_EQ(memHeapExists(9), 0);
    expectArea(9, 0x9608800, 0xb7000);
    // Heap 12 comes back although it was already gone before the widening; this restore does not
    // remember what existed.
    EXPECT_EQ(memHeapExists(12), 1);
    marHeap12To16();
    EXPECT_EQ(memHeapExists(12), 0);
    expectHeapOver(16, 0x9608800, 0x1e3800);
    marHeap16To12();
    EXPECT_EQ(memHeapExists(16), 0);
    EXPECT_EQ(memHeapExists(12), 1);
    marResetArea5();
    expectHeapOver(5, 0x9369800, 0x110000);
    marArea5Large();
    // 0x9369800 + 0x29f000 = 0x9608800, so the large area 5 runs up to the base of area 9, over
    // areas 4, 6 and 8.
    expectHeapOver(5, 0x9369800, 0x29f000);
    EXPECT_EQ(memHeapExists(4), 0);
    marRenewHeaps();
    for (s32 h : {4, 5, 12}) EXPECT_EQ(memHeapExists(h), 1);
    marBigHeap4();
    expectHeapOver(4, 0x9369800, 0x369800);
    EXPECT_GT(memGetLimit(4), 0u);
    EXPECT_EQ(memHeapExists(5) + memHeapExists(12), 0);
}

// The edit mode's layout holds once until undone, and its end gives back the
// default area 5 with heaps 5 and 4; heap 19 comes and goes with area 13 cleared.
TEST_F(MemAreasTest, EditLayout) {
    chrResourceSlots()[0].data = 0;
    marEditLayoutBegin();
    // The size equals that of the large layout's heap 5, but the base is the home one.
    expectHeapOver(5, 0x9369800, 0x26d000);
    EXPECT_EQ(memHeapExists(4), 0);
    EXPECT_EQ(marEditLayoutActive(), 1);
    marResetArea5();   // something else moves area 5; a second begin does not undo it
    marEditLayoutBegin();
    expectHeapOver(5, 0x9369800, 0x110000);
    marEditLayoutEnd();
    expectHeapOver(5, 0x9369800, 0x110000);
    EXPECT_EQ(memHeapExists(4), 1);
    EXPECT_EQ(marEditLayoutActive(), 0);
    marArea5Large();
    marEditLayoutEnd();   // not in force: nothing happens
    expectHeapOver(5, 0x9369800, 0x29f000);

    marEditHeap19Create();
    EXPECT_EQ(memHeapExists(19), 1);
    marEditHeap19Destroy();
    EXPECT_EQ(memHeapExists(19), 0);
    EXPECT_EQ(ovlGetAreaOverlay(13), -1);
}

TEST_F(MemAreasTest, Heap11WithAndWithoutItsReserve) {
    marCreateHeap11(1);
    // With the reserve, the heap starts 0x80000 into the area and keeps its end, which leaves
    // 0x85000 bytes. The area's record does not change.
    expectHeapOver(11, 0x97ec000 + 0x80000, 0x105000 - 0x80000);
    expectArea(11, 0x97ec000, 0x105000);
    EXPECT_GT(memGetLimit(11), 0u);
    marCloseHeap11();
    EXPECT_EQ(memGetLimit(11), 0u);
    marOpenHeap11();
    EXPECT_GT(memGetLimit(11), 0u);
    marDestroyHeap11();
    EXPECT_EQ(memHeapExists(11), 0);
    marCreateHeap11(0);
    expectHeapOver(11, 0x97ec000, 0x105000);
    marOpenHeap19();
    expectHeapOver(19, 0x90b1000, 0xea000);
    marCloseArea19();
    EXPECT_EQ(memHeapExists(19), 0);
    marCreateHeap17();
    expectHeapOver(17, 0x8d70900, 0xdbdd8);
    marDestroyHeap17();
    EXPECT_EQ(memHeapExists(17), 0);
}

TEST_F(MemAreasTest, Heap7OverOverlayArea3) {
    // With keep 1 the heap starts higher and leaves the memory below it alone: 0x8c5f800 instead
    // of 0x8c0b000 for the selection. The lambda only gives the last function the same signature.
    struct { void (*layout)(s32); s32 keep; u32 start, end; } cases[] = {
        {marHeap7Select, 1, 0x8c5f800, 0x8e4d000}, {marHeap7Select, 0, 0x8c0b000, 0x8e4d000},
        {marHeap7Formation, 1, 0x8c50800, 0x8d5b000}, {marHeap7Formation, 0, 0x8c0b000, 0x8d5b000},
        {[](s32) { marHeap7OverAreas5And6(); }, 0, 0x8d5b000, 0x8e4d000}};
    for (auto c : cases) {
        marSelectHeap(2);
        memSetLimit(3, 0);
        c.layout(c.keep);
        EXPECT_EQ(marSavedLimitsDepth(), 1);
        expectArea(7, c.start, c.end - c.start);
        expectHeapOver(7, c.start, c.end - c.start);
        EXPECT_EQ(memGetLimit(7), 0u);
        c.layout(c.keep);  // heap 7 exists: nothing more is pushed
        EXPECT_EQ(marSavedLimitsDepth(), 1);
        // An open heap 7 is not released.
        marSelectHeap(7);
        marReleaseHeap7();
        EXPECT_EQ(memHeapExists(7), 1);
        memSetLimit(7, 0);
        marReleaseHeap7();
        EXPECT_EQ(memHeapExists(7), 0);
        EXPECT_EQ(marSavedLimitsDepth(), 0);
        expectArea(7, 0x8beb000, 0x170000);
        EXPECT_EQ(memGetCurrentHeap(), 2);
        EXPECT_GT(memGetLimit(2), 0u);
    }
}

TEST_F(MemAreasTest, SavedLimitsStack) {
    marSelectHeap(2);
    // 1234 is a mark that no heap gets by itself, so finding it again proves that the first save
    // was restored.
    memSetLimit(3, 1234);
    s32 live1 = memGetLiveCount(1);
    marPushLimits();
    // Each save is a block in heap 1, freed again by its pop.
    EXPECT_EQ(memGetLiveCount(1), live1 + 1);
    marSelectHeap(26);
    memSetLimit(3, 0);
    memResetLimit(20);
    marPushLimits();
    marSelectHeap(24);
    marPopLimits();
    // Back to the second save: 26 current, 20 open, and 24, opened after the push, closed again.
    EXPECT_EQ(memGetCurrentHeap(), 26);
    EXPECT_GT(memGetLimit(20), 0u);
    EXPECT_EQ(memGetLimit(24), 0u);
    marPopLimits();
    EXPECT_EQ(memGetCurrentHeap(), 2);
    EXPECT_EQ(memGetLimit(3), 1234u);
    EXPECT_EQ(memGetLimit(26), 0u);
    EXPECT_EQ(memGetLimit(20), 0u);
    EXPECT_EQ(memGetLiveCount(1), live1);
    marPopLimits();  // empty: nothing
    EXPECT_EQ(memGetCurrentHeap(), 2);
}

TEST_F(MemAreasTest, APushWithoutMemoryPopsNothing) {
    marSelectHeap(2);
    marPushLimits();  // saved: current 2
    // Ever smaller blocks fill heap 1 until not even 16 bytes fit, so the next push finds no room
    // for its record.
    for (u32 size : {0x10000u, 0x1000u, 0x100u, 16u})
        while (memAlloc(1, size)) {
        }
    logClearCaptured();
    marSelectHeap(3);
    marPushLimits();  // no room: saves nothing
    EXPECT_TRUE(logContains("marPushLimits"));
    // A failed push still counts as a level. Otherwise its pop would take the record of the push
    // before it and break the pairing.
    EXPECT_EQ(marSavedLimitsDepth(), 2);
    marSelectHeap(4);
    marPopLimits();  // pairs with the empty push
    EXPECT_EQ(memGetCurrentHeap(), 4);
    marPopLimits();
    EXPECT_EQ(memGetCurrentHeap(), 2);
    EXPECT_EQ(marSavedLimitsDepth(), 0);
}

TEST_F(MemAreasTest, FreeThroughTheAreas) {
    void* a = memAlloc(2, 100);
    void* b = memAlloc(13, 100);
    marFree(a);
    EXPECT_EQ(memGetLiveCount(2), 0);
    // The heap over b's area is gone: the block is dropped, nothing is touched.
    marDestroyHeap(13);
    logClearCaptured();
    marFree(b);
    EXPECT_FALSE(logContains("memFree"));
    marFree(nullptr);
    // A block in heap 15 (an area of its own) and one outside every area.
    marCreateBssHeap();
    void* c = memAlloc(15, 100);
    marFree(c);
    EXPECT_EQ(memGetLiveCount(15), 0);
    // A local variable of the test lies in no area, so the call ends in memFree, which logs it.
    s32 host = 0;
    marFree(&host);
    EXPECT_TRUE(logContains("memFree"));
}

TEST_F(MemAreasTest, BssHeap) {
    marCreateBssHeap();
    u32 base = marBssHeapBase();
    // The base is not fixed, so the test checks its 4 KB alignment and that the heap stays within
    // the reserve.
    EXPECT_EQ(base % 4096, 0u);
    EXPECT_GE(base, mem::kBssReserveBase);
    expectHeapOver(15, base, 0x3e000);
    EXPECT_LE(base + 0x3e000, mem::kBssReserveEnd);
    EXPECT_EQ(memGetLimit(15), 0u);
    void* p = memAlloc(15, 5000);
    EXPECT_EQ(memHeapOfPointer(p), 15);
    marCreateBssHeap();  // kept with its block
    EXPECT_EQ(memGetLiveCount(15), 1);
    marDestroyBssHeap();
    EXPECT_EQ(memHeapExists(15), 0);
    marDestroyBssHeap();
}

TEST_F(MemAreasTest, CompetitionParking) {
    struct { s32 mode, ovl; } table[] = {{13, 49}, {4, 48}, {14, 47}, {2, 47}, {1, 47}, {0, -1}, {7, -1}, {10, -1}};
    for (auto t : table) EXPECT_EQ(marCompetitionOverlay(t.mode), t.ovl) << t.mode;

    // Both parked heaps end 0x800 below the end of the home layout: 0x90b1800 + 0x424800 =
    // 0x94d6000 against 0x94d6800, and 0x9608000 against 0x9608800.
    struct { bool prep; u32 parkedSize; std::set<s32> after; u32 homeSize; } cases[] = {
        {true, 0x424800, {4, 5}, 0x110000}, {false, 0x556800, {5}, 0x29f000}};
    for (auto c : cases) {
        // Overlay 49 in its area (13), with recognisable contents.
        std::vector<u8> image(ovlAreaSize(13));
        // 13 is odd, so the bytes repeat only after 256 steps and a shifted or partial copy would
        // show.
        for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<u8>(i * 13);
        void* src = memAlloc(1, static_cast<u32>(image.size()));
        std::memcpy(src, image.data(), image.size());
        ASSERT_EQ(ovlRestoreImage(49, src), 1);
        memFree(src);

        if (!c.prep) marArea5Large();  // the competition modes run with the large area 5
        marParkCompetitionFor(13, c.prep);
        EXPECT_EQ(ovlGetAreaOverlay(13), -1);
        expectHeapOver(5, 0x90b1800, c.parkedSize);
        EXPECT_EQ(memHeapExists(4), 0);
        marUnparkCompetitionFor(13, c.prep);
        expectHeapOver(5, 0x9369800, c.homeSize);
        EXPECT_EQ(memHeapExists(4), c.prep ? 1 : 0);
        EXPECT_EQ(ovlGetAreaOverlay(13), 49);
        EXPECT_EQ(std::memcmp(mem::ptr<void>(ovlAreaBase(13)), image.data(), image.size()), 0);
        SetUp();
    }

    // A heap over the parking buffer is not overwritten.
    ASSERT_EQ(ovlRestoreImage(49, mem::ptr<void>(0x9000000)), 1);
    // Heap 7 now lies over the parking buffer. The filled block and the heap check below would
    // both reveal a copy written there.
    marHeap7Select(0);
    void* block = memAlloc(7, 256);
    std::memset(block, 0x77, 256);
    logClearCaptured();
    marParkCompetitionFor(13, true);
    EXPECT_TRUE(logContains("not parked"));
    EXPECT_TRUE(memHeapCheck(7));
    EXPECT_EQ(static_cast<u8*>(block)[255], 0x77);
}

TEST_F(MemAreasTest, LeagueOverlays) {
    void* image = memCalloc(1, 1, ovlAreaSize(6));
    ASSERT_EQ(ovlRestoreImage(17, image), 1);
    EXPECT_EQ(marEnsureLeagueOverlays(), 0);  // overlay 19 is missing: its area is cleared for the load
    EXPECT_EQ(ovlGetAreaOverlay(5), 17);
    // The call above may have brought overlay 19 in by itself, so it is placed by hand only if it
    // is still missing.
    if (ovlGetAreaOverlay(6) != 19) {
        ASSERT_EQ(ovlRestoreImage(19, image), 1);
    }
    EXPECT_EQ(marEnsureLeagueOverlays(), 1);
    memFree(image);
}

TEST_F(MemAreasTest, LayoutsFreeTheCharacterSlotsTheyCover) {
    // A 32-byte block in heap 2 stands in for a loaded character.
    auto load = [](int slot) { chrResourceSlots()[slot].data = mem::addrOf(memAlloc(2, 32)); };
    for (int s : {2, 3}) load(s);
    marWidenArea9();
    EXPECT_EQ(chrIsResourceLoaded(2) + chrIsResourceLoaded(3), 0);
    for (int s : {0, 4}) load(s);
    marArea5Large();
    EXPECT_EQ(chrIsResourceLoaded(0) + chrIsResourceLoaded(4), 0);
    load(1);
    load(0);
    marHeap7Formation(1);
    EXPECT_EQ(chrIsResourceLoaded(1), 0);
    EXPECT_EQ(chrIsResourceLoaded(0), 1);  // slot 0 reports itself not in use
    // Six blocks were loaded and five freed, which leaves the one of slot 0.
    EXPECT_EQ(memGetLiveCount(2), 1);
}

}  // namespace
