// The five team ratings of a side of the match.
#pragma once

#include "console/types.h"

void mchGetTeamRatings(u32 side, s32 out[5]);
