// Helpers shared by the follow camera's steps: small vector arithmetic, the
// frame's half frame sizes and the module state that lives outside the record.
#pragma once

#include "matchview/follow_camera.h"

#include <cmath>

namespace fcam {

inline V4 add(const V4& a, const V4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline V4 sub(const V4& a, const V4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline V4 scale(const V4& a, f32 s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline f32 dot3(const V4& a, const V4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline f32 len3(const V4& a) { return std::sqrt(dot3(a, a)); }
inline V4 cross(const V4& a, const V4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
inline f32 clampf(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }
inline f32 halfWidth(f32 framing) { return 256.0f * framing / 1031.25f; }
inline f32 halfHeight(f32 framing) { return 144.0f * framing / 1031.25f; }
inline bool running() { return (mcmWork()->flags & kFwShotRunning) != 0; }
inline bool firstFrame() { return mcmWork()->followTime <= 0.0f; }
// Whole frames of the follow time.
inline u32 frames() { return u32(mcmWork()->followTime > 0.0f ? mcmWork()->followTime : 0.0f); }
f32 pi();
// The 3D camera's target, eye, focal and roll (degrees) into the work camera.
void readCamera();

extern V4 gPositions[kFixedCount];
extern u8 gLastSubject[kFixedCount];

}  // namespace fcam
