// Helpers the effect kinds share: the frame-rate scaling, scene-unit points,
// the view test of a point and the random signs. Internal to the effects.
#pragma once

#include "console/types.h"
#include "runtime/geometry.h"

#include <cmath>

namespace stfx {

inline constexpr f32 kPi = 3.14159265f;

bool rateFlag();
// Frame counts at 50 / 60 and speeds at 1.2 with the frame-rate flag.
inline int frames(int n) { return rateFlag() ? n * 50 / 60 : n; }
inline f32 speed(f32 v) { return rateFlag() ? v * 1.2f : v; }

// Game units to scene units.
inline void toScene(const f32* g, f32* s) {
    s[0] = -0.2f * g[0];
    s[1] = 0.2f * g[1];
    s[2] = 0.2f * g[2];
}

// projection x view for points in scene units (row vectors: p V P).
struct ViewProj {
    f32 m[16];
};
ViewProj viewProj();
void clip(const ViewProj& vp, const f32* p, f32* out4);
int outsideView(const ViewProj& vp, const f32* p);

// The rotation that takes +z to `dir` (not normalised: its length is ignored).
Mat4 turnTo(const f32* dir);
void rotate(const Mat4& m, const f32* v, f32* out);
// Rotations about x, then y, then z (degrees).
Mat4 tumble(f32 ax, f32 ay, f32 az);

inline f32 len3(const f32* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
inline void cross3(const f32* a, const f32* b, f32* o) {
    const f32 x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    o[0] = x, o[1] = y, o[2] = z;
}
inline void norm3(f32* v) {
    const f32 l = len3(v);
    if (l > 0) v[0] /= l, v[1] /= l, v[2] /= l;
}

// Signs (x, z) by rndInt(4): 0 (+, +), 1 (-, +), 2 (+, -), 3 (-, -).
void randomSigns(f32* sx, f32* sz);

// Two colours are close when the sum of their channel differences, kept in
// 8 bits as it goes, is below 15.
bool coloursClose(const u8* a, const u8* b);

}  // namespace stfx
