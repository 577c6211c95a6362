// Least form of the formation overlay's lock list as the network set-up's
// player lock uses it: per side the eight lock bytes (the squad slot each
// member controls, 0xFF none) and a pad-driven pass over the own member's
// row. The formation overlay replaces it.
#pragma once

#include "console/types.h"

u8* fmoLockBytes(int side);
// One frame of the own member's row: up and down step its slot through 0-10,
// cross ends the screen (1), else 0.
int fmoLockScreenStep(int side, int member);
void fmoLockListEnd();
