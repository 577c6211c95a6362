// View state: the camera's view, the projection handed to the GE, the screen
// view other modules measure with, fog and ambient settings, the view-volume
// tests, and the small angle and clamp helpers of the engine.
#pragma once

#include "console/gu.h"
#include "console/types.h"

// Matrices are row by row for row vectors (p' = p x M, translation in row 3).
struct ViewState {
    f32 fogColour[4];      // 0..255 per channel; the fourth lane stays 0
    f32 fogNear, fogFar;
    f32 fogC0, fogC1;      // fog value = fogC0 + fogC1 / depth
    u8 fogLevel;           // 0 switches the renderer's fog off
    f32 ambient[4];        // 0..1, alpha 1
    f32 lightScale[4];
    f32 screenDistance;
    s32 viewportWidth, viewportHeight;
    s32 screenWidth, screenHeight;
    f32 nearClip, farClip;
    f32 centreOffsetX, centreOffsetY;
    s32 zMin, zMax;
    ScePspFMatrix4 screenMatrix;
    ScePspFMatrix4 inputView;
    ScePspFMatrix4 view;
    ScePspFMatrix4 screenView;
    ScePspFMatrix4 projection;
    ScePspFMatrix4 viewport;
    ScePspFMatrix4 unit;
    u8 dirty;
};

inline constexpr f32 kVwAspect = 1.984375f;

void vwInit();
void vwSetDefaults();
void vwUpdateMatrices();
const ViewState& vwState();

void vwSetFogLevel(int level);
void vwSetFogRange(f32 near, f32 far);
void vwSetFogColor(f32 r, f32 g, f32 b);
void vwSetAmbientColor(f32 r, f32 g, f32 b);
void vwSetLightScale(const f32* v);
void vwSetScreenDistance(f32 d);
void vwSetViewportSize(int w, int h);
void vwSetScreenSize(int w, int h);
void vwSetNearClip(f32 n);
void vwSetFarClip(f32 f);
void vwSetDepthRange(int zMin, int zMax);
void vwSetViewMatrix(const ScePspFMatrix4* m);
void vwSetScreenOffset(const f32* xy);   // rebuilds at once

// Each rebuilds first when a setting changed.
const ScePspFMatrix4* vwGetProjectionMatrix();
const ScePspFMatrix4* vwGetViewMatrix();
const ScePspFMatrix4* vwGetScreenViewMatrix();
const ScePspFMatrix4* vwGetIdentityMatrix();
// A point's x / w and y / w through the screen view matrix, as the pixel it
// is drawn at (0, 0 the top left of the screen). That matrix scales x by
// K x K / 0.5625 and y by K / 0.5625 against the drawing's projection, and
// puts the centre at c / 0.5625.
void vwScreenValueToPixel(const f32 in[2], f32 out[2]);

int vwGetFogLevel();
f32 vwGetFogNear();
f32 vwGetFogFar();
void vwGetFogColor(f32* rgb);   // three values, 0..255
f32 vwGetNearClip();
f32 vwGetFarClip();
int vwGetScreenWidth();
int vwGetScreenHeight();

// 1 when all eight points (16 bytes each, x y z used) lie outside one and the
// same plane of the clip volume of `matrix`, else 0.
int vwPointsOutsideClip(const ScePspFMatrix4* matrix, const f32* points);
// The same against the renderer's current object-to-clip matrix.
int vwPointsOutsideCurrentClip(const f32* points);
// The corners of an axis-aligned box given as two 16-byte cells, minimum then maximum.
int vwBoxOutsideClip(const f32* box);

f32 mthAtan2Fast(f32 y, f32 x);
f32 mthWrapAngle(f32 a);
f32 mthClampF(f32 v, f32 lo, f32 hi);
int mthClampI(int v, int lo, int hi);
