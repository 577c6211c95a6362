// The edit overlay's emblem page: the emblem editor on a 64 x 64 canvas,
// driven by the pad, stored as a custom emblem and written to the card.
#pragma once

#include "console/types.h"

inline constexpr u32 kEdoSourceTex = 0xCF10, kEdoSwatchTex = 0xCF11, kEdoCaptureTex = 0xCF12;
// The disc's texture file with the sample emblem and the swatch.
inline constexpr u32 kEdoTextureFile = 0x1CF00, kEdoDiscEmblemTex = 0xCF13, kEdoDiscSwatchTex = 0xCF14;
inline constexpr s16 kEdoCaptureRect[4] = {8, 8, 64, 64};   // screen pixels from the top-left

struct EdoEmblemPage {
    s32 step;      // 0 loading, 5 set up, 1 painting, 2 capturing, 3 storing, 6 saving, 4 done
    s16 px, py;    // cursor pixel
    u8 tool;       // 0 pen, 1 line, 2 filled ellipse, 3 fill
    u8 grid;
    u8 pen;
    u8 zoom;
    s32 savedId;   // 460 until stored
    s32 saveFrames;
};

// 1 once the page has ended (saved or not).
int edoEmblemPageStep(EdoEmblemPage* page);
void edoEmblemPageEnd(EdoEmblemPage* page);
