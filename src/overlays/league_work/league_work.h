// League work overlay (overlay 19, area 6): it holds block B at its fixed
// place in the area and writes block B's three pointer words.
#pragma once

#include "console/types.h"

inline constexpr s32 kLwoOverlay = 19;
inline constexpr s32 kLwoArea = 6;

// Points block B's words at the block, its companion record and its stage
// references, and clears all three; the league modes' start runs it.
void lwoLayBlockB();
