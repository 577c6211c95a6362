// The custom emblem store of the football database (slot 17), as the emblem
// cache reads it: the index and the large and small slots. Storing, deleting
// and the user teams' emblems come with the saves; until then 444 and 445
// exist but give no pixels.
#pragma once

#include "console/types.h"

int dbCustomEmblemExists(s32 emblemId);
int dbCustomEmblemKind(s32 emblemId);           // 2 8-bit, 1 4-bit, 0 none
const u8* dbCustomEmblemPixels(s32 emblemId);   // 4096 bytes (2048 for kind 1); null when missing
const u8* dbCustomEmblemPalette(s32 emblemId);  // 1024 bytes (64 for kind 1)
