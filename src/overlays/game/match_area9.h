// Queries of the in-match overlay of area 9 and of the engine that the
// league modes' match summary asks: which line-up slots get a rating, the
// user's own player, a player's real score and the attacking direction.
#pragma once

#include "console/types.h"

int a9oRatingApplies(u32 side, u32 lineupSlot);
int a9oOwnPlayer(u32 side, u32 lineupSlot, u32 key);
f32 gmoPlayerScore(u32 side, u32 slot);
void gmoOwnPlayerMark(u32 side, u32 slot);
u32 gmoSideDirection(u32 minute);   // 0 or 1: which way side 0 attacks then
