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
