/*
 * Places allocations in one current block from both ends, the bottom ones growing up from its base
 * and the top ones growing down from its end. Acquiring makes the volatile memory that block;
 * releasing hands it back and moves the display lists to a fallback buffer or a free overlay area,
 * if one is set. The top bytes survive the gap as a copy in a save area or the VRAM pool. Hold and
 * resume wrap these two steps, and both steps refuse to run while `holding` is set.
 */
#include "gfx3d/volatile_memory.h"

#include "console/dmac.h"
#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "console/power.h"
#include "gfx3d/display_core.h"
#include "gfx3d/model_draw.h"
#include "players/character_rebuild.h"
#include "runtime/overlay.h"
#include "stadium/stadium_vram.h"

#include <cstring>

namespace {

struct VolatileMemory {
    s8 state = GFX_VOLATILE_RELEASED;
    s8 fallbackArea = -1;
    u32 fallbackBase = 0;
    u32 fallbackSize = 0;
    u8 lent = 0;
    u32 blockBase = 0;
    u32 blockSize = 0;
    u32 bottomUsed = 0;
    // Bottom mark at the last release; the next acquire puts it back, so offsets handed out
    // earlier stay reserved.
    u32 savedBottomUsed = 0;
    u32 saveArea = 0;
    u32 topUsed = 0;
    u32 holding = 0;
    // The fallback area while it carries the lists; marked held so no overlay loads over them.
    s32 borrowedArea = -1;
    // The top allocations were copied out at the last release.
    bool topSaved = false;
    bool everHeld = false;
    // The current block is the volatile memory, whose top holds the top allocations; a fallback
    // block carries none of them.
    bool topInBlock = false;
};

struct VramPool {
    u32 base = 0, size = 0, used = 0;
};

VolatileMemory gV;
VramPool gVram;

constexpr u32 kListBytes = 0x80000;
constexpr u32 kScratchBytes = 3 * kMdlScratchBytes;

// In 64 bits: a size near 4 GB must not wrap to a small one.
u64 granule(u32 size) { return (u64(size) + 63) & ~u64(63); }

void clear(u32 addr, u32 size) {
    if (addr && size) std::memset(mem::ptr<void>(addr), 0, size);
}

void giveBackArea() {
    if (gV.borrowedArea < 0) return;
    // Only a record still marked held is set free, so a state set by someone else in the meantime
    // survives.
    if (OverlayArea* a = ovlGetAreaRecord(gV.borrowedArea)) {
        if (a->state == OVL_AREA_HELD) a->state = OVL_AREA_FREE;
    }
    gV.borrowedArea = -1;
}

// Where the top allocations wait while the block is away.
u32 topSaveTarget() { return gV.saveArea ? gV.saveArea : gVram.base; }

// A save area comes without a size, so whoever passes one must provide at least topUsed bytes.
bool topFitsSave() { return gV.saveArea != 0 || gV.topUsed <= gVram.size; }

void rebuildAfterReturn() {
    chrRestoreTextureHeaders();
    stsRestoreVramBuffers();
    chrRestoreTextureLists();
    chrRestoreKitModelCache();
    chrRestoreBodyTextures();
    chrRestoreModelData();
    chrRestoreCompositeTextures();
    chrRestoreCharTextures();
    chrRestoreKindData();
}

}  // namespace

s8 gfxGetVolatileState() { return gV.state; }
int gfxIsVolatileLent() { return gV.lent; }

// The unlock and the area's return come first because the record that remembers them is wiped
// next. Only the fallback area's number is carried over; a fallback buffer has to be set again.
void gfxVolatileReset() {
    if (gV.state == GFX_VOLATILE_HELD) sceKernelVolatileMemUnlock(0);
    giveBackArea();
    const s8 area = gV.fallbackArea;
    gV = VolatileMemory{};
    gV.fallbackArea = area;
}

void gfxVolatileAcquire() {
    if (gV.holding || gV.state == GFX_VOLATILE_HELD) return;
    void* base = nullptr;
    int size = 0;
    // The lock is tried before anything is released, so a failed try leaves the fallback block
    // running as it was.
    if (sceKernelVolatileMemTryLock(0, &base, &size) < 0) return;
    gfxListRelease();
    mdlScratchRelease();
    giveBackArea();
    gV.blockBase = mem::addrOf(base);
    gV.blockSize = u32(size);
    gV.topInBlock = true;
    gV.bottomUsed = 0;
    clear(gV.blockBase, gV.blockSize);
    gfxListAllocBuffer();
    mdlScratchAlloc();
    if (gV.savedBottomUsed) gV.bottomUsed = gV.savedBottomUsed;
    if (gV.topUsed) {
        const u32 src = topSaveTarget();
        // Top blocks keep their distance from the block's end: with 0x400000 bytes and 0x1000
        // used, they return to offset 0x3FF000.
        const u32 dst = gV.blockBase + gV.blockSize - gV.topUsed;
        if (gV.topSaved) {
            sceDmacMemcpy(mem::ptr<void>(dst), mem::ptr<void>(src), gV.topUsed);
            sceKernelDcacheWritebackAll();
            clear(src, gV.topUsed);
        }
    }
    gV.topSaved = false;
    // Without a save area the VRAM pool held the top bytes and was cleared after the copy back, so
    // its former contents must be rebuilt.
    if (!gV.saveArea) rebuildAfterReturn();
    gV.state = GFX_VOLATILE_HELD;
    gV.lent = 0;
    gV.everHeld = true;
}

int gfxVolatileEverHeld() { return gV.everHeld ? 1 : 0; }

