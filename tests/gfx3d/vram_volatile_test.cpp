/*
 * Moves the volatile memory block between its held, fallback and released states and checks what
 * becomes of the display lists, the scratch blocks and the data allocated from its two ends. A
 * release puts the lists in an overlay area or a given buffer, or leaves none when the area is in
 * use; an acquire takes them back. Hold and resume form a pair of their own, which an acquire does
 * not end. Tests choose the path by setting the area record's state before a release, or by making
 * the memory busy.
 */
#include "console/power.h"
#include "gfx3d/model_draw.h"
#include "gfx_rig.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"

#include <cstring>

namespace {

struct Volatile : gfxrig::Rig {
    void SetUp() override {
        mem::init();
        mem::reset();
        kernel::boot();
        memInit();
        memCreateHeap(1, 0x09B00000, 0x09C00000);
        memSetCurrentHeap(1);
        ovlInit();
        txmInit();
        gfxInit();
        // Area 8 is the one the tests mark as in use when a release must find no place for the
        // lists.
        gfxSetFallbackArea(8);
    }
    void TearDown() override {
        // Clears what the start-up lock test sets, even if that test stops halfway.
        power::setVolatileMemBusy(false);
        memShutdown();
        kernel::halt();
    }
};

TEST_F(Volatile, ReleaseBorrowsTheFreeFallbackAreaAndAcquireReturnsIt) {
    ASSERT_EQ(gfxGetVolatileState(), GFX_VOLATILE_HELD);
    const u32 heldBase = gfxListBuffer().base;
    gfxVolatileAcquire();                        // held: nothing
    EXPECT_EQ(gfxListBuffer().base, heldBase);
    gfxVolatileRelease(1);
    EXPECT_EQ(gfxGetVolatileState(), GFX_VOLATILE_FALLBACK);
    EXPECT_EQ(gfxIsVolatileLent(), 1);
    EXPECT_EQ(gfxListBuffer().base, ovlAreaBase(8));
    // No overlay loads over the lists meanwhile.
    EXPECT_EQ(ovlGetAreaRecord(8)->state, OVL_AREA_HELD);
    // The 0 is not taken over either: the lent flag keeps the value of the first release.
    gfxVolatileRelease(0);                       // released already: nothing
    EXPECT_EQ(gfxIsVolatileLent(), 1);
    gfxVolatileAcquire();
    EXPECT_EQ(gfxGetVolatileState(), GFX_VOLATILE_HELD);
    EXPECT_EQ(gfxIsVolatileLent(), 0);
    EXPECT_EQ(gfxListBuffer().base, heldBase);
    EXPECT_EQ(ovlGetAreaRecord(8)->state, OVL_AREA_FREE);
}

TEST_F(Volatile, TheFallbackAreaGetsListsAndScratchWhateverTheTopHolds) {
    ASSERT_NE(gfxVolatileAllocTop(256 * 1024), nullptr);   // a large top allocation of the held block
    gfxVolatileRelease(1);
    EXPECT_EQ(gfxGetVolatileState(), GFX_VOLATILE_FALLBACK);
    EXPECT_EQ(gfxListIsReady(), 1);
    EXPECT_EQ(gfxListBuffer().base, ovlAreaBase(8));
    mdlDrawContextInit();
    const DrawContext* c = mdlCurrentContext();
    EXPECT_NE(c->jointMatrices, 0u);
    EXPECT_NE(c->morphPositions, 0u);
    EXPECT_GE(c->morphPositions, ovlAreaBase(8));
    EXPECT_LT(c->morphPositions, ovlAreaBase(8) + ovlAreaSize(8));
    gfxVolatileAcquire();
    // The top mark outlasts the stay in the fallback area.
    EXPECT_EQ(gfxVolatileTopUsed(), 256u * 1024);
}

TEST_F(Volatile, AFallbackBufferIsAllLists) {
    void* buf = memAllocAligned(1, 64, 64 * 1024);
    ASSERT_NE(buf, nullptr);
    gfxSetFallbackBuffer(buf, 64 * 1024);
    gfxVolatileRelease(1);
    EXPECT_EQ(gfxGetVolatileState(), GFX_VOLATILE_FALLBACK);
    EXPECT_EQ(gfxListBuffer().base, mem::addrOf(buf));
    // The lists take the full 64 KB, which is why the bottom allocation below finds no room.
    EXPECT_EQ(gfxListBuffer().size, 64u * 1024);
    EXPECT_EQ(gfxVolatileAllocBottom(64), nullptr);   // nothing is placed over the lists
    // The lists move out of the buffer before it is withdrawn.
    gfxVolatileAcquire();
    gfxClearFallbackBuffer();
}

TEST_F(Volatile, ReleaseWithTheFallbackAreaInUseLeavesNoLists) {
    // Stands in for a loaded overlay, so the release cannot borrow the area.
    ovlGetAreaRecord(8)->state = OVL_AREA_READY;
    gfxVolatileRelease(0);
    EXPECT_EQ(gfxGetVolatileState(), GFX_VOLATILE_RELEASED);
    EXPECT_EQ(gfxListIsReady(), 0);
    gfxListBegin(0);                              // no buffer: nothing opens
    EXPECT_EQ(gfxListBuffer().openState, 0);
    EXPECT_EQ(gfxVolatileAllocBottom(64), nullptr);
    gfxEndFrame(1);                               // the frame still ends
    gfxVolatileAcquire();
    EXPECT_EQ(gfxGetVolatileState(), GFX_VOLATILE_HELD);
    EXPECT_EQ(gfxListIsReady(), 1);
}

TEST_F(Volatile, BottomBlocksComeBackClearedAtTheirPlaceTopBlocksWithTheirBytes) {
    u8* bottom = static_cast<u8*>(gfxVolatileAllocBottom(100));
    u8* top = static_cast<u8*>(gfxVolatileAllocTop(100));
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(top, nullptr);
    // Sizes are rounded up to 64-byte steps, so 100 takes 128. The top end grows down from the end
    // of the block.
    EXPECT_EQ(gfxVolatileTopUsed(), 128u);
    EXPECT_EQ(mem::addrOf(top), mem::kVolatileEnd - 128);
    std::memset(bottom, 0xab, 100);
    std::memset(top, 0xcd, 100);
    ovlGetAreaRecord(8)->state = OVL_AREA_READY;
    gfxVolatileRelease(0);
    gfxVolatileAcquire();
    // The first block took 128 bytes, so the next begins right after it. A mark reset by the
    // acquire would not give this address.
    EXPECT_EQ(gfxVolatileAllocBottom(16), bottom + 128);   // the bottom mark came back
    EXPECT_EQ(bottom[0], 0);
    EXPECT_EQ(bottom[99], 0);
    EXPECT_EQ(top[0], 0xcd);
    EXPECT_EQ(top[99], 0xcd);
    // The pool that kept them meanwhile is cleared again.
    void* pool = nullptr;
    gfxVramGetPool(&pool, nullptr);
    EXPECT_EQ(static_cast<u8*>(pool)[0], 0);
}

TEST_F(Volatile, HoldKeepsTheTopInTheSaveAreaAndLeavesThePoolAlone) {
    u8* top = static_cast<u8*>(gfxVolatileAllocTop(64));
    std::memset(top, 0x5a, 64);
    u8* pool = static_cast<u8*>(gfxVramAlloc(64));
    std::memset(pool, 0x11, 64);
    u8* save = static_cast<u8*>(memAlloc(1, 256));
    ASSERT_NE(save, nullptr);
    std::memset(save, 0, 256);
    // The top bytes go to the caller's save area here, not to the video memory pool as in a plain
    // release. The pool's own data must therefore survive.
    gfxVolatileHold(save);
    EXPECT_EQ(save[0], 0x5a);
    EXPECT_EQ(pool[0], 0x11);
    gfxVolatileAcquire();                         // held by a game mode: nothing
    EXPECT_NE(gfxGetVolatileState(), GFX_VOLATILE_HELD);
    gfxVolatileResume();
    EXPECT_EQ(gfxGetVolatileState(), GFX_VOLATILE_HELD);
    EXPECT_EQ(top[63], 0x5a);
    // The save area is cleared once its bytes are back in place.
    EXPECT_EQ(save[0], 0);
    EXPECT_EQ(pool[0], 0x11);
}

TEST_F(Volatile, TopTooLargeForThePoolIsNotCopiedPastIt) {
    u32 poolSize = 0;
    void* pool = nullptr;
    gfxVramGetPool(&pool, &poolSize);
    EXPECT_EQ(mem::addrOf(pool), 0x040cc000u);
    EXPECT_EQ(poolSize, 0x200000u - 0xcc000u);
    // One 64-byte step more than the pool can hold, the smallest top that does not fit.
    u8* top = static_cast<u8*>(gfxVolatileAllocTop(poolSize + 64));
    ASSERT_NE(top, nullptr);
    std::memset(top, 0x77, poolSize + 64);
    gfxVolatileRelease(0);
    // Nothing is copied at all, not even the part that would fit.
    EXPECT_EQ(static_cast<u8*>(pool)[0], 0);
    gfxVolatileAcquire();
    EXPECT_EQ(top[0], 0);                          // lost, not garbage
}

TEST_F(Volatile, AllocatorsRefusePastTheirRegion) {
    EXPECT_EQ(gfxVramAlloc(0x200000), nullptr);
    u8* a = static_cast<u8*>(gfxVramAlloc(1));
    u8* b = static_cast<u8*>(gfxVramAlloc(100));
    // Even a single byte takes a full 64-byte step.
    EXPECT_EQ(b - a, 64);
    // The list buffer and the three scratch blocks lie at the bottom already.
    EXPECT_EQ(gfxVolatileAllocBottom(0x400000), nullptr);
    // An exact fit: 4 MB less the 0x80000 list buffer and three 4096-byte blocks is 0x37D000. Both
    // ends share the one region, so after this the top has no room even for 64 bytes.
    EXPECT_NE(gfxVolatileAllocBottom(0x400000 - 0x80000 - 3 * 4096), nullptr);
    EXPECT_EQ(gfxVolatileAllocTop(64), nullptr);
}

TEST_F(Volatile, AFailedLockAtStartUpIsTriedAgainAtTheFrameEnd) {
    power::setVolatileMemBusy(true);
    gfxInit();
    EXPECT_EQ(gfxGetVolatileState(), GFX_VOLATILE_RELEASED);
    // The frame end tries the lock again, but the memory is still busy and the state stays
    // released.
    gfxEndFrame(1);
    EXPECT_EQ(gfxGetVolatileState(), GFX_VOLATILE_RELEASED);
    power::setVolatileMemBusy(false);
    gfxEndFrame(1);
    EXPECT_EQ(gfxGetVolatileState(), GFX_VOLATILE_HELD);
    // Once held, a release waits for its own acquire.
    ovlGetAreaRecord(8)->state = OVL_AREA_READY;
    gfxVolatileRelease(0);
    // The memory is free now, yet the frame end leaves a deliberate release alone. Taking it back
    // here would undo the caller's request.
    gfxEndFrame(1);
    EXPECT_EQ(gfxGetVolatileState(), GFX_VOLATILE_RELEASED);
}

TEST_F(Volatile, ResumeSymbolBlinksEveryHalfSecondOfBlanks) {
    for (int fast : {0, 1}) {
        gfxResumeBegin();
        int toggles = 0, last = gfxResumeBlinkOn();
        for (int f = 1; f <= 60; ++f) {
            gfxDrawResumeIndicator(fast);
            if (gfxResumeBlinkOn() != last) {
                ++toggles;
                // Over 60 calls the symbol changes at 30 and 60, or with fast at 15, 30, 45 and
                // 60, giving the 2 and 4 counted below.
                EXPECT_EQ(f % (fast ? 15 : 30), 0) << f;
                last = gfxResumeBlinkOn();
            }
        }
        EXPECT_EQ(toggles, fast ? 4 : 2);
        // Ends this run so that the second pass starts a new count.
        gfxResumeEnd();
    }
}

TEST_F(Volatile, BusyIndicatorStaysAwayWhileResuming) {
    gfxBusyIndicatorOn();
    gfxResumeBegin();
    gfxEndFrame(1);
    const u32 shown = gfxDisplayBufferAddr();
    int lit = 0;   // below the resume box, where only the busy symbol would be
    for (int y = 31; y < 46; ++y)
        for (int x = 436; x < 480; ++x) lit += (pixel(shown, x, y) & 0x7fff) != 0;
    EXPECT_EQ(lit, 0);
    // The resume symbol is there instead.
    int resume = 0;
    for (int y = 6; y < 22; ++y)
        for (int x = 416; x < 480; ++x) resume += (pixel(shown, x, y) & 0x7fff) != 0;
    // The scan covers 64 x 16 = 1024 pixels. The loose limit asks for a visible symbol without
    // fixing its shape.
    EXPECT_GT(resume, 50);
}

}  // namespace
