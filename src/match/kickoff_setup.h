// Actors at kick-off: bound to the squads under the current ends, placed in
// their own half, and the ball on the centre spot.
#pragma once

#include "console/types.h"

void mchSetupActors();
void mchResetForKickoff();
// The formation place of line-up slot k (0-10) for side 0 (side 1 mirrors x).
void mchFormationPlace(u32 k, f32* x, f32* z);
