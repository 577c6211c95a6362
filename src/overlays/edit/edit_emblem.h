// The edit overlay's emblem page: the emblem editor on a 64 x 64 canvas,
// driven by the pad, stored as a custom emblem and written to the card.
#pragma once

#include "console/types.h"

inline constexpr u32 kEdoSourceTex = 0xCF10, kEdoSwatchTex = 0xCF11, kEdoCaptureTex = 0xCF12;
// The disc's texture file with the sample emblem and the swatch.
inline constexpr u32 kEdoTextureFile = 0x1CF00, kEdoDiscEmblemTex = 0xCF13, kEdoDiscSwatchTex = 0xCF14;
// The edit screen's layout (common archive) and its texts (each language's archive):
// the title, then a name and a help line per tool.
inline constexpr u32 kEdoLayoutFile = 0x1CF01, kEdoTextFile = 0x3CF02;
inline constexpr u32 kEdoTitleMsg = 0xCF0000, kEdoToolNameMsg = 0xCF0001, kEdoToolHelpMsg = 0xCF0020;
inline constexpr s16 kEdoCaptureRect[4] = {8, 8, 64, 64};   // screen pixels from the top-left

struct EdoEmblemPage {
    s32 step;      // 0 loading, 5 set up, 1 painting, 2 capturing, 3 storing, 6 saving, 4 done
    s16 px, py;    // cursor pixel
    u8 tool;       // see kEdoToolCount's list in edit_emblem.cpp
    u8 grid;
    u8 pen;
    u8 zoom;
    s32 savedId;   // 460 until stored
    s32 saveFrames;
    s16 sel[4];    // the selection's corners in pixels: x0, y0, x1, y1
    u8 selStep;    // 0 none (the whole picture), 1 first corner set, 2 made
    u8 held;       // 1 a copy or move follows the cursor, 2 a flip and 3 a turn end next frame
    u8 picked;     // 1 once a gradient's first entry is picked
};

// The page's tools in the order the tool button steps through them.
enum : u8 { EDO_PEN, EDO_LINE, EDO_FILLED_ELLIPSE, EDO_FILL, EDO_BOX, EDO_FILLED_BOX, EDO_ELLIPSE, EDO_SELECT,
            EDO_COPY, EDO_MOVE, EDO_FLIP_ACROSS, EDO_FLIP_DOWN, EDO_TURN, EDO_SHIFT, EDO_CLEAR, EDO_GRADIENT,
            EDO_REPLACE, EDO_COMPACT, kEdoToolCount };

// 1 once the page has ended (saved or not).
int edoEmblemPageStep(EdoEmblemPage* page);
void edoEmblemPageEnd(EdoEmblemPage* page);
