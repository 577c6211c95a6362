/*
 * Lends out one buffer, piece by piece, for the GE lists of a frame. Opening starts a list behind
 * those already closed; closing finishes it, sends it and advances the used mark, and the frame
 * reset moves that mark back to the start. General and layer lists share one open state, so only
 * one list of either kind can be open at a time.
 */
#include "gfx3d/display_core.h"

#include "console/gu.h"
#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/model_draw.h"

#include <cstring>

namespace {

DisplayListBuffer gBuf{};
u32 gRefused = 0;

constexpr u32 kListBufferBytes = 0x80000;
// The least a list needs: a few commands, FINISH and END.
constexpr u32 kMinListRoom = 64;

void open(u8 kind) {
    if (gBuf.openState != 0 || !gBuf.base) return;
    if (u64(gBuf.used) + kMinListRoom > gBuf.size) {
        if (gRefused++ == 0) logf("gfx: display-list buffer full (%u of %u bytes); lists refused", gBuf.used, gBuf.size);
        return;
    }
    gBuf.openList = gBuf.frameStart + gBuf.used;
    sceGuStart(GU_SEND, mem::ptr<void>(gBuf.openList), int(gBuf.size - gBuf.used));
    gBuf.openState = kind;
}

void close(u8 kind) {
    // Only the matching end closes a list: gfxListEnd leaves an open layer list alone.
    if (gBuf.openState != kind) return;
    const int n = sceGuFinishId(0);
    // With 1000 bytes used, a list of 200 moves the mark to 1456. A sum beyond the buffer is cut
    // to its size, and open then refuses further lists until the rewind.
    const u64 used = u64(gBuf.used) + u32(n) + kGfxListGap;
    gBuf.used = used > gBuf.size ? gBuf.size : u32(used);
    sceGuSendList(0, mem::ptr<void>(gBuf.openList), nullptr);
    gBuf.openList = 0;
    gBuf.openState = 0;
}

void rewind() {
    gBuf.frameStart = gBuf.base;
    gBuf.used = 0;
}

void installed() {
    mdlDrawContextInit();
    sceGuSetCallback(GU_CALLBACK_FINISH, gfxListFinishCallback);
    rewind();
}

}  // namespace

int gfxListIsReady() { return gBuf.base ? 1 : 0; }

void gfxListBegin(int) { open(1); }
void gfxListEnd() { close(1); }
void gfxListBeginLayer() { open(2); }
void gfxListEndLayer() { close(2); }

void gfxListResetFrame() { rewind(); }

void gfxListFinishCallback(int) {}

void gfxListAllocBuffer() {
    void* p = gfxVolatileAllocBottom(kListBufferBytes);
    gBuf.base = mem::addrOf(p);
    gBuf.size = p ? kListBufferBytes : 0;
    gBuf.openList = 0;
    gBuf.openState = 0;
    installed();
}

void gfxListSetBuffer(void* buffer, u32 size) {
    gBuf.base = mem::addrOf(buffer);
    gBuf.size = buffer ? size : 0;
    gBuf.openList = 0;
    gBuf.openState = 0;
    installed();
}

void gfxListRelease() {
    // The GE may still be reading lists from the buffer, so it has to finish before the memory is
    // cleared and given up.
    sceGuSync(0, 0);
    if (gBuf.base) {
        std::memset(mem::ptr<void>(gBuf.base), 0, gBuf.size);
        gBuf.base = 0;
    }
    gBuf.frameStart = 0;
    gBuf.used = 0;
    gBuf.openList = 0;
    gBuf.openState = 0;
}

const DisplayListBuffer& gfxListBuffer() { return gBuf; }
u32 gfxListRefusedCount() { return gRefused; }

void gfxListResetForInit() {
    gBuf = DisplayListBuffer{};
    gRefused = 0;
}
