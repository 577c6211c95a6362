// The next match's ball: the set-up's ball byte and its random draw.
#pragma once

#include "console/types.h"

u8 mstSetupBall();
void mstSetSetupBall(u8 ball);
// Draws the ball among those offered in plain matches (mask 1), balls 0-22.
void mstRollRandomBall();
