// The engine's presentation history, as the commentary reads it.
#pragma once

#include "console/types.h"

inline constexpr u32 kGmoHistoryEntries = 10;
inline constexpr u32 kGmoHistoryEntrySize = 64;

// Ten entries of 64 bytes (one more entry's worth behind them, so that a
// 64-byte copy from the newest entry's code word stays inside), newest first.
u8* gmoPresentationHistory();
