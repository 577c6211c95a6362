// The versus record exchange of the two sides of a session: one 156-byte
// entry list per side, keyed by the 48-byte player keys.
#pragma once

#include "console/types.h"

inline constexpr u32 kOnlVersusEntry = 156;

struct OnlVersusExchange {
    u8* lists[2];
    s32 state;
    s32 total[2];
    u8 keys[2][48];
    s32 foundCopy[2];
    u8 summary[2 * 48 + 4 * 4 + 2 * 44];   // keys, three counters, word, two texts
    s32 found[2];
};

OnlVersusExchange* onlVersus();
void onlVersusListsAlloc();
void onlVersusListsFree();
s32 onlVersusExchangeStep();   // 1 once the summary is filled
