// The match-end flag: set when the match is over, cleared by the pause and result set-ups.
#pragma once

#include "console/types.h"

u8 matchEnded();
void matchEndedSet(u8 v);
