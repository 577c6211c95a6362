// The one 3D camera: master state, two banks and the per-frame push to the view.
#pragma once

#include "console/types.h"
#include "runtime/geometry.h"

// The functions below take the player by pointer only, so this declaration is enough and the
// header needs no include for it.
struct KeyframePlayer;

// camMaster() and camCurrentBank() both return a pointer to this type, so a field added or moved
// here changes the layout for master and banks alike.
struct CameraState {
    f32 near, far, focal;
    Vec4 cameraVector;
    Vec4 eye;
    Vec4 target;
    f32 distance;
    Vec4 direction;
    f32 pitch, yaw, roll;
    Mat4 view;
    u32 focusOn;
    f32 focusDistance;
    f32 focusRange1[2];
    f32 focusRange2[2];
    s32 focusParam;
};

// Each value is a separate bit, so the flags combine by OR in one u32: 5 is kCamDirValid together
// with kCamYawValid. A new flag has to take a bit that is still free, the next being 16.
enum : u32 { kCamDirValid = 1, kCamPitchValid = 2, kCamYawValid = 4, kCamViewFixed = 8 };

void camInit();
void camSetDefaults();
void camFrameUpdate();
void camRequestClamp(int kind);
// The hook receives no argument, so whatever it works on must be reachable from the function
// itself.
void camSetUpdateHook(void (*fn)());
void camSetPitchRatioOn(int on);
f32 camGetPitchRatio();
u32 camCacheFlags();
// The pointer is to const: callers read the state here and change it through the camSet functions.
const CameraState* camMaster();

void camSetEye(const Vec4* v);
void camSetEyeXyz(f32 x, f32 y, f32 z);
void camSetTarget(const Vec4* v);
void camSetTargetXyz(f32 x, f32 y, f32 z);
void camGetEye(Vec4* out);
f32 camGetEyeX();
f32 camGetEyeY();
f32 camGetEyeZ();
void camGetTarget(Vec4* out);
f32 camGetTargetX();
f32 camGetTargetY();
f32 camGetTargetZ();
void camGetDir(Vec4* out);
f32 camGetDirX();
f32 camGetDirY();
f32 camGetDirZ();
f32 camGetDistance();
f32 camGetPitch();
f32 camGetYaw();
void camSetPitchYaw(f32 pitch, f32 yaw);
void camSetDirection(f32 x, f32 y, f32 z);
void camSetRoll(f32 a);
f32 camGetRoll();
void camSetFocal(f32 d);
f32 camGetFocal();
void camSetNearFar(f32 n, f32 f);
void camGetNearFar(f32* n, f32* f);
void camSetFocusOn(u32 v);
void camSetFocusDistance(f32 d);
void camSetFocusParam(s32 v);
void camSetFocusRange1(f32 a, f32 b);
void camSetFocusRange2(f32 a, f32 b);

void camGetBankEye(Vec4* out);
f32 camGetBankEyeX();
f32 camGetBankEyeY();
f32 camGetBankEyeZ();
void camGetBankDir(Vec4* out);
f32 camGetBankDirX();
f32 camGetBankPitch();
f32 camGetBankFocal();
void camGetBankViewMatrix(f32* out16);
const CameraState* camCurrentBank();

void camBuildViewMatrix();
void camClampPitch();
void camPushToView();
f32 camWrapAngle(f32 a);

int camAnimStart(KeyframePlayer* player, const void* anim);
f32 camAnimLength(KeyframePlayer* player);
void camApplyAnimation(KeyframePlayer* player, const Mat4* base, int loop, int relative, f32 scale, f32 time, u32 flags);
