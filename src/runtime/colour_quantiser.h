// Median-cut colour quantiser: a palette of up to 256 RGBA colours (alpha
// 0..128) and an index per pixel. Static buffers; nothing is allocated.
#pragma once

#include "console/types.h"

struct CqzBox {
    u8 lo[4];  // inclusive bounds per channel r, g, b, a
    u8 hi[4];
};
static_assert(sizeof(CqzBox) == 8);

struct CqzSize {
    s16 width;
    s16 height;
};

inline constexpr int kCqzBoxes = 256;

void cqzReset();
void cqzSetRange(const u8* range);  // {first, last}
void cqzQuantise(const u8* pixels, u8* indices, u8* palette, const CqzSize* size);
void cqzBuildBoxes();
void cqzBoxHistogram(const CqzBox* box, int channel);
u8 cqzBoxMedian(const CqzBox* box, int channel);  // on the histogram at hand
void cqzMapPixels();

// Inspection (tests).
const CqzBox* cqzBox(int i);
