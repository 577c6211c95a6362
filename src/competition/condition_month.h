// The month a competition's match is played in, by the calendar of the mode's
// data blocks A (the career) and B (the other competitions); the summer month
// of an exhibition match while a block has none.
#pragma once

#include "console/types.h"

u8 mdaConditionMonth();
u8 mdbConditionMonth();
