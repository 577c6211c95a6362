// The engine's intake of the users' pads: in a network match a user's pad
// steers the player it controls (its locked player, or for a switching user
// its side's outfield player nearest the ball, as for a locked user whose
// player is off the pitch). A match on one console takes
// no pad into its play.
#pragma once

#include "console/types.h"

struct MatchActor;

// True when a pad points actor a somewhere this step: the run direction.
bool mchPadSteer(const MatchActor& a, u16* dir);
// The actor user u's pad steers this step; 0 none.
u32 mchPadActor(int user);
