// View state: screen size, clip distances and fog range of the projection.
#pragma once

#include "console/types.h"
void vwInit();
void vwSetScreenSize(int width, int height);
void vwSetFarClip(f32 far);
void vwSetFogRange(f32 near, f32 far);
f32 vwGetNearClip();
f32 vwGetFarClip();
int vwGetScreenWidth();
int vwGetScreenHeight();

// Fog and the view matrix, as the model drawing state reads them.
void vwSetFogLevel(int level);              // 0..255; 0 switches the renderer's fog off
void vwSetFogColor(f32 r, f32 g, f32 b);    // 0.0..255.0 each
int vwGetFogLevel();
f32 vwGetFogNear();
f32 vwGetFogFar();
void vwGetFogColor(f32* rgb);
void vwSetViewMatrix(const f32* m);         // 16 floats, four rows
const f32* vwGetViewMatrix();
