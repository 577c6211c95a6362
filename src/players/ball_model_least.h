// The match ball's model as the match image slots and the demonstration ask
// for it. Least forms until the ball model lands: the choice is kept.
#pragma once

#include "console/types.h"

void pmdBallSetVariant(u8 ball);
void pmdBallSetFiles(u32 fileA, u32 fileB);
void pmdBallRelease();
u8 pmdBallVariant();
void pmdBallFiles(u32* fileA, u32* fileB);
