/*
 * Fades a single layout instance in and out through the shared gFade state, one opacity step per
 * call. The owner calls mnFadeInStep until it returns 1, and later mnFadeOutStep until it returns
 * 1, which also resets the state for the next fade.
 */
#include "menu/layout_fade.h"

#include "gfx2d/layout.h"

namespace {
MnFadeState gFade{4, 0, nullptr, 0, 0};
}

int mnFadeInStep(LayoutInst* inst) {
    switch (gFade.step) {
    case 0: {
        gFade.inst = inst;
        const f32 sceneZ = inst && inst->scene ? f32(inst->scene->z) : -65536.0f;
        lytSetDepth(inst, 875.0f - sceneZ);
        gFade.opacity = 0;
        lytSetOpacity(inst, 0);
        lytSetVisible(inst, 1);
        gFade.framesInUse = gFade.frames > 0 ? gFade.frames : 1;
        gFade.step = 1;
        return 0;
    }
    case 1:
        // With 4 frames the step is 255 / 4 = 63: opacity goes 63, 126, 189, 252, then 315 is
        // clamped to 255, so the rise takes five calls.
        gFade.opacity += 255 / gFade.framesInUse;
        if (gFade.opacity > 254) gFade.opacity = 255, gFade.step = 2;
        lytSetOpacity(inst, gFade.opacity);
        return 0;
    default: return 1;
    }
}

int mnFadeOutStep() {
    // Step 4 lands here one call after the instance was hidden, and only then is 1 returned.
    if (!gFade.inst || gFade.step == 0 || gFade.step == 1 || gFade.step == 4) {
        gFade.frames = 4;
        gFade.inst = nullptr;
        gFade.step = 0;
        return 1;
    }
    gFade.step = 3;
    gFade.opacity -= 255 / gFade.framesInUse;
    if (gFade.opacity <= 0) {
        lytSetVisible(gFade.inst, 0);
        gFade.opacity = 0;
        gFade.step = 4;
    }
    lytSetOpacity(gFade.inst, gFade.opacity);
    return 0;
}

void mnFadeCancel() {
    lytSetVisible(gFade.inst, 0);
    gFade.inst = nullptr;
    gFade.step = 0;
}

const MnFadeState& mnFadeState() { return gFade; }
void mnFadeForget() { gFade = MnFadeState{4, 0, nullptr, 0, 0}; }
