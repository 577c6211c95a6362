// Small helpers the procedural art shares: a colour in floats, packing to
// r | g << 8 | b << 16 | a << 24, and a hashed noise that repeats run to run.
#pragma once

#include "console/types.h"

#include <algorithm>
#include <cmath>

namespace artw {

struct Rgb {
    float r, g, b;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb mixOf(Rgb a, Rgb b, float t) { return a * (1 - t) + b * t; }

inline u32 pack(Rgb c, u32 alpha = 255) {
    auto ch = [](float v) { return u32(std::clamp(std::lround(v), 0L, 255L)); };
    return ch(c.r) | ch(c.g) << 8 | ch(c.b) << 16 | alpha << 24;
}
inline Rgb unpack(u32 c) { return {float(c & 255), float(c >> 8 & 255), float(c >> 16 & 255)}; }

inline u32 hash(u32 a) {
    a ^= a >> 16;
    a *= 0x7feb352du;
    a ^= a >> 15;
    a *= 0x846ca68bu;
    a ^= a >> 16;
    return a;
}

// 0 .. 1, fixed for (x, y, seed)
inline float noise(int x, int y, u32 seed) {
    return float(hash(u32(x) * 73856093u ^ u32(y) * 19349663u ^ seed) & 0xffff) / 65535.0f;
}

}  // namespace artw
