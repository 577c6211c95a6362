// Team strength: five 0-100 ratings of a team's eleven starters.
#pragma once

#include "console/types.h"
#include "football/database.h"

// Rates 11 ability entries of 36 bytes each (formation-position order).
void mchRateEleven(u8 out[5], const u8 entries[11][36]);
// Sorts values[first..last] ascending in place.
void mchSortValues(s32* values, s32 first, s32 last);
// A side from its match players: slot mode 1 takes the squad order, 0 slots
// 0-10; which 1 the working abilities, 0 the base abilities.
void mchSideRatings(u8 out[5], int side, int slotMode, int which);
void mchSideBaseRatings(u8 out[5], int side);
// A team's squad slots 0-10 from the running game mode's data.
void mchGetTeamRatings(u8 out[5], TeamId team, u32 source);
void mchGetTeamRatingsSrc0(u8 out[5], TeamId team);
void mchGetTeamRatingsSrc1(u8 out[5], TeamId team);
