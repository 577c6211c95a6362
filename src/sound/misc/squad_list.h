// Single entries of the match squad list, for the mode overlays.
#pragma once

#include "console/types.h"

// The player id of squad slot `slot` on side `side`; 0 outside 2 x 32.
int mchMatchSquadPlayerId(int side, int slot);
