// The sound director's record as the menu toolkit reads it: the effect byte
// and the table of 50 effect cues. Least form until the match sound director
// lands: a zeroed record (effect byte 0, no cues) that its start fills.
#pragma once

#include "console/types.h"

inline constexpr int kSdirCues = 50;

struct SoundDirector {
    u8 state;
    u8 effect;    // 1 lets the effect cues play
    u8 spare[2];
    u32 cues[kSdirCues];
};

SoundDirector* sdirGet();
