// The custom emblem store of the football database, as the emblem cache reads
// it. Least form until the saves keep the store: it holds no emblem.
#pragma once

#include "console/types.h"

int dbCustomEmblemExists(s32 emblemId);
int dbCustomEmblemKind(s32 emblemId);           // 2 8-bit, 1 4-bit, 0 none
const u8* dbCustomEmblemPixels(s32 emblemId);   // 4096 bytes
const u8* dbCustomEmblemPalette(s32 emblemId);  // 1024 bytes
