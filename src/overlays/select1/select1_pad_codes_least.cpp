#include "overlays/select1/select1_pad_codes.h"

#include "runtime/pad.h"

// Until the scene overlay keeps its own tables the codes come from the pad's
// presses and repeats of this frame.
u32 s1oPadCodes(int pad) {
    if (pad < 0 || pad > 7) return 0;
    const u32 pressed = padGetPressed(pad), repeat = padGetRepeat(pad) | pressed;
    u32 c = 0;
    if (pressed & PAD_CROSS) c |= kS1oDecide;
    if (pressed & PAD_TRIANGLE) c |= kS1oCancel;
    if (pressed & PAD_SQUARE) c |= kS1oReset;
    if (repeat & PAD_UP) c |= kS1oUp;
    if (repeat & PAD_DOWN) c |= kS1oDown;
    if (repeat & PAD_LEFT) c |= kS1oLeft;
    if (repeat & PAD_RIGHT) c |= kS1oRight;
    return c;
}
