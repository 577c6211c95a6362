// Geometry and vector math: vectors, row-vector matrices, quaternions, a
// ray/triangle test and a table-driven binary angle. Pure functions; outputs
// go through pointers and may alias the inputs.
#pragma once

#include "console/types.h"

struct alignas(16) Vec4 {
    f32 x, y, z, w;
};
using Quat = Vec4;  // w is the scalar part

// Four rows of four; v' = v M, row 3 the translation.
struct alignas(16) Mat4 {
    f32 m[4][4];
};

inline constexpr int kAtanTableSize = 257;
extern const s16 AtanTable[kAtanTableSize];

void pltVecSub(Vec4* out, const Vec4* a, const Vec4* b);
void pltVecCross(Vec4* out, const Vec4* a, const Vec4* b);
f32 pltVecDot(const Vec4* a, const Vec4* b);
void pltVecNormalize(Vec4* out, const Vec4* in);
void pltVecCopy(Vec4* out, const Vec4* in);
void pltMatCopy(Mat4* out, const Mat4* in);
// out = a x b (row vectors); out may be a or b.
void geoMatMul(Mat4* out, const Mat4* a, const Mat4* b);
// The inverse of a rotation and translation: transposed rotation, translation taken back.
void geoMatRigidInverse(Mat4* out, const Mat4* m);
void pltMatLookAt(Mat4* out, const Vec4* eye, const Vec4* zAxis, const Vec4* up);

void vmthNormalize2(f32* out, const f32* in);
void vmthNormalize3(f32* out, const f32* in);
f32 vmthSqrt(f32 x);
f32 vmthAtan2(f32 y, f32 x);
u16 vmthAngle(s32 a, s32 b);  // from +b towards +a, 0x10000 a turn

void geoQuatMul(Quat* out, const Quat* a, const Quat* b);
void geoQuatConjugate(Quat* out, const Quat* q);
f32 geoQuatDot(const Quat* a, const Quat* b);
void geoQuatRotate(Vec4* out, const Quat* q, const Vec4* v);
void geoQuatToMatrix(Mat4* out, const Quat* q);
f32 geoQuatFromMatrix(Quat* out, const Mat4* m);
void geoQuatFromAxisAngle(Quat* out, const Vec4* axis, f32 angle);
void geoQuatFromTo(Quat* out, const Vec4* a, const Vec4* b);
void geoQuatSlerp(Quat* out, const Quat* a, const Quat* b, f32 t);
void geoQuatSlerpB(Quat* out, const Quat* a, const Quat* b, f32 t);
void geoQuatNlerp(Quat* out, const Quat* a, const Quat* b, f32 t);

// Möller-Trumbore; any output may be null. 1 on a hit at t >= 0.
int geoRayTriangle(const Vec4* origin, const Vec4* dir, const Vec4* a, const Vec4* b, const Vec4* c, f32* outU, f32* outV,
                   f32* outT);
