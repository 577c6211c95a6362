// The character file prefetch list: files the caches will ask for, requested
// early and kept packed until the mode frees them.
#pragma once
#include "console/types.h"

void chrPrefetchFile(u32 fileId);
// The packed file when it has arrived, else 0.
u32 chrPrefetchedData(u32 fileId);
void chrPrefetchFreeAll();
void chrPrefetchCancelAll();
