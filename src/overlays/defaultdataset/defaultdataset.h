// Default data set overlay (overlay 42, area 10): builds the boot data set.
#pragma once

#include "console/types.h"

inline constexpr s32 kDdsOverlay = 42;
inline constexpr s32 kDdsArea = 10;
// The database image on the sample disc (common text archive).
inline constexpr u32 kDdsImageFileId = 0x1D100;

// 0 while the data set is being built, non-zero when done.
int ddsStep();

// The data set's map of language data sub-blocks to their tables: sets the
// destinations of one file's sub-blocks. The files it loads, in order.
void ddsSetLanguageDestinations(u32 file);
inline constexpr u8 kDdsLanguageFiles[] = {0, 2, 3, 4, 5, 6};
