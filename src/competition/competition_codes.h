// The per-competition caution codes of the mode data blocks: how many
// cautions a player gathers in the competition before a ban.
#pragma once

#include "console/types.h"

u8 mdaCompetitionCodeA(int competition);   // block A (the career); 0 while absent
u8 mdaCompetitionCodeB(int competition);   // block B (the other modes); 0 while absent or unknown
