// Model drawing: the draw context with its three scratch blocks in the volatile
// memory, the owner of the display list the models draw into, and the
// object-to-clip matrix of the model being drawn.
#pragma once

#include "console/gu.h"
#include "console/types.h"

inline constexpr u32 kMdlScratchBytes = 4096;

struct DrawContext {
    u32 jointMatrices;   // scratch block addresses in console memory, 0 while none
    u32 skinMatrices;
    u32 morphPositions;
    u32 textureLevelBits;
    u32 nearestFilter;
};

// Takes the three scratch blocks from the bottom of the volatile memory.
void mdlScratchAlloc();
// Zeroes and forgets them.
void mdlScratchRelease();
// Makes the built-in context current with the three blocks.
void mdlDrawContextInit();
const DrawContext* mdlCurrentContext();

// 0 no display list opened here, 1 one model's own list, 2 a list kept open for a run.
int mdlListOwner();
void mdlSetListOwner(int owner);

const ScePspFMatrix4* mdlCurrentClipMatrix();
void mdlSetCurrentClipMatrix(const ScePspFMatrix4* m);
