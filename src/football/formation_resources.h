// The formation screen's resources: its language texture file, message file,
// layout, two fonts and image set 1, loaded before the screen opens and
// released after it.
#pragma once

#include "console/types.h"

inline constexpr u32 kFormationLayout = 0x1026F, kFormationLayoutAlt = 0x10270;
inline constexpr int kFormationFontA = 38, kFormationFontB = 25, kFormationImageSet = 1;

// heaps: {load heap, keep heap}, or null for {1, 1}.
void mtdFormationResLoad(const s32* heaps, int withImageSet, int alternateLayout);
void mtdFormationResUnload();
int mtdFormationResShown();
s32 mtdFormationResTextureSlot();   // -1 when none
u32 mtdFormationResLayout();        // the layout loaded (0x1026F or 0x10270); 0 when none
// The match loading's name for the same load (the Now-Loading screen's
// resources): with image set 1 and the usual layout, once until unloaded; 1.
int mnLoadNowLoadingRes(const s32* heaps);
