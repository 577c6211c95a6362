#include "gfx3d/dialog_frame.h"

#include "console/display.h"
#include "console/gu.h"

// Weak: the display core gives the full forms (indicators, clears, swap).
__attribute__((weak)) void gfxSync() { sceGuSync(0, 0); }
__attribute__((weak)) void gfxClearScreen(u32) {}
__attribute__((weak)) void gfxWaitVblankSwap() {
    sceGuSync(0, 0);
    sceDisplayWaitVblankStartCB();
}
