// A presentation file: one clip of the attract demonstration's playback, a
// little-endian payload (packed like every data file):
//   0  4  magic "QPRS"
//   4  2  version, 1
//   6  2  shot count n, 1-16
//   8  2  length in frames, 1-3600
//  10  2  close mark: the frame the screen transition closes on, below the length
//  12  4  zero
//  16  8n shots: start frame (u16, ascending, below the length), camera kind
//         (u8, below 32), subject (u8, actor 0-22), position x and z (s16, game units)
#pragma once

#include "console/types.h"

inline constexpr u32 kPresHeaderBytes = 16;
inline constexpr u32 kPresShotBytes = 8;
inline constexpr int kPresMaxShots = 16;
inline constexpr u16 kPresMaxLength = 3600;
inline constexpr u8 kPresCameraKinds = 32;
inline constexpr u8 kPresSubjects = 23;

struct PresShot {
    u16 start;
    u8 camera;
    u8 subject;
    s16 x, z;
};

struct Presentation {
    u16 length;
    u16 closeMark;
    u16 shotCount;
    PresShot shots[kPresMaxShots];
};

// Reads a file of `size` bytes into `out`; 1 when it is sound, 0 (out untouched) when not.
int gmoPresentationRead(const void* data, u32 size, Presentation* out);
