/*
 * Runs the frame cycle around the display lists. Start-up sets the GE state and the buffers; the
 * frame start resets the render state and sends the view and projection matrices; the end of frame
 * waits for the GE and the vertical blank, swaps the buffers and clears the new draw buffer. Swap
 * and clear use two small lists of their own, so they do not depend on room in the shared list
 * buffer. The hold after a resume and the two-vblank request are carried from call to call in one
 * state record.
 */
#include "gfx3d/display_frame.h"

#include "console/display.h"
#include "console/ge/ge.h"
#include "console/gu.h"
#include "console/memory.h"
#include "gfx3d/lights.h"
#include "gfx3d/model_draw.h"
#include "gfx3d/render_state.h"
#include "gfx3d/vblank.h"
#include "gfx3d/view.h"
#include "runtime/platform.h"

#include <cmath>

namespace {

constexpr u32 kPrivateListBytes = 256;

struct FrameEnd {
    u32 clearWord = 0;
    u32 lastVcount = 0;
    u32 twoVblankRequest = 0;
    void (*endFrameHook)() = nullptr;
    s32 swapSkip = 0;
    s32 swapCountdown = 2;
    u32 displayParam = 2;
    u32 fogColour = 0;
    u32 drawBuffer = kGfxFrameBufferA;   // EDRAM offsets
    u32 displayBuffer = kGfxFrameBufferB;
};

FrameEnd gF;
u32 gEndFrames = 0;
GfxFrameCounts gCounts{};

// Two separate blocks, because gfxEndFrame sends the clear list right after the swap list without
// a sync between them; in a single block the clear would overwrite commands the GE may still be
// reading.
struct Lists {
    u8* swapList;
    u8* clearList;
};

Lists& lists() {
    static Lists l{static_cast<u8*>(mem::staticAlloc(kPrivateListBytes, 16)),
                   static_cast<u8*>(mem::staticAlloc(kPrivateListBytes, 16))};
    return l;
}

// The GU buffer calls take offsets from the EDRAM base in the form of pointers, so this only
// changes the type.
void* edram(u32 offset) { return reinterpret_cast<void*>(std::uintptr_t(offset)); }

u32 edramBase() { return mem::addrOf(sceGeEdramGetAddr()); }

void clearIn(u8* list, u32 colour) {
    sceGuStart(GU_SEND, list, int(kPrivateListBytes));
    sceGuClearColor(colour);
    sceGuClear(GU_COLOR_BUFFER_BIT | GU_STENCIL_BUFFER_BIT | GU_DEPTH_BUFFER_BIT | GU_FAST_CLEAR_BIT);
    sceGuFinish();
    sceGuSendList(0, list, nullptr);
    ++gCounts.clearLists;
}

void swap() {
    void* fb = sceGuSwapBuffers();
    gF.displayBuffer = gF.drawBuffer;
    // Keeps the offset within EDRAM and drops the base: 0x04044000 becomes 0x44000, which is
    // kGfxFrameBufferB.
    gF.drawBuffer = mem::addrOf(fb) & 0x1fffff;
    u8* list = lists().swapList;
    sceGuStart(GU_SEND, list, int(kPrivateListBytes));
    sceGuDrawBufferList(GU_PSM_5551, fb, 512);
    sceGuFinish();
    sceGuSendList(0, list, nullptr);
    ++gCounts.swapLists;
}

bool heldOrLent() { return gfxGetVolatileState() == GFX_VOLATILE_HELD || gfxIsVolatileLent(); }

}  // namespace

