// The next match's ball: the set-up's ball byte and its random draw.
#pragma once

#include "console/types.h"

u8 mstSetupBall();
void mstSetSetupBall(u8 ball);
// Draws the ball among those offered in plain matches (mask 1), balls 0-22.
void mstRollRandomBall();
// The set-up's draws come from a stream of their own, apart from the match
// engine's; a test can script them.
using MstDraw = int (*)(int n);
void mstSetDrawSource(MstDraw draw);    // null: the set-up's own stream
void mstSeedDraws(u32 seed);
int mstDraw(int n);                     // 0..n-1
