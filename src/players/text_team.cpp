/*
 * Stores one index as a byte, 0 until it is set.
 */
#include "players/text_team.h"

namespace { u8 gTextTeam = 0; }

void unxSetTextTeam(int index) { gTextTeam = u8(index); }
int unxGetTextTeam() { return gTextTeam; }
