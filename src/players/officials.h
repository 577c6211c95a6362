// The match officials of a pair of teams.
#pragma once

#include "console/types.h"

// Four official ids for the pair into out[0..3]; kind 0 for ordinary matches.
void aprChooseOfficials(u16 team0, u16 team1, int kind, int useFirstChoiceList, int flags, u8* out);
