#include "gfx3d/model_draw.h"

#include "console/memory.h"
#include "gfx3d/volatile_memory.h"

#include <cstring>
#include <initializer_list>

namespace {

DrawContext gBuiltIn{};
DrawContext gNone{};
const DrawContext* gCurrent = &gNone;
int gListOwner = 0;
ScePspFMatrix4 gClip{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

u32 takeBlock() { return mem::addrOf(gfxVolatileAllocBottom(kMdlScratchBytes)); }

}  // namespace

void mdlScratchAlloc() {
    gBuiltIn.jointMatrices = takeBlock();
    gBuiltIn.skinMatrices = takeBlock();
    gBuiltIn.morphPositions = takeBlock();
}

void mdlScratchRelease() {
    for (u32* block : {&gBuiltIn.jointMatrices, &gBuiltIn.skinMatrices, &gBuiltIn.morphPositions}) {
        if (*block) std::memset(mem::ptr<void>(*block), 0, kMdlScratchBytes);
        *block = 0;
    }
}

void mdlDrawContextInit() {
    gBuiltIn.textureLevelBits = 1;
    gBuiltIn.nearestFilter = 0;
    gCurrent = &gBuiltIn;
}

const DrawContext* mdlCurrentContext() { return gCurrent; }

int mdlListOwner() { return gListOwner; }
void mdlSetListOwner(int owner) { gListOwner = owner; }

const ScePspFMatrix4* mdlCurrentClipMatrix() { return &gClip; }
void mdlSetCurrentClipMatrix(const ScePspFMatrix4* m) {
    if (m) gClip = *m;
}
