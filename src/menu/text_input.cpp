/*
 * Drives a text entry overlay in three stages kept in gState: open it, hand it the parameters and
 * begin, then poll until the result is 1 or 2 and close it.
 */
#include "menu/text_input.h"

#include "overlays/ime/ime.h"
#include "runtime/overlay.h"

namespace {

int gState = 0;

}  // namespace

int mnTextInputStep(s32 a, s32 b, s32 c, s32 d, s32 maxLength, s32 f, char* buffer, s32 h) {
    switch (gState) {
    case 0:
        if (ovlIsAreaReady(kImoArea) && imoOpen(kImoArea)) gState = 1;
        return 0;
    case 1:
        imoSetParams(a, b, c, d, maxLength, f, buffer, h);
        imoSetBuffer(buffer);
        imoResetState();
        imoSetValueA(a);
        imoSetValueB(b);
        imoConfigure(c, d, 0, maxLength, f, 0, h);
        imoBegin();
        gState = 2;
        return 0;
    default: break;
    }
    const int r = imoPoll(a, b, c, d, maxLength, f, buffer, h);
    if (r != 1 && r != 2) return 0;
    // The length passed is maxLength + 1, so for maxLength 8 buffer needs room for 9 chars.
    if (r == 1 && buffer && maxLength >= 0) imoGetText(buffer, maxLength + 1);
    imoEnd();
    imoClose();
    gState = 0;
    return r;
}

int mnTextInputState() { return gState; }
void mnTextInputReset() { gState = 0; }
