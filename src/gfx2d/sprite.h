// Sprite lists: plain coloured rectangles on a render layer.
#pragma once

#include "console/types.h"

s32 sprListNew(int kind, int layer, int depth);  // list handle, -1 when none is free
void sprListSetVisible(s32 list, int visible);
void sprListFree(s32 list);
s32 sprNew(s32 list);                             // sprite handle, -1 when none is free
void sprSetColour(s32 sprite, u8 r, u8 g, u8 b, u8 a);
void sprSetSize(s32 sprite, f32 w, f32 h);
void sprSetPos(s32 sprite, f32 x, f32 y);
void sprSetVisible(s32 sprite, int visible);

struct SprInfo {
    s32 list;
    u8 rgba[4];
    f32 x, y, w, h;
    u8 visible;
};
const SprInfo* sprInfo(s32 sprite);  // null for a free handle
int sprListIsVisible(s32 list);
int sprListCount();                  // lists in use
