// The match ball's choice: the ball byte and the ball's two files handed to
// the ball model.
#pragma once

#include "console/types.h"

void timgSetMatchBall(u32 n);   // above 23 counts as 9
u8 timgMatchBall();
const u32* timgBallFiles(u32 n);   // the model block and texture file ids of ball n
