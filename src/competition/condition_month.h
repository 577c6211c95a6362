// The month a competition's match is played in, by the calendar of the mode's
// data blocks A (the career) and B (the other competitions). Until the
// calendars are built both answer the month of the exhibition's summer match.
#pragma once

#include "console/types.h"

u8 mdaConditionMonth();
u8 mdbConditionMonth();
