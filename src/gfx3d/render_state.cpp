/*
 * Holds one shared render state and one set of switches that setters fill in and rstSend turns
 * into GU calls. The setters only store values, so a change reaches the GU at the next rstSend.
 * Test values in the earlier console's TEST layout are translated to GU function numbers while
 * being stored, and rstSend can pass them on unchanged.
 */
#include "gfx3d/render_state.h"

#include "console/gu.h"
#include "gfx3d/view.h"

namespace {

RenderState gRs{};
RenderSwitches gSw{};

// GU test functions for the TEST register's alpha methods.
constexpr u32 kAlphaMethod[8] = {0, 1, 4, 5, 2, 7, 6, 3};
// Indexed by the two-bit depth method of TEST: never, always, greater or equal, greater.
constexpr u32 kDepthMethod[4] = {0, 1, 7, 6};

}  // namespace

RenderState& rstState() { return gRs; }
RenderSwitches& rstSwitches() { return gSw; }

void rstMaterialDefaults() {
    for (f32& c : gSw.ambient) c = 1.0f;
    gSw.secondPassTex = 0;
}

void rstAlphaDefaults() {
    // Function 1 passes every fragment, so these defaults let everything through even while
    // alphaTestOn is still set.
    gRs.alphaFunc = 1;
    gRs.alphaRef = 0;
    gRs.alphaMask = 255;
}

void rstBlendDefaults() {
    gRs.blendOp = 0;
    gRs.blendSrc = 2;
    gRs.blendDst = 3;
    gRs.blendFixA = 0;
    gRs.blendFixB = 0;
}

void rstDepthDefaults() {
    gRs.depthTestOn = 1;
    gRs.depthFunc = 7;
    gRs.depthMask = 0;
}
void rstDepthReset() { rstDepthDefaults(); }

void rstResetAll() {
    rstAlphaDefaults();
    gRs.cullOn = 0;
    rstDepthDefaults();
    rstBlendDefaults();
}

void rstSetCulling(int on, int mode) {
    gRs.cullOn = u8(on);
    gRs.cullMode = u8(mode);
}

void rstSetDepthTestPs2(u32 testValue) {
    gRs.depthTestOn = 1;
    // The method sits in bits 17 and 18: 0x50000 gives index 2, which becomes GU function 7.
    gRs.depthFunc = kDepthMethod[(testValue >> 17) & 3];
}

void rstSetAlphaTestPs2(u32 test) {
    gRs.alphaRef = (test >> 4) & 0xff;
    gRs.alphaMask = 255;
    if (!(test & 1)) {
        gRs.alphaTestOn = 0;
        gRs.alphaFunc = 1;
        return;
    }
    gRs.alphaTestOn = 1;
    // Cleared before the method is examined, so a mask left by an earlier colour-only setting does
    // not outlive it.
    gRs.depthMask = 0;
    const u32 method = (test >> 1) & 7;
    // For example 0x1001 has the test on, method 0 and fail mode 1: colour is written and depth is
    // not.
    if (method == 0 && ((test >> 12) & 3) == 1) {
        // Never passes, but the failed fragments still write their colour.
        gRs.alphaTestOn = 0;
        gRs.alphaFunc = 1;
        gRs.depthMask = 1;
        return;
    }
    gRs.alphaFunc = kAlphaMethod[method];
}

void rstFogOff() { gSw.fogSuppressed = 1; }
void rstFogOn() { gSw.fogSuppressed = 0; }
void rstStencilModeOff() { gSw.stencilMode = 0; }
void rstClipPlanesOn() { gSw.clipPlanes = 1; }
void rstClipPlanesOff() { gSw.clipPlanes = 0; }
void rstSetSecondPass(u32 texId) { gSw.secondPassTex = texId; }
void rstSetDepthOffset(u32 v) { gSw.depthOffset = v; }
u32 rstGetDepthOffset() { return gSw.depthOffset; }
void rstClearDepthOffset() { gSw.depthOffset = 0; }

void mdlDrawOnlyTex(u32 texId) {
    // At most one of the two filters is nonzero, so each setter clears the other; 0 in both means
    // no filter.
    gSw.onlyTex = texId;
    gSw.exceptTex = 0;
}
void mdlDrawAllExceptTex(u32 texId) {
    gSw.exceptTex = texId;
    gSw.onlyTex = 0;
}
void mdlTexFilterOff() { gSw.onlyTex = gSw.exceptTex = 0; }
u32 mdlTexFilterOnly() { return gSw.onlyTex; }
u32 mdlTexFilterExcept() { return gSw.exceptTex; }

void rstTakeAmbient() {
    const f32* a = vwState().ambient;
    for (int i = 0; i < 3; ++i) gSw.ambient[i] = a[i];
    gSw.ambient[3] = 1.0f;
}

void rstSend() {
    sceGuShadeModel(1);
    sceGuFrontFace(1);
    sceGuTexMapMode(0, 0, 0);
    sceGuBlendFunc(int(gRs.blendOp), int(gRs.blendSrc), int(gRs.blendDst), gRs.blendFixA, gRs.blendFixB);
    sceGuEnable(GU_BLEND);
    sceGuTexFunc(0, 1);
    sceGuTexScale(8, 8);
    sceGuTexOffset(-8, -8);
    sceGuTexFilter(1, 1);
    if (gRs.alphaTestOn) {
        sceGuAlphaFunc(int(gRs.alphaFunc), int(gRs.alphaRef), int(gRs.alphaMask));
        sceGuEnable(GU_ALPHA_TEST);
    } else {
        sceGuDisable(GU_ALPHA_TEST);
    }
    if (gRs.depthTestOn) {
        sceGuDepthFunc(int(gRs.depthFunc));
        sceGuEnable(GU_DEPTH_TEST);
    } else {
        sceGuDisable(GU_DEPTH_TEST);
    }
    sceGuDepthMask(int(gRs.depthMask));
    if (gSw.stencilMode) {
        sceGuDisable(GU_TEXTURE_2D);
        sceGuEnable(GU_STENCIL_TEST);
        sceGuStencilFunc(2, 0, 255);
        sceGuStencilOp(0, 3, 3);
    }
    if (gSw.clipPlanes) sceGuEnable(GU_CLIP_PLANES);
    const ViewState& v = vwState();
    // The cast goes through s32 because converting a negative float straight to unsigned is
    // undefined. A centreOffsetX of 8 gives 1800.
    sceGuOffset(unsigned(s32(1808.0f - v.centreOffsetX)), unsigned(s32(1912.0f - v.centreOffsetY)));
}
