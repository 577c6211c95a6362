// The services of the 2D layer that the menu resource lists reach through one
// door: layout files and sprite-animation files.
#pragma once

#include "console/types.h"

void mnLinkLayoutLoad(u32 fileId, s32 keepHeap);
int mnLinkLayoutFound(u32 fileId);
void mnLinkLayoutUnload(u32 fileId);
void mnLinkLayoutTextPalette(int count, const u8 (*colours)[4]);
void mnLinkSpriteAnimLoad(u32 fileId, s32 keepHeap);
int mnLinkSpriteAnimFound(u32 fileId);
void mnLinkSpriteAnimUnload(u32 fileId);

