#include "overlays/select1/select1_pad_codes.h"

#include "runtime/pad.h"

namespace {
// The overlay's two tables of this frame's codes, one entry per pad: the
// directions step on the pad's repeats, so a held direction moves on; the
// buttons count on their press only.
struct PadCodeTables {
    u8 direction[8];
    u8 button[8];
};
PadCodeTables gCodes;

void fill(int pad) {
    const u32 pressed = padGetPressed(pad), repeat = padGetRepeat(pad) | pressed;
    u8 d = 0, b = 0;
    if (repeat & PAD_UP) d |= kS1oUp;
    if (repeat & PAD_DOWN) d |= kS1oDown;
    if (repeat & PAD_LEFT) d |= kS1oLeft;
    if (repeat & PAD_RIGHT) d |= kS1oRight;
    if (pressed & PAD_CROSS) b |= kS1oDecide;
    if (pressed & PAD_TRIANGLE) b |= kS1oCancel;
    if (pressed & PAD_SQUARE) b |= kS1oReset;
    gCodes.direction[pad] = d;
    gCodes.button[pad] = b;
}
}  // namespace

u32 s1oPadCodes(int pad) {
    if (pad < 0 || pad > 7) return 0;
    // Read as the pad stands now, so a screen never sees another frame's codes.
    fill(pad);
    return u32(gCodes.direction[pad]) | gCodes.button[pad];
}
