// The formation screen's planned substitutions: SQUARE plans the next change
// of the side the screen edits, which the match engine makes at a stoppage once it is due.
#pragma once

#include "console/types.h"

// Minutes on from now that a change planned during the match is due.
inline constexpr u8 kFmoPlanLead = 10;
// The minute of a change planned before the kick-off.
inline constexpr u8 kFmoPlanBeforeMatch = 60;

// One poll of the screen: a SQUARE press plans a change. 1 when one was planned.
int fmoPlanStep(bool inMatch);
// The change the screen plans for a side: the first bench player not yet
// planned on, for the outfield player furthest up the order not yet planned
// off, due at `minute`. 1 when it was stored.
int fmoPlanChange(int side, u8 minute);
