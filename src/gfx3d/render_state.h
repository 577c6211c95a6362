// The render state of model drawing: one record the draw tasks describe and
// the renderer sends whole before the meshes of every model.
#pragma once

#include "console/types.h"

struct RenderState {
    u32 alphaFunc;
    u32 alphaRef;
    u32 alphaMask;
    u32 alphaTestOn;
    u8 cullOn;       // 1: cullMode decides for every mesh; 0: each mesh's own flag
    u8 cullMode;
    u8 pad[2];
    u32 depthTestOn;
    u32 depthFunc;
    u32 depthMask;   // 1 = no depth writes
    u32 blendOp, blendSrc, blendDst, blendFixA, blendFixB;
};

struct RenderSwitches {
    u8 fogSuppressed;
    u8 stencilMode;
    u8 clipPlanes;
    u32 stencilColour;
    f32 ambient[4];
    u32 secondPassTex;
    u32 depthOffset;
    u32 onlyTex, exceptTex;
    u32 levelMode;
    f32 levelBias, levelSlope;
};

RenderState& rstState();
RenderSwitches& rstSwitches();

void rstMaterialDefaults();
// The per-frame defaults, at the start of every 3D frame.
void rstResetAll();
void rstAlphaDefaults();
void rstBlendDefaults();
void rstDepthDefaults();
void rstDepthReset();
void rstSetCulling(int on, int mode);
// Alpha and depth tests given as the earlier console's TEST register value.
void rstSetDepthTestPs2(u32 testValue);
void rstSetAlphaTestPs2(u32 testValue);
void rstFogOff();
void rstFogOn();
void rstStencilModeOff();
void rstClipPlanesOn();
void rstClipPlanesOff();
void rstSetSecondPass(u32 texId);
void rstSetDepthOffset(u32 v);
u32 rstGetDepthOffset();
void rstClearDepthOffset();
void mdlDrawOnlyTex(u32 texId);
void mdlDrawAllExceptTex(u32 texId);
void mdlTexFilterOff();
u32 mdlTexFilterOnly();
u32 mdlTexFilterExcept();
void rstTakeAmbient();
void rstSend();
