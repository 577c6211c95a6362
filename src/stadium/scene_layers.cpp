// The three layer tasks that draw the scene objects and the effect passes.
#include "stadium/stadium_scene.h"

#include "gfx3d/display_core.h"
#include "gfx3d/model_draw.h"
#include "gfx3d/render_state.h"
#include "gfx3d/volatile_memory.h"
#include "stadium/boards_sky.h"
#include "stadium/goal_nets_scene.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_effects.h"
#include "stadium/scene_objects.h"
#include <initializer_list>

namespace {

constexpr u32 kAlphaAboveZero = 13;
constexpr u32 kFrameBufferOnly = 4097;
constexpr u32 kDepthAlways = 0x30000;

// Each layer task asks this first and returns before opening a layer if drawing is disabled, the
// volatile memory is not held or the object array is not allocated.
bool drawing() {
    return stsConditions()->drawEnabled && gfxGetVolatileState() == GFX_VOLATILE_HELD && stsObjects();
}

// Fast draw trades filtering and fog for speed around each layer.
void fastBegin() {
    if (!stsIsFastDraw()) return;
    rstSetNearestFilter(1);
    rstFogOff();
}
void fastEnd() {
    if (!stsIsFastDraw()) return;
    rstSetNearestFilter(0);
    rstFogOn();
}

void alphaTest(u32 v) { rstSetAlphaTestPs2(v); }

}  // namespace

void stsDrawTaskFirst() {
    if (!drawing()) return;
    fastBegin();
    gfxListBeginLayer();
    stsSkyFollow();
    alphaTest(kFrameBufferOnly);
    rstSetDepthTestPs2(kDepthAlways);
    // Object 0 is drawn without fog unless it is night; fog is turned on again before group 1.
    if (!stsConditions()->night) rstFogOff();
    stsDrawObject(0);
    rstFogOn();
    stsDrawObjectGroup(1);
    alphaTest(kAlphaAboveZero);
    // These are the objects of group 2, named one by one because a group draws in index order and
    // would put 25 last instead of straight after 4.
    for (int n : {4, 25, 5, 6, 7}) stsDrawObject(n);
    rstAlphaDefaults();
    rstDepthDefaults();
    stfxDrawPassFront();
    gfxListEndLayer();
    fastEnd();
}

void stsDrawTaskStands() {
    if (!drawing()) return;
    fastBegin();
    gfxListBeginLayer();
    stsScrollBoards();
    alphaTest(kAlphaAboveZero);
    rstDepthDefaults();
    for (int g : {3, 4, 5}) stsDrawObjectGroup(g);
    stfxDrawPassCrowd();
    // Group 8 and the glow pass both start under this alpha and depth state, but only group 8 goes
    // without fog. The usual state must return before groups 7 and 6.
    alphaTest(kFrameBufferOnly);
    rstSetDepthTestPs2(kDepthAlways);
    rstFogOff();
    stsDrawObjectGroup(8);
    rstFogOn();
    stfxDrawPassGlow();
    alphaTest(kAlphaAboveZero);
    rstDepthDefaults();
    stsDrawObjectGroup(7);
    stsDrawObjectGroup(6);
    gfxListEndLayer();
    fastEnd();
}

void stsDrawTaskLast() {
    if (!drawing()) return;
    fastBegin();
    gfxListBeginLayer();
    stfxDrawPassAir();
    alphaTest(kAlphaAboveZero);
    rstDepthDefaults();
    stsDrawObjectGroup(9);
    stsDriveGoalNets();
    alphaTest(kFrameBufferOnly);
    stfxDrawPassFlash();
    gfxListEndLayer();
    fastEnd();
    // The flash pass ran under a changed alpha test, so both defaults are put back for whatever
    // draws next.
    rstAlphaDefaults();
    rstDepthDefaults();
}