void gfxInit() {
    // A second start-up (the tests) begins from a fresh engine.
    gfxListRelease();
    gfxVolatileReset();
    // Has to come after gfxListRelease, which still needs the buffer's base and size to clear it.
    gfxListResetForInit();
    gfxIndicatorsReset();
    gF = FrameEnd{};
    gCounts = GfxFrameCounts{};
    mdlSetListOwner(0);

    gF.clearWord = 0;
    sceGuInit();
    u8* list = lists().clearList;
    sceGuStart(GU_SEND, list, int(kPrivateListBytes));
    sceGuDrawBuffer(GU_PSM_5551, edram(kGfxFrameBufferA), 512);
    sceGuDispBuffer(480, 272, edram(kGfxFrameBufferB), 512);
    sceGuDepthBuffer(edram(kGfxDepthBuffer), 512);
    // Centres the screen in the GE's 4096 x 4096 drawing space: 2048 - 240 = 1808 and 2048 - 136 =
    // 1912.
    sceGuOffset(1808, 1912);
    sceGuViewport(2048, 2048, 480, 272);
    // Depth runs backwards, near at 65535 and far at 0, which is why the depth buffer is cleared
    // to 0 below.
    sceGuDepthRange(65535, 0);
    sceGuScissor(0, 0, 480, 272);
    const u32 base = edramBase();
    const u32 size = sceGeEdramGetSize();
    static const ScePspIMatrix4 kDither{{-4, 0, -3, 1, 2, -2, 3, -1, -3, 1, -4, 0, 3, -1, 2, -2}};
    sceGuSetDither(&kDither);
    sceGuEnable(GU_DITHER);
    sceGuEnable(GU_SCISSOR_TEST);
    sceGuEnable(GU_DEPTH_TEST);
    sceGuDepthFunc(7);
    sceGuEnable(GU_TEXTURE_2D);
    sceGuDisable(GU_CLIP_PLANES);
    sceGuDisable(GU_FOG);
    sceGuTexLevelMode(0, 0.0f);
    sceGuClearColor(0);
    sceGuClearDepth(0);
    sceGuClearStencil(0);
    sceGuClear(GU_COLOR_BUFFER_BIT | GU_STENCIL_BUFFER_BIT | GU_DEPTH_BUFFER_BIT);
    sceGuFinish();
    sceGuSendList(0, list, nullptr);
    // This list was built in the clear list's memory, so it must be finished before a frame end
    // writes there again.
    sceGuSync(0, 0);
    vblInit();
    sceDisplayWaitVblankStart();
    gF.lastVcount = u32(sceDisplayGetVcount());
    gF.twoVblankRequest = 0;
    gF.endFrameHook = nullptr;
    sceGuDisplay(1);
    // The pool gets what lies behind the depth buffer: of 0x200000 bytes of EDRAM, 0x134000 remain
    // after 0xcc000.
    gfxVramSetPool(mem::ptr<void>(base + kGfxVramPool), size - kGfxVramPool);
    gfxVolatileAcquire();
}

void gfxFrameStartTask() {
    rstResetAll();
    const f32* fog = vwState().fogColour;
    // Keeps the low eight bits of the whole part, so values wrap rather than saturate: 255.0 gives
    // 255, 256.0 gives 0.
    auto channel = [](f32 c) { return u32(s32(std::floor(c))) & 0xff; };
    gF.fogColour = channel(fog[0]) | channel(fog[1]) << 8 | channel(fog[2]) << 16;
    lgtMarkDirty();
    // Owner 0 means that no list is claimed, so the task opens one and marks it with 2. The test
    // at the end closes only a list opened here; under another owner the matrices go into that
    // owner's list.
    if (mdlListOwner() == 0) {
        gfxListBegin(0);
        mdlSetListOwner(2);
    }
    sceGuSetMatrix(GU_VIEW, vwGetIdentityMatrix());
    sceGuSetMatrix(GU_PROJECTION, vwGetProjectionMatrix());
    if (mdlListOwner() == 2) {
        gfxListEnd();
        mdlSetListOwner(0);
    }
}

void gfxEmptyTask() {}

