// The formation screen's planned substitutions: SQUARE plans the next change
// of the side the screen edits, which the match engine makes at a stoppage once it is due.
#pragma once

#include "console/types.h"

// Minutes on from now that a change planned during the match is due.
inline constexpr u8 kFmoPlanLead = 10;
// The minute of a change planned before the kick-off.
inline constexpr u8 kFmoPlanBeforeMatch = 60;

// One poll of the screen: a SQUARE press plans a change, or on a console that
// follows its host asks the host for it. 1 when one was planned or asked.
int fmoPlanStep(bool inMatch);
// The change the screen picks for a side: the first bench player not yet
// planned on, for the outfield player furthest up the order not yet planned
// off; their squad bytes, 1 when there is one.
int fmoPlanPick(int side, u8* in, u8* out);
// The picked change of a side stored, due at `minute`; 1 when it was.
int fmoPlanChange(int side, u8 minute);