void gfxVolatileRelease(int lentFlag) {
    if (gV.holding || gV.state != GFX_VOLATILE_HELD) return;
    OverlayArea* area = gV.fallbackArea >= 0 ? ovlGetAreaRecord(gV.fallbackArea) : nullptr;
    gfxListRelease();
    mdlScratchRelease();
    gV.topSaved = false;
    if (gV.topUsed) {
        if (topFitsSave()) {
            const u32 src = gV.blockBase + gV.blockSize - gV.topUsed;
            sceDmacMemcpy(mem::ptr<void>(topSaveTarget()), mem::ptr<void>(src), gV.topUsed);
            sceKernelDcacheWritebackAll();
            gV.topSaved = true;
        } else {
            // More than the pool holds: the top allocations come back cleared.
            logf("gfx: %u top bytes do not fit the VRAM pool; not kept", gV.topUsed);
        }
    }
    // The copy out of the block has to be finished by here, since the memory belongs to the system
    // after the unlock.
    sceKernelVolatileMemUnlock(0);
    gV.blockBase = 0;
    gV.blockSize = 0;
    gV.topInBlock = false;
    gV.savedBottomUsed = gV.bottomUsed;
    gV.state = GFX_VOLATILE_RELEASED;
    gV.lent = u8(lentFlag);

    if (gV.fallbackBase) {
        gV.blockBase = gV.fallbackBase;
        gV.blockSize = gV.fallbackSize;
        gV.bottomUsed = 0;
        clear(gV.blockBase, gV.blockSize);
        // The lists take the whole buffer; nothing else is placed over them.
        gfxListSetBuffer(mem::ptr<void>(gV.blockBase), gV.blockSize);
        // Marks the buffer full, so later bottom or top requests of a nonzero size get null.
        gV.bottomUsed = gV.blockSize;
        gV.state = GFX_VOLATILE_FALLBACK;
        return;
    }
    // Only a free area is borrowed, as clearing it would destroy a loaded overlay. One too small
    // for lists and scratch together leaves the state released.
    if (area && area->state == OVL_AREA_FREE) {
        const s32 id = gV.fallbackArea;
        ovlClearArea(id);
        const u32 base = ovlAreaBase(id), size = ovlAreaSize(id);
        if (!base || size < kListBytes + kScratchBytes) return;
        gV.blockBase = base;
        gV.blockSize = size;
        gV.bottomUsed = 0;
        clear(base, size);
        gfxListAllocBuffer();
        mdlScratchAlloc();
        area->state = OVL_AREA_HELD;
        gV.borrowedArea = id;
        gV.state = GFX_VOLATILE_FALLBACK;
    }
}

// The save area is set before the release, which copies to it, and `holding` after, because a set
// flag would make the release return at once.
void gfxVolatileHold(void* saveArea) {
    gV.saveArea = mem::addrOf(saveArea);
    gfxVolatileRelease(0);
    gV.holding = 1;
}

// Undoes the hold in mirrored order: the flag is cleared so the acquire can run, and the save area
// is forgotten only after the acquire has read from it.
void gfxVolatileResume() {
    sceKernelDcacheWritebackAll();
    gV.holding = 0;
    gfxVolatileAcquire();
    gV.saveArea = 0;
}

void* gfxVolatileAllocBottom(u32 size) {
    const u64 g = granule(size);
    // Top bytes count only while they really lie in this block; a fallback block is free up to its
    // end.
    const u32 top = gV.topInBlock ? gV.topUsed : 0;
    if (!gV.blockBase || u64(gV.bottomUsed) + g + top > gV.blockSize) return nullptr;
    const u32 p = gV.blockBase + gV.bottomUsed;
    clear(p, size);
    gV.bottomUsed += u32(g);
    return mem::ptr<void>(p);
}

void* gfxVolatileAllocTop(u32 size) {
    const u64 g = granule(size);
    if (!gV.blockBase || u64(gV.bottomUsed) + g + gV.topUsed > gV.blockSize) return nullptr;
    // The total grows first and the address follows from it: with nothing used, 100 bytes take 128
    // and start 128 below the block's end.
    gV.topUsed += u32(g);
    const u32 p = gV.blockBase + gV.blockSize - gV.topUsed;
    clear(p, size);
    return mem::ptr<void>(p);
}

u32 gfxVolatileTopUsed() { return gV.topUsed; }

void gfxSetFallbackBuffer(void* base, u32 size) {
    gV.fallbackBase = mem::addrOf(base);
    gV.fallbackSize = base ? size : 0;
}

void gfxClearFallbackBuffer() {
    gV.fallbackBase = 0;
    gV.fallbackSize = 0;
}

void gfxSetFallbackArea(int area) { gV.fallbackArea = s8(area); }
int gfxGetFallbackArea() { return gV.fallbackArea; }

// Starts the pool from its base again, so blocks handed out before would be given out a second
// time.
void gfxVramSetPool(void* base, u32 size) {
    gVram.base = mem::addrOf(base);
    gVram.size = size;
    gVram.used = 0;
}

void gfxVramGetPool(void** base, u32* size) {
    if (base) *base = mem::ptr<void>(gVram.base);
    if (size) *size = gVram.size;
}

void* gfxVramAlloc(u32 size) {
    const u64 g = granule(size);
    if (!gVram.base || u64(gVram.used) + g > gVram.size) return nullptr;
    const u32 p = gVram.base + gVram.used;
    clear(p, size);
    gVram.used += u32(g);
    return mem::ptr<void>(p);
}
