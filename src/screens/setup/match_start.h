// The controller-selection records the home/away exchange turns round, and
// the menu's match start.
#pragma once

#include "console/types.h"

// The eight controller-selection entries of 52 bytes; byte 1 of each is its
// signed side (0 and 10 are not sides).
inline constexpr u32 kCtlSelEntrySize = 52;
inline constexpr u32 kCtlSelBufferSize = 8 * kCtlSelEntrySize;
void mstCtlSelRead(u8* out);
void mstCtlSelWrite(const u8* in);
// The menu's start of a match, after the game work reset: the rules byte,
// the preparation, a pending exchange and each side's own formation record;
// with prepare 0 (game mode 10) only the rules byte.
void mstStartMatchPrepare(int prepare);
// The sample match as the main menu starts it: the start, each side's
// eleven and bench, and the day's conditions.
void mstSampleMatchStart();
// After the preparation: both sides made ready, the stadium's conditions, the officials.
void mstMatchStartSides();
