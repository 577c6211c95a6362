// The match's length: the match options' length setting (0-3), or in a
// network match the length the host's environment settings carry, so that
// every console plays the same match.
#pragma once

#include "console/types.h"

inline constexpr u32 kMatchLengthSettings = 4;

// Steps per game minute of a length setting; a setting outside 0-3 has none.
u32 mchLengthStepsPerMinute(u32 setting, u32 logicRate);
u32 mchOwnMatchLength();   // the match options' setting
u32 mchMatchLength();      // the setting the next match plays
// A peer's length for the network match: 1 taken; 0 refused (outside 0-3,
// logged), the default length then.
int mchSetNetMatchLength(u32 setting);
s32 mchNetMatchLength();   // -1 none
void mchClearNetMatchLength();
