// The ball the next match is played with.
#pragma once

#include "console/types.h"

void dbSetMatchBall(u8 ball);   // a value above 23 counts as 9
u8 dbMatchBall();
