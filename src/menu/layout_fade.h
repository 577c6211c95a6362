// The layout fade: one global fade of a layout instance in and out, stepped
// by its owner once a frame.
#pragma once

#include "console/types.h"

struct LayoutInst;

struct MnFadeState {
    s32 frames;      // 4 at start and after every finished fade-out
    s32 framesInUse;
    LayoutInst* inst;
    s32 opacity;
    s32 step;        // 0 idle, 1 fading in, 2 shown, 3 fading out, 4 faded out
};

int mnFadeInStep(LayoutInst* inst);
int mnFadeOutStep();
void mnFadeCancel();
const MnFadeState& mnFadeState();
void mnFadeForget();   // program start
