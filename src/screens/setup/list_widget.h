// The set-up scene's scroll widget: a full-screen root holding a group that
// holds one scroll bar, for the lists of the online set-up screens.
#pragma once

#include "console/types.h"

struct Widget;

// `order` is the list's direction: the bar runs along x for 0, along y for 1.
// A second build replaces the first.
void mstListWidgetBuild(const f32* sizeA, const f32* sizeB, u32 order, f32 x, f32 y);
void mstListWidgetShow(int on);
void mstListWidgetSetPos(f32 value);   // 0 at the list's start, 1 at its end
void mstListWidgetFree();
Widget* mstListWidgetBar();            // null while none is built
