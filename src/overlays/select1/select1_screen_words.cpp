/*
 * Repacks one pad's codes of this frame into two words for the set-up screens. s1oPadCodes gives 0
 * for a pad outside 0-7, but START and SELECT are read directly and need their own range check.
 */
#include "overlays/select1/select1_screen_words.h"

#include "overlays/select1/select1_pad_codes.h"
#include "runtime/pad.h"

u32 s1oSetupScreenData(int pad) {
    const u32 c = s1oPadCodes(pad);
    u32 w = 0;
    if (c & kS1oRight) w |= 0x80;
    if (c & kS1oLeft) w |= 0x40;
    if (c & kS1oDown) w |= 0x20;
    if (c & kS1oUp) w |= 0x10;
    return w;
}

u32 s1oPadDecision(int pad) {
    const u32 c = s1oPadCodes(pad);
    u32 w = 0;
    if (c & kS1oDecide) w |= 1;
    if (c & kS1oCancel) w |= 2;
    if (pad >= 0 && pad < 8 && (padGetPressed(pad) & PAD_START)) w |= 4;
    if (pad >= 0 && pad < 8 && (padGetPressed(pad) & PAD_SELECT)) w |= 8;   // the pad's help
    return w;
}
