// Clip rectangles: objects that restrict drawing to a screen rectangle by
// sending a scissor in a list of their own.
#pragma once

#include "console/types.h"

struct ClipRect {
    u32 apply;    // code address of clipApply; the owner calls through it
    u32 xRange;   // x0 bits 0-15, x1 bits 16-31, inclusive columns
    u32 yRange;   // y0 bits 0-15, y1 bits 16-31, inclusive rows
};
static_assert(sizeof(ClipRect) == 12);

struct ClipRectArea {
    s16 x, y, w, h;
};
struct ClipPoint {
    s16 x, y;
};

ClipRect* clipCreate();
void clipSetRect(ClipRect* clip, const ClipRectArea* rect);
void clipSetCorners(ClipRect* clip, const ClipPoint* p0, const ClipPoint* p1);
void clipApply(ClipRect* clip);
void clipFree(ClipRect* clip);
