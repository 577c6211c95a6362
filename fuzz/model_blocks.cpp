// Fuzz target: model blocks as a loader takes them. The input lands in console
// memory; a block that passes mdlCheckBlock gets a work area and is drawn
// through the real model, mesh, morph and patch drawing, with the lists run by
// the real GE, then edited in place. The display core, heap, texture registry
// and cache write-back are small stand-ins here.
#include "console/display.h"
#include "console/ge/ge.h"
#include "console/gu.h"
#include "gfx3d/display_core.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/lights.h"
#include "gfx3d/model_draw.h"
#include "gfx3d/render_state.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/view.h"
#include "runtime/heap.h"
#include "support/fuzz_console.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The regions are kept apart: the input ends at 0x08A00000, the pool stops exactly where the
// display list begins, and scratch starts 0x500000 bytes below the input.
constexpr u32 kInputAt = 0x08900000, kInputMax = 0x100000;
constexpr u32 kPoolBase = 0x09000000, kPoolEnd = 0x09800000;
constexpr u32 kListAt = 0x09800000, kListBytes = 0x80000;
constexpr u32 kScratchAt = 0x08400000;
fuzz::BumpPool gPool{kPoolBase, kPoolEnd};
u32 gScratchTop = kScratchAt;
DisplayListBuffer gBuf{};
TexImage* gTex = nullptr;

void* bump(u32 size, u32 align) { return gPool.takeZeroed(1, size, align); }

}  // namespace

// ---- stand-ins
void* memAllocAligned(HeapId, u32 alignment, u32 size) { return bump(size, alignment < 16 ? 16 : alignment); }
// Alignments below 16 are raised to 16, so a request for 4 still gives a 16-byte boundary.
void* memAllocAlignedAny(u32 alignment, u32 size) { return bump(size, alignment < 16 ? 16 : alignment); }
// Freeing does nothing; blocks stay taken until the pool is reset at the start of the next input.
s32 memFree(void*) { return 0; }
void sceKernelDcacheWritebackAll() {}
int sceDisplaySetFrameBuf(void*, int, int, int) { return 0; }
void* gfxVolatileAllocBottom(u32 size) {
    const u32 at = gScratchTop;
    // Sizes round up to whole 64-byte steps, so a request for 100 bytes moves the top by 128.
    gScratchTop += (size + 63) & ~63u;
    std::memset(mem::ptr<void>(at), 0, size);
    return mem::ptr<void>(at);
}
u32 gfxFrameFogColour() { return 0x808080; }
const DisplayListBuffer& gfxListBuffer() { return gBuf; }
void gfxListBegin(int) {
    // The list's address doubles as the open flag, so a begin inside an open list adds to it
    // instead of restarting it.
    if (gBuf.openList) return;
    gBuf.openList = kListAt;
    sceGuStart(GU_SEND, mem::ptr<void>(kListAt), int(kListBytes));
}
void gfxListEnd() {
    if (!gBuf.openList) return;
    sceGuFinish();
    sceGuSendList(0, mem::ptr<void>(kListAt), nullptr);
    // Clearing the flag lets the next begin start over at the same address, which is free again
    // once the list has been sent.
    gBuf.openList = 0;
}
// Whatever id a block names, it resolves to the one texture built for this input.
TexImage* txmFind(u32) { return gTex; }
int txmExtraLevels(const TexImage*) { return 0; }
int txmLevelStride(const TexImage*, int) { return 16; }
void gfxBindClut(const TexImage*, u32) {}
TexImage* gfxBindTexture(u32, u32) { return gTex; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        mem::init();
        vwInit();
        rstMaterialDefaults();
        lgtClearAll();
        sceGuInit();
        mdlScratchAlloc();
        mdlDrawContextInit();
        return true;
    }();
    (void)once;
    if (size > kInputMax) return 0;
    gPool.reset();
    gScratchTop = kScratchAt;
    // The whole window is cleared, so a short input is not followed by bytes of a longer one
    // before it.
    std::memset(mem::ptr<void>(kInputAt), 0, kInputMax);
    std::memcpy(mem::ptr<void>(kInputAt), data, size);
    auto* model = mem::ptr<ModelData>(kInputAt);
    if (!mdlCheckBlock(model, u32(size))) return 0;

    // The pool reset dropped the previous texture, so it is made anew: 64 bytes of header, then
    // 256 of pixels, which is 16 rows at the stride of 16.
    gTex = static_cast<TexImage*>(bump(64 + 256, 16));
    gTex->pixelOffset = 64;
    gTex->widthExp = gTex->heightExp = 4;
    gTex->format = 5;
    auto* work = static_cast<ModelWork*>(memAllocAligned(1, 64, mdlWorkSize(model)));
    if (!work) return 0;
    mdlBuildWork(model, work);
    // The weights are reached through a pointer in the zeroed work area, so this has to follow
    // mdlBuildWork.
    for (u32 t = 0; t < model->morphTargetCount; ++t) work->morphWeights.get()[t] = 0.5f;
    const ScePspFMatrix4 world{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 300, 1}};
    const f32 dir[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1};
    lgtSetKind1(0, dir, white);
    rstSetSecondPass(1);
    mdlDrawNow(model, work, &world);
    mdlDrawInList(model, work, &world);
    mdlDrawPart(model, work, 0);
    mdlListClose();
    (void)mdlIsOutsideView(model, work, &world);
    // Without slots the table has no first entry to read.
    if (model->slotCount) {
        const u8 pairs[2] = {0, u8(mdlSlotTable(model)[0])};
        const ScePspFMatrix4 half{{0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
        mdlTransformMeshUvs(model, pairs, &half, 1);
    }
    const s16 from[3] = {0, 0, 0}, to[3] = {1, 1, 1};
    // This edits the copy in console memory; the fuzzer's own bytes must stay unchanged.
    mdlMoveVertices(model, from, to, 1);
    (void)mdlSlotUvMatrixFor(model, work, model->slotCount ? mdlSlotTable(model)[0] : 0);
    mdlFreeWork(model, work);
    return 0;
}
