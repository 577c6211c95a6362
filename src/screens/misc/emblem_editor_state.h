// State the emblem editor's modules share (not for other folders).
#pragma once

#include "screens/misc/emblem_editor.h"

struct EmdView {
    EmdRect rect[3];
    s32 zoom;
    s16 imageW, imageH;
    f32 scrollX, scrollY;
    f32 depth;
    f32 cx, cy, hw, hh;
    s16 clip[4];   // x0, y0, x1, y1 inclusive
    u8 palLow, palHigh;
    u16 palCount;
    u8 bgIndex;
};

struct EmdCore {
    EmdLayer layers[kEmdLayers];
    EmdCmdSlot slots[kEmdSlots];
    EmdView view;
    s32 running;
    s32 open;
    EmdPoint cursorScreen, cursorPixel;
    u8 penColor;
};

EmdCore& emdCore();
// The canvas (layer 1) as the tools see it.
inline u8* emdCanvas() { return emdCore().layers[1].pixels; }
inline int emdImageW() { return emdCore().view.imageW; }
inline int emdImageH() { return emdCore().view.imageH; }
inline u32 emdImageBytes() {
    const int w = emdImageW(), h = emdImageH();
    return w > 0 && h > 0 ? u32(w) * u32(h) : 0;
}
// Allocation that logs what it could not get.
void* emdAlloc(u32 bytes, const char* what);
void* emdCalloc(u32 bytes, const char* what);
void emdFree(void*& p);