void gfxEndFrame(int is3dOn) {
    // A frame without 3D drops a pending two-vblank request, so it waits for a single vertical
    // blank.
    if (!is3dOn && gF.twoVblankRequest) {
        gF.twoVblankRequest = 0;
        pltPadStickArm();
    }
    if (gF.endFrameHook) gF.endFrameHook();
    gfxDrawResumeIndicator(int(gF.twoVblankRequest));
    gfxDrawBusyIndicator(int(gF.twoVblankRequest));
    sceGuSync(0, 0);
    sceDisplayWaitVblankStartCB();
    u32 vcount = u32(sceDisplayGetVcount());
    if (gF.twoVblankRequest) {
        // The second wait is made only if a single blank has passed since the last frame. With
        // lastVcount 100, a count of 101 waits on to 102, while a frame that already arrives at
        // 102 goes straight on.
        if (vcount == gF.lastVcount + 1) {
            sceDisplayWaitVblankStart();
            vcount = u32(sceDisplayGetVcount());
        }
        gF.twoVblankRequest = 0;
    }
    gF.lastVcount = vcount;
    gfxSwapBuffers();
    // A start-up that found the volatile memory taken tries again until it has it once.
    if (!gfxVolatileEverHeld() && gfxGetVolatileState() == GFX_VOLATILE_RELEASED && !gfxIsVolatileLent())
        gfxVolatileAcquire();
    // Comes after the swap, so the clear falls on the buffer that the next frame draws into. The
    // clear word is used up by it: a caller who wants an alpha other than 0 sets it again for each
    // frame.
    if (heldOrLent()) {
        clearIn(lists().clearList, gF.clearWord);
        gF.clearWord = 0;
    }
    ++gEndFrames;
}

// While resuming, two swaps go through and later calls keep the picture as it is. The first call
// after the resume is skipped too, because swapSkip is still 1, and then each call swaps again.
void gfxSwapBuffers() {
    if (gfxIsResuming()) {
        gF.swapSkip = 1;
        if (gF.swapCountdown <= 0) return;
        gF.swapCountdown -= 1;
        swap();
        return;
    }
    gF.swapCountdown = 2;
    if (gF.swapSkip > 0) {
        gF.swapSkip -= 1;
        return;
    }
    swap();
}

void gfxWaitVblankSwap() {
    gfxDrawResumeIndicator(0);
    gfxDrawBusyIndicator(0);
    sceGuSync(0, 0);
    sceDisplayWaitVblankStartCB();
    gfxSwapBuffers();
}

void gfxClearScreen(u32 colour) { clearIn(lists().clearList, colour); }
void gfxSync() { sceGuSync(0, 0); }
// Only the alpha is kept and the colour stays black: an alpha of 128 gives 0x80000000.
void gfxSetClearAlpha(u32, u32, u32, u32 a) { gF.clearWord = a << 24; }
void gfxSetEndFrameHook(void (*fn)()) { gF.endFrameHook = fn; }

void gfxRequestTwoVblankFrame() {
    gF.twoVblankRequest = 1;
    pltPadStickReset();
}

namespace { u32 gStepFlag = 0; }
void gfxStepBegin() {
    gStepFlag = 1;
    pltPadStickReset();
}
u32 gfxStepFlag() { return gStepFlag; }

int gfxGetScreenWidth() { return 480; }
int gfxGetScreenHeight() { return 272; }
void gfxSetDisplayParam(int v) { gF.displayParam = v ? u32(v) : 1u; }
int gfxGetDisplayParam() { return int(gF.displayParam); }
void gfxEmptyHook(int) {}
void gfxEmptyHook2(int) {}
int gfxStubZero1() { return 0; }
int gfxStubZero2() { return 0; }
int gfxStubZero3() { return 0; }

u32 gfxFrameFogColour() { return gF.fogColour; }
u32 gfxClearWord() { return gF.clearWord; }
u32 gfxDisplayBufferAddr() { return edramBase() + gF.displayBuffer; }
u32 gfxDrawBufferAddr() { return edramBase() + gF.drawBuffer; }

u32 gfxEndFrameCount() { return gEndFrames; }
GfxFrameCounts gfxFrameCounts() { return gCounts; }
