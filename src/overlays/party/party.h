// The multi-console session overlay (overlay 50, area 13).
#pragma once

#include "console/types.h"

inline constexpr s32 kPyoOverlay = 50;
inline constexpr s32 kPyoArea = 13;

void pyoSessionStep();
void pyoSessionEnd();
s32 pyoNetSessionStep();   // non-zero when flow mode 19 starts over
// The online session's match load prepares the party's match, which the
// session then loads and plays.
void pyoMatchBegin();
// Once a frame after a party's match in its online session, as the members
// agree what follows: 0 while they do, 1 the next match has begun (its
// traffic is open), 2 the session ends towards the party's menus.
s32 pyoAfterMatchStep();
