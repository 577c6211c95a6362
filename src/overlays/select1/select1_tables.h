// The tables the set-up scene overlay keeps for the resident match
// preparation: the derby pairs and the now-loading panel kinds.
#pragma once

#include "console/types.h"

struct S1oDerbyPair {
    s16 teamA, teamB;
    u32 level;
};
static_assert(sizeof(S1oDerbyPair) == 8);

// Ended by an entry whose first id is -1 (still compared).
const S1oDerbyPair* s1oDerbyPairTable();
inline constexpr int kS1oPanelKinds = 15;
const u8* s1oPanelKindTable();   // 15 panel set kinds
